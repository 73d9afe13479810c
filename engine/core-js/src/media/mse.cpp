// A SourceBuffer's byte store and segment index. Each append walks only the
// bytes from `parse_pos`; an unfinished initialization segment or media
// segment is read again from its first byte by the next append.
#include "js/mse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "demux/ebml.h"

namespace js {

namespace {

// Keeps each SourceBuffer's bytes in arrival order beside an index of its media segments sorted by
// time. An append adds the bytes and a container walk indexes what is complete: Stopped means it
// read everything or must wait for more bytes, Failed that the stream can't be indexed. After a
// failure bytes are still stored, and ranges and playback work from the whole store. The buffered
// ranges come from the index, while the playable stream is the store itself until "reordered" is
// set, and from then on is assembled from the index.
enum class MseWalk : std::uint8_t { Stopped, Failed };

// The size test comes first, so memcmp never reads past the store.
bool mse_box_type_is(std::span<const std::uint8_t> bytes, std::uint64_t at, const char* type) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, type, 4) == 0;
}

void mse_decide_container(SourceBufferState& state) {
  // Eight bytes are needed because an MP4 box starts with a 4-byte size and its type follows at
  // offset 4. Once the kind is known it is kept, and later calls return here.
  if (state.container != ContainerKind::Unknown || state.bytes.size() < 8) return;
  for (const char* type : {"ftyp", "styp", "sidx", "moov", "moof"})
    if (mse_box_type_is(state.bytes, 4, type)) {
      state.container = ContainerKind::Mp4;
      return;
    }
  auto h = demux::read_ebml_element_header(state.bytes, 0);
  // A readable element with another id leaves the kind Unknown. Such a store is still walked as
  // WebM, and the decision is tried again at the next append.
  if (!h || h->id == demux::kEbmlHeaderId || h->id == demux::kWebmSegmentId || h->id == demux::kWebmClusterId)
    state.container = ContainerKind::WebM;
}

// The initialization range [start, end) becomes the latest one.
void mse_record_init(SourceBufferState& state, std::uint64_t start, std::uint64_t end) {
  // A second initialization segment means the store no longer plays front to back with one header,
  // so the playable stream has to be assembled behind the latest one.
  if (state.init_start < state.init_end) state.reordered = true;
  state.init_start = start;
  state.init_end = end;
  ++state.index_version;
}

MseWalk mse_walk_mp4(SourceBufferState& state, std::uint64_t& pos) {
  const std::span<const std::uint8_t> store = state.bytes;
  const std::uint64_t len = store.size();
  while (pos < len) {
    auto box = demux::read_mp4_box_header(store, pos);
    // An unfinished box leaves pos at its first byte, to be read again when more has arrived. The
    // end <= pos test ensures that the loop moves forward.
    if (!box || box->end <= pos || box->end > len) return MseWalk::Stopped;
    if (box->is("ftyp")) {
      // Only ftyp and moov begin an initialization segment; styp, like
      // sidx, is a media segment's prefix and is passed over.
      if (!state.pending_init_start) state.pending_init_start = pos;
    } else if (box->is("moov")) {
      // The range begins at the ftyp if one came before, otherwise at the moov itself. With ftyp
      // at 0-24 and moov at 24-800 it is 0-800.
      const std::uint64_t start = state.pending_init_start.value_or(pos);
      state.pending_init_start.reset();
      auto init = demux::read_mp4_init(store.subspan(start, box->end - start));
      if (!init) return MseWalk::Failed;
      state.mp4_init = std::move(*init);
      mse_record_init(state, start, box->end);
    } else if (box->is("moof")) {
      // Fragment times are worked out with the track data from the moov, so a moof before any moov
      // can't be indexed.
      if (!state.mp4_init) return MseWalk::Failed;
      auto range = demux::mp4_fragment_time_range(store, box->content_start, box->end, *state.mp4_init);
      if (!range) return MseWalk::Failed;
      auto next = demux::read_mp4_box_header(store, box->end);
      // A moof counts only together with the box after it. With moof at 1000-1200 and mdat at
      // 1200-5200, a store ending at 4000 stops here or just below with pos still 1000; once
      // complete, the entry covers 1000-5200.
      if (!next) return MseWalk::Stopped;
      std::uint64_t segment_end = box->end;
      if (next->is("mdat")) {
        if (next->end > len) return MseWalk::Stopped;
        segment_end = next->end;
      }
      mse_insert_segment(state, {pos, segment_end, range->start_ms, range->end_ms});
      pos = segment_end;
      continue;
    }
    pos = box->end;
  }
  return MseWalk::Stopped;
}

MseWalk mse_walk_webm(SourceBufferState& state, std::uint64_t& pos) {
  const std::span<const std::uint8_t> store = state.bytes;
  const std::uint64_t len = store.size();
  while (pos < len) {
    auto h = demux::read_ebml_element_header(store, pos);
    if (!h) return MseWalk::Stopped;
    if (h->id == demux::kWebmSegmentId) {
      // The Segment is entered, not skipped: its children are walked one by one, and its own size,
      // which may be unknown, isn't used.
      pos = h->data_start;
      continue;
    }
    const bool unknown = h->size == demux::kEbmlUnknownSize;
    if (h->id == demux::kWebmClusterId) {
      // A WebM initialization segment has no end mark of its own; the first Cluster after the EBML
      // header ends it, so its range is known only here.
      if (state.pending_init_start) {
        const std::uint64_t start = *state.pending_init_start;
        state.pending_init_start.reset();
        if (auto header = demux::read_webm_header(store.subspan(start, pos - start)))
          state.timecode_scale = header->timecode_scale == 0 ? 1.0 : static_cast<double>(header->timecode_scale);
        mse_record_init(state, start, pos);
      }
      // The end of a Cluster of unknown size can't be told from its header, and a Cluster before
      // any initialization range has no header to play behind; both end the indexing.
      if (unknown || state.init_start >= state.init_end) return MseWalk::Failed;
      const std::uint64_t end = h->data_start + h->size;
      if (end > len) return MseWalk::Stopped;
      auto cluster = demux::read_webm_cluster(store, h->data_start, end);
      if (!cluster) return MseWalk::Failed;
      // A Cluster without blocks has no time span, so it is passed over without an entry.
      if (!cluster->blocks.empty()) {
        std::int64_t lo = cluster->blocks.front().timecode, hi = lo;
        for (const auto& b : cluster->blocks) {
          lo = std::min(lo, b.timecode);
          hi = std::max(hi, b.timecode);
        }
        // Block timecodes times the scale are nanoseconds, and dividing by a million gives
        // milliseconds: scale 1,000,000 and timecode 4967 give 4967 ms. The end is the last
        // block's start time, so a small gap to the next Cluster is normal.
        mse_insert_segment(state, {pos, end, state.timecode_scale * static_cast<double>(lo) / 1'000'000.0,
                                   state.timecode_scale * static_cast<double>(hi) / 1'000'000.0});
      }
      pos = end;
      continue;
    }
    if (unknown) return MseWalk::Failed;
    const std::uint64_t end = h->data_start + h->size;
    if (end > len) return MseWalk::Stopped;
    if (h->id == demux::kEbmlHeaderId && !state.pending_init_start) state.pending_init_start = pos;
    pos = end;
  }
  return MseWalk::Stopped;
}

// The smallest and largest block timecode of every cluster of a WebM byte run.
std::optional<std::pair<std::int64_t, std::int64_t>> mse_block_timecode_span(std::span<const std::uint8_t> bytes) {
  std::optional<std::pair<std::int64_t, std::int64_t>> span;
  for (const auto& cluster : demux::read_webm_clusters(bytes))
    for (const auto& b : cluster.blocks) {
      if (!span) span.emplace(b.timecode, b.timecode);
      span->first = std::min(span->first, b.timecode);
      span->second = std::max(span->second, b.timecode);
    }
  return span;
}

}  // namespace

bool mse_append_bytes(SourceBufferState& state, std::span<const std::uint8_t> bytes) {
  // Testing the new bytes alone first keeps kMseStoreCap - bytes.size() from wrapping below zero
  // in unsigned arithmetic.
  if (bytes.size() > kMseStoreCap || state.bytes.size() > kMseStoreCap - bytes.size()) return false;
  state.bytes.insert(state.bytes.end(), bytes.begin(), bytes.end());
  if (!state.parse_ok) return true;
  mse_decide_container(state);
  std::uint64_t pos = state.parse_pos;
  const MseWalk walk = state.container == ContainerKind::Mp4 ? mse_walk_mp4(state, pos) : mse_walk_webm(state, pos);
  if (walk == MseWalk::Failed) {
    state.parse_ok = false;
    ++state.index_version;
    return true;
  }
  // While an initialization segment is unfinished the position goes back to its start: after a
  // complete ftyp at 0-24 and half a moov, pos is 24 but parse_pos becomes 0.
  state.parse_pos = state.pending_init_start.value_or(pos);
  return true;
}

void mse_insert_segment(SourceBufferState& state, MediaSegmentEntry entry) {
  if (state.timestamp_offset_ms != 0 || std::isnan(state.timestamp_offset_ms)) {
    entry.start_ms += state.timestamp_offset_ms;
    entry.end_ms += state.timestamp_offset_ms;
  }
  // Runs after the offset is applied, so the window is tested against shifted times. Only a
  // segment wholly outside is dropped: with a window of 5 to 10 s, 3000-5000 ms goes and 4000-6000
  // ms is kept whole.
  if (state.append_window_start * 1000 >= entry.end_ms || entry.start_ms >= state.append_window_end * 1000) return;
  auto& segments = state.segments;
  const std::size_t before = segments.size();
  // The newest media wins: each older segment that overlaps the new one is dropped whole. The
  // comparisons are strict, so 0-1000 and 1000-2000 only touch and both stay.
  std::erase_if(segments, [&](const MediaSegmentEntry& s) {
    return entry.end_ms > s.start_ms && s.end_ms > entry.start_ms;
  });
  const bool removed = segments.size() != before;
  // Inserting before the first later start keeps the list sorted, which the range merge and the
  // playable stream depend on; an equal start goes after the existing one.
  auto at = std::find_if(segments.begin(), segments.end(),
                         [&](const MediaSegmentEntry& s) { return s.start_ms > entry.start_ms; });
  const bool last = at == segments.end();
  segments.insert(at, entry);
  // A plain append at the end keeps store order and time order the same. After a replacement or an
  // insertion further forward they differ, so playback must follow the index.
  if (removed || !last) state.reordered = true;
  ++state.index_version;
}

TimeRangeList mse_buffered_ranges(const SourceBufferState& state) {
  TimeRangeList ranges;
  if (state.parse_ok && !state.segments.empty()) {
    for (const auto& s : state.segments) {
      const double start = s.start_ms / 1000, end = s.end_ms / 1000;
      // Gaps up to 0.25 s are closed: segments of 0-4.967 and 5-9.967 s give one range, 0-9.967.
      if (!ranges.empty() && start - ranges.back().second <= 0.25) {
        if (!std::isnan(end)) ranges.back().second = std::max(ranges.back().second, end);
      } else {
        ranges.emplace_back(start, end);
      }
    }
    if (state.container != ContainerKind::Mp4 && state.init_start < state.init_end) {
      const std::span<const std::uint8_t> init =
          std::span(state.bytes).subspan(state.init_start, state.init_end - state.init_start);
      auto header = demux::read_webm_header(init);
      if (header && header->duration && !ranges.empty()) {
        // The header's duration counts timecode units: 10000 at a scale of 1,000,000 ns is 10 s.
        // The offset is added because the segment times already contain it.
        const double declared =
            *header->duration * state.timecode_scale / 1'000'000'000.0 + state.timestamp_offset_ms / 1000;
        ranges.back().second = std::max(ranges.back().second, declared);
      }
    }
    return ranges;
  }
  if (auto whole = mse_whole_store_range(state.bytes)) ranges.push_back(*whole);
  return ranges;
}

std::optional<std::pair<double, double>> mse_whole_store_range(std::span<const std::uint8_t> bytes) {
  auto header = demux::read_webm_header(bytes);
  if (!header) return std::nullopt;
  auto span = mse_block_timecode_span(bytes);
  if (!span) return std::nullopt;
  const double s = header->timecode_scale == 0 ? 1.0 : static_cast<double>(header->timecode_scale);
  const double start = static_cast<double>(span->first) * s / 1e9;
  // A missing duration counts as 0, so the max below then returns the largest block time.
  const double declared = header->duration ? *header->duration * s / 1e9 : 0.0;
  return std::pair{start, std::max(static_cast<double>(span->second) * s / 1e9, declared)};
}

std::span<const std::uint8_t> mse_playable_bytes(SourceBufferState& state) {
  // The span points into the store or the cache, so use it before the next change to this buffer.
  if (!state.parse_ok || !state.reordered) return state.bytes;
  const std::pair<std::uint64_t, std::uint64_t> key{state.bytes.size(), state.index_version};
  // Size and index version together tell whether the cache is out of date; code that changes the
  // index must raise the version, or old bytes are played.
  if (state.playable_key != key) {
    auto& out = state.playable_cache;
    out.clear();
    const auto* base = state.bytes.data();
    out.insert(out.end(), base + state.init_start, base + state.init_end);
    for (const auto& s : state.segments) out.insert(out.end(), base + s.byte_start, base + s.byte_end);
    state.playable_key = key;
  }
  return state.playable_cache;
}

void mse_remove_range(SourceBufferState& state, double start_s, double end_s) {
  if (state.parse_ok && !state.segments.empty()) {
    // Only segments wholly inside the range go: removing 0 to 10 s leaves one at 8000-12000 ms
    // whole. The bytes stay in the store, because the other entries and the initialization range
    // refer to it by offset.
    const std::size_t removed = std::erase_if(state.segments, [&](const MediaSegmentEntry& s) {
      return s.start_ms >= start_s * 1000 && s.end_ms <= end_s * 1000;
    });
    if (removed) {
      // The removed media must leave the playable stream, which is then
      // assembled from the index.
      state.reordered = true;
      ++state.index_version;
    }
    return;
  }
  auto whole = mse_whole_store_range(state.bytes);
  // Without an index the store can't be cut in parts, so it is emptied only when the range covers
  // all of its media; otherwise nothing changes.
  if (whole && whole->first >= start_s && whole->second <= end_s) {
    state.bytes.clear();
    state.segments.clear();
    state.parse_pos = 0;
    state.init_start = state.init_end = 0;
    ++state.index_version;
  }
}

}  // namespace js
