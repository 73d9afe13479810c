#pragma once
// The video track decoder: the VP8 frames of a WebM file indexed once,
// decoded in stream order, and the requested ones kept as RGBA pictures in a
// frame cache with a byte budget. A seek restarts at the nearest keyframe at
// or before the wanted frame, so it yields the same pictures as a straight
// decode.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace video {

// At most this many frames are indexed, and none later than two hours.
inline constexpr std::uint64_t kMaxIndexedFrames = 30'000;
inline constexpr double kMaxIndexedTimeMs = 7'200'000.0;
// The frame cache's budget is clamped to this range (8 MiB to 512 MiB).
inline constexpr std::uint64_t kMinCacheBudget = 8ull << 20;
inline constexpr std::uint64_t kMaxCacheBudget = 512ull << 20;

struct FrameIndexEntry {
  double timestamp_ms = 0;
  std::uint64_t start = 0, end = 0;  // the frame's bytes in the decoder's copy of the file
  bool keyframe = false;             // the container flags it and its frame tag says so
};

// A cached picture is shared with the callers, never copied, and never
// written again while anyone holds it.
struct DecodedFrame {
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // width * height * 4, alpha 255, never null
  double timestamp_ms = 0;
  std::uint32_t width = 0, height = 0;
};

struct VideoFrameCache {
  std::map<std::uint64_t, DecodedFrame> frames;
  std::uint64_t cached_bytes = 0;
  std::uint64_t budget = kMinCacheBudget;
  // Evicted pictures no caller holds, reused for later frames so that their
  // memory is not cleared and faulted in again.
  std::vector<std::shared_ptr<std::vector<std::uint8_t>>> spare;
};

// The frames of the first V_VP8 video track, in stream order, up to
// `max_frames` (clamped to kMaxIndexedFrames) and kMaxIndexedTimeMs.
std::vector<FrameIndexEntry> build_frame_index(std::span<const std::uint8_t> bytes, double max_frames);

class VideoDecoder {
 public:
  // Never fails: a file without a VP8 video track gives a decoder with no
  // frames. `max_frames` bounds the index (NaN or above the limit: the
  // limit); `budget` is clamped to [kMinCacheBudget, kMaxCacheBudget].
  static VideoDecoder open(std::span<const std::uint8_t> bytes, double max_frames, std::uint64_t budget);

  VideoDecoder(VideoDecoder&&) noexcept;
  VideoDecoder& operator=(VideoDecoder&&) noexcept;
  ~VideoDecoder();

  std::size_t frame_count() const { return frames_.size(); }
  const std::vector<FrameIndexEntry>& frames() const { return frames_; }

  // Each result shares its picture with the cache.
  std::optional<DecodedFrame> frame_at(std::uint64_t index) const;
  std::optional<DecodedFrame> frame_at_time(double t_ms) const;
  // The frame shown at t_ms: the last whose timestamp is at or before it,
  // frame 0 before the first (or for NaN). The index must not be empty.
  std::uint64_t frame_index_at_time(double t_ms) const;
  // The chosen frame's picture as I420 planes (Y, then U and V, each cropped
  // to the picture), decoded apart from the cache from the nearest keyframe.
  std::optional<std::string> i420_at(std::uint64_t index) const;

  // What the cache holds (for tests and the benchmarks).
  std::vector<std::uint64_t> cached_indices() const;
  std::uint64_t cached_bytes() const;
  std::uint64_t budget() const;
  // Frames decoded since opening, restarts included.
  std::uint64_t decoded_frames() const;

 private:
  struct State;
  VideoDecoder();
  std::optional<DecodedFrame> decode_cached(std::uint64_t index) const;
  std::uint64_t restart_point(std::uint64_t index) const;

  std::vector<std::uint8_t> bytes_;
  std::vector<FrameIndexEntry> frames_;
  std::unique_ptr<State> state_;  // the decode state, changed by the const lookups
};

}  // namespace video
