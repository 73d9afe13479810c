#pragma once
// A SourceBuffer's byte store and segment index: every appended byte kept in
// order, the initialization and media segments found in them (WebM clusters,
// MP4 moof/mdat pairs) with their time spans after the timestamp offset and
// the append window, the buffered ranges, range removal, and the byte stream
// the front end decodes. Nothing here touches script values.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "demux/mp4.h"

namespace js {

// A store never grows beyond this; an append that would pass it is refused.
inline constexpr std::uint64_t kMseStoreCap = 256ull << 20;

enum class ContainerKind : std::uint8_t { Unknown = 0, WebM = 1, Mp4 = 2 };

struct MediaSegmentEntry {
  std::uint64_t byte_start = 0, byte_end = 0;
  double start_ms = 0, end_ms = 0;  // after the timestamp offset
};

struct SourceBufferState {
  std::string mime_type;
  std::vector<std::uint8_t> bytes;
  ContainerKind container = ContainerKind::Unknown;
  bool parse_ok = true;
  std::uint64_t parse_pos = 0;
  std::optional<std::uint64_t> pending_init_start;
  std::uint64_t init_start = 0, init_end = 0;
  std::optional<demux::Mp4Init> mp4_init;
  double timecode_scale = 1'000'000.0;
  std::vector<MediaSegmentEntry> segments;  // ordered by start_ms
  bool reordered = false;
  double timestamp_offset_ms = 0;
  double append_window_start = 0;  // seconds
  double append_window_end = std::numeric_limits<double>::infinity();  // seconds

  // Bumped whenever what the playable stream is built from changes (the
  // index, the initialization range, `reordered`, `parse_ok`).
  std::uint64_t index_version = 0;
  // The assembled playable stream and the (store length, index version)
  // it was built for.
  std::vector<std::uint8_t> playable_cache;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> playable_key;
};

// (start, end) pairs in seconds.
using TimeRangeList = std::vector<std::pair<double, double>>;

// Appends and indexes every segment the new bytes complete. False when the
// store would pass kMseStoreCap: then nothing is stored or indexed.
bool mse_append_bytes(SourceBufferState& state, std::span<const std::uint8_t> bytes);
void mse_insert_segment(SourceBufferState& state, MediaSegmentEntry entry);
TimeRangeList mse_buffered_ranges(const SourceBufferState& state);
std::optional<std::pair<double, double>> mse_whole_store_range(std::span<const std::uint8_t> bytes);
// The stream to decode: valid until the state next changes.
std::span<const std::uint8_t> mse_playable_bytes(SourceBufferState& state);
void mse_remove_range(SourceBufferState& state, double start_s, double end_s);

}  // namespace js
