// The video track decoder: the frame index of a WebM file's VP8 track, the
// decoding through the frame cache, and the keyframe restarts of a seek.
#include <atomic>
#include <cmath>
#include <utility>

#include "base/memory_advice.h"
#include "base/thread_cell.h"
#include "demux/ebml.h"
#include "media/vp8.h"
#include "video/video_decoder.h"

namespace video {

namespace {

// A VP8 frame tag's lowest bit is 0 for a key frame (RFC 6386 section 9.1).
bool vp8_tag_says_keyframe(std::span<const std::uint8_t> frame) { return !frame.empty() && (frame[0] & 1) == 0; }

std::string i420_planes(const media::Vp8Frame& f) {
  std::string out;
  const std::size_t cw = (f.width + 1u) / 2, ch = (f.height + 1u) / 2;
  out.reserve(std::size_t{f.width} * f.height + 2 * cw * ch);
  for (int r = 0; r < f.height; ++r) out.append(reinterpret_cast<const char*>(f.y.data()) + r * f.y_stride(), f.width);
  for (const auto* plane : {&f.u, &f.v})
    for (std::size_t r = 0; r < ch; ++r) out.append(reinterpret_cast<const char*>(plane->data()) + r * f.uv_stride(), cw);
  return out;
}

// Keeps a picture leaving the cache for a later frame when no caller holds
// it. The cache made it writable (make_shared of a non-const vector) and
// hands it out const only, so writing it again is sound once it is ours.
void retire_picture(VideoFrameCache& cache, std::shared_ptr<const std::vector<std::uint8_t>> rgba) {
  constexpr std::size_t kMaxSpare = 1;
  if (!rgba || rgba.use_count() != 1 || cache.spare.size() >= kMaxSpare) return;
  // The last other holder may have let go on another thread (a painter):
  // its reads are ordered before the writes of the next conversion.
  std::atomic_thread_fence(std::memory_order_acquire);
  cache.spare.push_back(std::const_pointer_cast<std::vector<std::uint8_t>>(std::move(rgba)));
}

void clear_cache(VideoFrameCache& cache) {
  for (auto& [index, frame] : cache.frames) retire_picture(cache, std::move(frame.rgba));
  cache.frames.clear();
  cache.cached_bytes = 0;
}

// A picture of `size` bytes: a spare one, else new memory mapped in one
// request rather than faulted in page by page while it is written.
std::shared_ptr<std::vector<std::uint8_t>> fresh_picture(VideoFrameCache& cache, std::size_t size) {
  if (cache.spare.empty()) {
    auto picture = std::make_shared<std::vector<std::uint8_t>>();
    picture->reserve(size);
    base::prefault_for_writing(picture->data(), size);
    return picture;
  }
  auto picture = std::move(cache.spare.back());
  cache.spare.pop_back();
  return picture;
}

}  // namespace

struct VideoDecodeState {
  media::Vp8Decoder vp8;
  std::uint64_t next_index = 0;
  VideoFrameCache cache;
  std::uint64_t decoded = 0;
};

struct VideoDecoder::State {
  base::ThreadCell<VideoDecodeState> cell;
};

std::vector<FrameIndexEntry> build_frame_index(std::span<const std::uint8_t> bytes, double max_frames) {
  std::vector<FrameIndexEntry> index;
  const std::uint64_t limit = std::isnan(max_frames) || max_frames >= static_cast<double>(kMaxIndexedFrames)
                                  ? kMaxIndexedFrames
                                  : max_frames <= 0 ? 0 : static_cast<std::uint64_t>(max_frames);
  auto header = demux::read_webm_header(bytes);
  if (!header) return index;
  const demux::WebmTrack* track = nullptr;
  for (const auto& t : header->tracks)
    if (t.kind == demux::TrackKind::Video && t.codec_id == "V_VP8") {
      track = &t;
      break;
    }
  if (!track) return index;
  const double scale = static_cast<double>(header->timecode_scale);
  for (const auto& cluster : demux::read_webm_clusters(bytes))
    for (const auto& block : cluster.blocks) {
      if (block.track != track->number) continue;
      const double ms = static_cast<double>(block.timecode) * scale / 1'000'000.0;
      if (ms > kMaxIndexedTimeMs || index.size() >= limit) return index;
      if (block.end < block.start || block.end > bytes.size()) continue;
      const bool key = block.keyframe && vp8_tag_says_keyframe(bytes.subspan(block.start, block.end - block.start));
      index.push_back({ms, block.start, block.end, key});
    }
  return index;
}

VideoDecoder::VideoDecoder() : state_(std::make_unique<State>()) {}
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;
VideoDecoder::~VideoDecoder() = default;

VideoDecoder VideoDecoder::open(std::span<const std::uint8_t> bytes, double max_frames, std::uint64_t budget) {
  VideoDecoder d;
  d.bytes_.assign(bytes.begin(), bytes.end());
  d.frames_ = build_frame_index(d.bytes_, max_frames);
  d.state_->cell.borrow_mut()->cache.budget =
      budget < kMinCacheBudget ? kMinCacheBudget : budget > kMaxCacheBudget ? kMaxCacheBudget : budget;
  return d;
}

std::optional<DecodedFrame> VideoDecoder::frame_at(std::uint64_t index) const {
  if (index >= frames_.size()) return std::nullopt;
  return decode_cached(index);
}

std::uint64_t VideoDecoder::frame_index_at_time(double t_ms) const {
  if (!(t_ms >= frames_.front().timestamp_ms)) return 0;
  for (std::uint64_t i = 1; i < frames_.size(); ++i)
    if (!(frames_[i].timestamp_ms <= t_ms)) return i - 1;
  return frames_.size() - 1;
}

std::optional<DecodedFrame> VideoDecoder::frame_at_time(double t_ms) const {
  if (frames_.empty()) return std::nullopt;
  return decode_cached(frame_index_at_time(t_ms));
}

// The nearest keyframe at or before `index`, or 0 when there is none.
std::uint64_t VideoDecoder::restart_point(std::uint64_t index) const {
  for (std::uint64_t i = index + 1; i-- > 0;)
    if (frames_[i].keyframe) return i;
  return 0;
}

std::optional<DecodedFrame> VideoDecoder::decode_cached(std::uint64_t index) const {
  auto state = state_->cell.borrow_mut();
  VideoFrameCache& cache = state->cache;
  auto cached_copy = [&]() -> std::optional<DecodedFrame> {
    auto it = cache.frames.find(index);
    if (it == cache.frames.end()) return std::nullopt;
    return it->second;
  };
  if (auto it = cache.frames.find(index); it != cache.frames.end()) return it->second;

  const std::uint64_t key = restart_point(index);
  if (index + 1 < state->next_index) {
    // Behind the last decoded frame and not cached: restart at the keyframe
    // with fresh references; later pictures would break the cache's order.
    state->vp8 = media::Vp8Decoder();
    state->next_index = key;
    clear_cache(cache);
  } else if (key > state->next_index) {
    // Ahead past a keyframe: the frames before it are not needed.
    state->vp8 = media::Vp8Decoder();
    state->next_index = key;
  }

  for (;;) {
    const std::uint64_t e = state->next_index;
    if (e > index) return cached_copy();
    const FrameIndexEntry& entry = frames_[e];
    if (entry.end < entry.start || entry.end > bytes_.size()) return std::nullopt;
    auto decoded = state->vp8.decode_frame(std::span(bytes_).subspan(entry.start, entry.end - entry.start));
    ++state->decoded;
    if (!decoded) {
      state->next_index = frames_.size();
      return cached_copy();
    }
    state->next_index = e + 1;
    // Frames on the way to the requested one only update the references:
    // converting and caching them would cost as much as decoding them, and
    // one asked for later restarts at its keyframe.
    if (e < index) continue;
    auto picture = fresh_picture(cache, std::size_t{(*decoded)->width} * (*decoded)->height * 4);
    media::vp8_frame_to_rgba_into(**decoded, *picture);
    const std::uint64_t size = picture->size();
    cache.frames[e] = DecodedFrame{std::move(picture), entry.timestamp_ms, (*decoded)->width, (*decoded)->height};
    cache.cached_bytes += size;
    while (cache.cached_bytes > cache.budget && cache.frames.size() > 1) {
      auto lowest = cache.frames.begin();
      if (lowest->first == index) break;
      cache.cached_bytes -= lowest->second.rgba->size();
      auto evicted = std::move(lowest->second.rgba);
      cache.frames.erase(lowest);
      retire_picture(cache, std::move(evicted));
    }
  }
}

std::optional<std::string> VideoDecoder::i420_at(std::uint64_t index) const {
  if (index >= frames_.size()) return std::nullopt;
  media::Vp8Decoder vp8;
  std::shared_ptr<const media::Vp8Frame> last;
  for (std::uint64_t e = restart_point(index); e <= index; ++e) {
    const FrameIndexEntry& entry = frames_[e];
    if (entry.end < entry.start || entry.end > bytes_.size()) return std::nullopt;
    auto decoded = vp8.decode_frame(std::span(bytes_).subspan(entry.start, entry.end - entry.start));
    if (!decoded) return std::nullopt;
    last = std::move(*decoded);
  }
  return i420_planes(*last);
}

std::vector<std::uint64_t> VideoDecoder::cached_indices() const {
  auto state = state_->cell.borrow();
  std::vector<std::uint64_t> out;
  for (const auto& [i, f] : state->cache.frames) out.push_back(i);
  return out;
}

std::uint64_t VideoDecoder::cached_bytes() const { return state_->cell.borrow()->cache.cached_bytes; }
std::uint64_t VideoDecoder::budget() const { return state_->cell.borrow()->cache.budget; }
std::uint64_t VideoDecoder::decoded_frames() const { return state_->cell.borrow()->decoded; }

}  // namespace video
