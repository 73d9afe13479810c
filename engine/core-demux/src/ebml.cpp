// WebM reading: element headers, the first Segment's Info and Tracks, and
// every Cluster's blocks. All walks are loops over explicit positions (the
// one nesting that recurses in the format, Segments inside Segments, runs on
// a bounded stack), and every read is checked against the slice's length.
#include "demux/ebml.h"

#include <bit>
#include <cstring>
#include <utility>

#include "base/utf8.h"

namespace demux {

namespace {

constexpr std::uint32_t kWebmInfoId = 0x1549A966;
constexpr std::uint32_t kWebmDurationId = 0x4489;
constexpr std::uint32_t kWebmTimecodeScaleId = 0x2AD7B1;
constexpr std::uint32_t kWebmTracksId = 0x1654AE6B;
constexpr std::uint32_t kWebmTrackEntryId = 0xAE;
constexpr std::uint32_t kWebmTrackTypeId = 0x83;
constexpr std::uint32_t kWebmCodecIdId = 0x86;
constexpr std::uint32_t kWebmTrackNumberId = 0xD7;
constexpr std::uint32_t kWebmVideoId = 0xE0;
constexpr std::uint32_t kWebmPixelWidthId = 0xB0;
constexpr std::uint32_t kWebmPixelHeightId = 0xBA;
constexpr std::uint32_t kWebmAudioId = 0xE1;
constexpr std::uint32_t kWebmChannelsId = 0x9F;
constexpr std::uint32_t kWebmSamplingFrequencyId = 0xB5;
constexpr std::uint32_t kWebmTimecodeId = 0xE7;
constexpr std::uint32_t kWebmSimpleBlockId = 0xA3;
constexpr std::uint32_t kWebmBlockGroupId = 0xA0;
constexpr std::uint32_t kWebmBlockId = 0xA1;
constexpr std::uint32_t kWebmReferenceBlockId = 0xFB;

// Segments nested deeper than this are skipped like any other element.
constexpr std::size_t kWebmMaxSegmentNesting = 32;

struct EbmlVint {
  std::uint64_t value = 0;  // marker bit cleared; kEbmlUnknownSize when all value bits are one
  std::uint64_t raw = 0;    // marker bit cleared, all-ones kept as a number
  std::uint32_t length = 0;
};

// A size-style integer at pos whose bytes lie before `limit` (at most len).
std::optional<EbmlVint> read_ebml_vint(Bytes data, std::uint64_t pos, std::uint64_t limit) {
  if (limit > data.size()) limit = data.size();
  if (pos >= limit) return std::nullopt;
  const std::uint8_t first = data[pos];
  if (first == 0) return std::nullopt;
  const std::uint32_t length = static_cast<std::uint32_t>(std::countl_zero(first)) + 1;
  if (limit - pos < length) return std::nullopt;
  std::uint64_t value = first & (0xFFu >> length);
  for (std::uint32_t i = 1; i < length; ++i) value = (value << 8) | data[pos + i];
  EbmlVint v;
  v.raw = value;
  v.length = length;
  v.value = value == (std::uint64_t{1} << (7 * length)) - 1 ? kEbmlUnknownSize : value;
  return v;
}

std::uint64_t read_ebml_unsigned(Bytes data, std::uint64_t start, std::uint64_t end) {
  std::uint64_t v = 0;
  for (std::uint64_t i = start; i < end; ++i) v = (v << 8) | data[i];
  return v;
}

// A float element of 4 or 8 bytes lying inside the data.
std::optional<double> read_ebml_float(Bytes data, const EbmlElementHeader& h) {
  if (h.size == kEbmlUnknownSize || h.data_start + h.size > data.size()) return std::nullopt;
  if (h.size == 8) return std::bit_cast<double>(read_ebml_unsigned(data, h.data_start, h.data_start + 8));
  if (h.size == 4)
    return static_cast<double>(
        std::bit_cast<float>(static_cast<std::uint32_t>(read_ebml_unsigned(data, h.data_start, h.data_start + 4))));
  return std::nullopt;
}

// An unsigned element of at most 8 bytes lying inside the data.
std::optional<std::uint64_t> read_ebml_uint_field(Bytes data, const EbmlElementHeader& h) {
  if (h.size == kEbmlUnknownSize || h.size > 8 || h.data_start + h.size > data.size()) return std::nullopt;
  return read_ebml_unsigned(data, h.data_start, h.data_start + h.size);
}

// The end of a container's range: data_start + size clamped to len, or
// empty for an unknown size (nothing inside such an Info, Tracks,
// TrackEntry, Video or Audio is read).
std::uint64_t webm_container_end(Bytes data, const EbmlElementHeader& h) {
  if (h.size == kEbmlUnknownSize) return h.data_start;
  const std::uint64_t end = h.data_start + h.size;
  return end < data.size() ? end : data.size();
}

// The child walk shared by every container of the header: stops at an
// invalid or cut header, hands on a child of unknown size and stops after
// it, stops at a child reaching past the range end.
template <class OnChild>
void walk_webm_children(Bytes data, std::uint64_t start, std::uint64_t end, OnChild&& on_child) {
  std::uint64_t pos = start;
  while (pos < end) {
    auto h = read_ebml_element_header(data, pos);
    if (!h || h->data_start > end) return;
    if (h->size == kEbmlUnknownSize) {
      on_child(*h);
      return;
    }
    const std::uint64_t child_end = h->data_start + h->size;
    if (child_end > end || child_end <= pos) return;
    on_child(*h);
    pos = child_end;
  }
}

std::string read_webm_text(Bytes data, const EbmlElementHeader& h) {
  std::string text = base::utf8_lossy(
      {reinterpret_cast<const char*>(data.data()) + h.data_start, static_cast<std::size_t>(h.size)});
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

struct WebmTrackFields {
  WebmTrack track;
  std::optional<std::uint64_t> type, number;
};

void read_webm_track_field(Bytes data, const EbmlElementHeader& h, WebmTrackFields& f) {
  switch (h.id) {
    case kWebmTrackTypeId: f.type = read_ebml_uint_field(data, h); break;
    case kWebmTrackNumberId: f.number = read_ebml_uint_field(data, h); break;
    case kWebmCodecIdId:
      if (h.size != kEbmlUnknownSize && h.data_start + h.size <= data.size()) f.track.codec_id = read_webm_text(data, h);
      break;
    case kWebmVideoId:
      walk_webm_children(data, h.data_start, webm_container_end(data, h), [&](const EbmlElementHeader& c) {
        if (c.id == kWebmPixelWidthId) f.track.pixel_width = read_ebml_uint_field(data, c);
        if (c.id == kWebmPixelHeightId) f.track.pixel_height = read_ebml_uint_field(data, c);
      });
      break;
    case kWebmAudioId:
      walk_webm_children(data, h.data_start, webm_container_end(data, h), [&](const EbmlElementHeader& c) {
        if (c.id == kWebmChannelsId) f.track.channels = read_ebml_uint_field(data, c);
        if (c.id == kWebmSamplingFrequencyId) f.track.sampling_frequency = read_ebml_float(data, c);
      });
      break;
    default: break;
  }
}

std::optional<WebmTrack> read_webm_track_entry(Bytes data, const EbmlElementHeader& entry) {
  WebmTrackFields f;
  walk_webm_children(data, entry.data_start, webm_container_end(data, entry),
                     [&](const EbmlElementHeader& c) { read_webm_track_field(data, c, f); });
  if (!f.number) return std::nullopt;
  f.track.number = *f.number;
  f.track.kind = f.type == 1u ? TrackKind::Video : f.type == 2u ? TrackKind::Audio : TrackKind::Other;
  return std::move(f.track);
}

void read_webm_segment_child(Bytes data, const EbmlElementHeader& child, WebmHeader& header) {
  if (child.id == kWebmInfoId) {
    walk_webm_children(data, child.data_start, webm_container_end(data, child), [&](const EbmlElementHeader& c) {
      if (c.id == kWebmDurationId) header.duration = read_ebml_float(data, c);
      if (c.id == kWebmTimecodeScaleId)
        if (auto v = read_ebml_uint_field(data, c)) header.timecode_scale = *v;
    });
  } else if (child.id == kWebmTracksId) {
    walk_webm_children(data, child.data_start, webm_container_end(data, child), [&](const EbmlElementHeader& c) {
      if (c.id != kWebmTrackEntryId) return;
      if (auto track = read_webm_track_entry(data, c)) header.tracks.push_back(std::move(*track));
    });
  }
}

// The frame sizes of a laced block, from the byte after the lace count;
// `pos` ends after the lace header. Fails (no value) on any inconsistency.
bool read_webm_lace_sizes(Bytes data, std::uint64_t& pos, std::uint64_t end, std::uint64_t payload,
                          WebmLacing lacing, std::uint32_t count, std::vector<std::uint64_t>& sizes) {
  const std::uint64_t total = end - payload;  // L: count byte, lace header and frames
  if (lacing == WebmLacing::Fixed) {
    if ((total - 1) % count != 0) return false;
    sizes.assign(count, (total - 1) / count);
    return true;
  }
  std::uint64_t sum = 0;
  if (lacing == WebmLacing::Xiph) {
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      std::uint64_t size = 0;
      for (;;) {
        if (pos >= end) return false;
        const std::uint8_t b = data[pos++];
        size += b;
        if (b != 255) break;
      }
      sum += size;
      if (sum > total) return false;
      sizes.push_back(size);
    }
  } else {
    std::int64_t prev = 0;
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      auto v = read_ebml_vint(data, pos, end);
      if (!v) return false;
      pos += v->length;
      std::int64_t size;
      if (i == 0) {
        if (v->value == kEbmlUnknownSize) return false;
        size = static_cast<std::int64_t>(v->raw);
      } else {
        const std::int64_t bias = (std::int64_t{1} << (7 * v->length - 1)) - 1;
        const std::int64_t coded = v->value == kEbmlUnknownSize ? -1 : static_cast<std::int64_t>(v->raw);
        size = prev + (coded - bias);
      }
      if (size < 0) return false;
      sum += static_cast<std::uint64_t>(size);
      if (sum > total) return false;
      sizes.push_back(static_cast<std::uint64_t>(size));
      prev = size;
    }
  }
  const std::uint64_t header_bytes = pos - payload;
  if (header_bytes + sum > total) return false;
  sizes.push_back(total - header_bytes - sum);
  return true;
}

// One SimpleBlock or Block over [p, end): its frames are appended to `out`,
// or nothing when the block cannot be read.
void read_webm_block(Bytes data, std::uint64_t p, std::uint64_t end, std::uint64_t cluster_timecode,
                     bool keyframe_counts, std::vector<WebmBlock>& out) {
  const std::uint64_t len = data.size();
  auto track = read_ebml_vint(data, p, len);
  if (!track) return;
  const std::uint64_t t = p + track->length;
  if (t + 2 >= len || end > len) return;
  const std::uint64_t q = t + 3;
  if (q > end) return;
  const auto relative = static_cast<std::int16_t>((data[t] << 8) | data[t + 1]);
  const std::uint8_t flags = data[t + 2];
  WebmBlock block;
  block.track = track->raw;
  block.timecode = static_cast<std::int64_t>(cluster_timecode + static_cast<std::uint64_t>(std::int64_t{relative}));
  block.keyframe = keyframe_counts && (flags & 0x80) != 0;
  block.lacing = static_cast<WebmLacing>((flags >> 1) & 3);
  if (block.lacing == WebmLacing::None) {
    block.start = q;
    block.end = end;
    out.push_back(block);
    return;
  }
  if (end == q) return;
  const std::uint32_t count = std::uint32_t{data[q]} + 1;
  // A lace count beyond the bytes left cannot describe real frames.
  if (count > end - q - 1) return;
  std::vector<std::uint64_t> sizes;
  sizes.reserve(count);
  std::uint64_t pos = q + 1;
  if (!read_webm_lace_sizes(data, pos, end, q, block.lacing, count, sizes)) return;
  for (std::uint64_t size : sizes) {
    block.start = pos;
    block.end = pos + size;
    out.push_back(block);
    pos += size;
  }
}

// The children of one BlockGroup over [start, end). A Block is a keyframe
// when the group names no ReferenceBlock. False: a child header is invalid.
bool read_webm_block_group(Bytes data, std::uint64_t start, std::uint64_t end, std::uint64_t timecode,
                           std::vector<WebmBlock>& out) {
  const std::size_t first = out.size();
  bool referenced = false;
  std::uint64_t pos = start;
  while (pos < end) {
    auto h = read_ebml_element_header(data, pos);
    if (!h || h->data_start > end) return false;
    const bool unknown = h->size == kEbmlUnknownSize;
    const std::uint64_t child_end = unknown || h->data_start + h->size > end ? end : h->data_start + h->size;
    if (h->id == kWebmBlockId) read_webm_block(data, h->data_start, child_end, timecode, false, out);
    if (h->id == kWebmReferenceBlockId) referenced = true;
    if (unknown || child_end >= end) break;
    pos = child_end;
  }
  for (std::size_t i = first; i < out.size(); ++i) out[i].keyframe = !referenced;
  return true;
}

}  // namespace

std::optional<EbmlElementHeader> read_ebml_element_header(Bytes data, std::uint64_t pos) {
  const std::uint64_t len = data.size();
  if (pos >= len) return std::nullopt;
  const std::uint8_t first = data[pos];
  if (first < 0x10) return std::nullopt;
  const std::uint32_t id_len = static_cast<std::uint32_t>(std::countl_zero(first)) + 1;
  if (len - pos < id_len) return std::nullopt;
  EbmlElementHeader h;
  for (std::uint32_t i = 0; i < id_len; ++i) h.id = (h.id << 8) | data[pos + i];
  auto size = read_ebml_vint(data, pos + id_len, len);
  if (!size) return std::nullopt;
  h.size = size->value;
  h.header_len = id_len + size->length;
  h.data_start = pos + h.header_len;
  return h;
}

std::optional<WebmHeader> read_webm_header(Bytes data) {
  const std::uint64_t len = data.size();
  std::uint64_t pos = 0;
  for (;;) {
    auto h = read_ebml_element_header(data, pos);
    if (!h) return std::nullopt;
    if (h->id == kWebmSegmentId) {
      WebmHeader header;
      const std::uint64_t end = h->size == kEbmlUnknownSize ? len : webm_container_end(data, *h);
      walk_webm_children(data, h->data_start, end,
                         [&](const EbmlElementHeader& c) { read_webm_segment_child(data, c, header); });
      if (header.tracks.empty()) return std::nullopt;
      return header;
    }
    if (h->size == kEbmlUnknownSize || h->data_start + h->size >= len) return std::nullopt;
    pos = h->data_start + h->size;
  }
}

std::vector<WebmCluster> read_webm_clusters(Bytes data) {
  struct Level {
    std::uint64_t pos, end;
  };
  std::vector<WebmCluster> clusters;
  std::vector<Level> levels{{0, data.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.pos >= level.end) {
      levels.pop_back();
      continue;
    }
    auto h = read_ebml_element_header(data, level.pos);
    if (!h || h->data_start > level.end) {
      levels.pop_back();
      continue;
    }
    const bool unknown = h->size == kEbmlUnknownSize;
    const std::uint64_t element_end =
        unknown || h->data_start + h->size > level.end ? level.end : h->data_start + h->size;
    level.pos = unknown || element_end <= level.pos ? level.end : element_end;
    if (h->id == kWebmSegmentId && levels.size() < kWebmMaxSegmentNesting) {
      levels.push_back({h->data_start, element_end});  // `level` is not used past this point
    } else if (h->id == kWebmClusterId) {
      if (auto cluster = read_webm_cluster(data, h->data_start, element_end)) clusters.push_back(std::move(*cluster));
    }
  }
  return clusters;
}

std::optional<WebmCluster> read_webm_cluster(Bytes data, std::uint64_t start, std::uint64_t end) {
  const std::uint64_t range_end = end < data.size() ? end : data.size();
  WebmCluster cluster;
  std::uint64_t pos = start;
  while (pos < range_end) {
    auto h = read_ebml_element_header(data, pos);
    if (!h || h->data_start > range_end) return std::nullopt;
    const bool unknown = h->size == kEbmlUnknownSize;
    // A size running past the range is clamped to it, which also ends the walk.
    const std::uint64_t child_end = unknown || h->data_start + h->size > range_end ? range_end : h->data_start + h->size;
    switch (h->id) {
      case kWebmTimecodeId: {
        std::uint64_t tc = 0;
        for (std::uint64_t i = h->data_start; i < child_end; ++i) tc = (tc << 8) | data[i];
        cluster.timecode = tc;
        break;
      }
      case kWebmSimpleBlockId:
        read_webm_block(data, h->data_start, child_end, cluster.timecode, true, cluster.blocks);
        break;
      case kWebmBlockGroupId:
        if (!read_webm_block_group(data, h->data_start, child_end, cluster.timecode, cluster.blocks))
          return std::nullopt;
        break;
      default: break;
    }
    if (unknown || child_end >= range_end) break;
    pos = child_end;
  }
  return cluster;
}

}  // namespace demux
