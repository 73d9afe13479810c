#pragma once
// Builds small WebM byte runs for tests: elements with minimal or unknown
// sizes, blocks with any lacing, and whole initialization segments.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace webm_test {

using ByteRun = std::vector<std::uint8_t>;

inline ByteRun cat(std::initializer_list<ByteRun> parts) {
  ByteRun out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline ByteRun id_bytes(std::uint32_t id) {
  ByteRun out;
  for (int shift = 24; shift >= 0; shift -= 8)
    if ((id >> shift) != 0) out.push_back(static_cast<std::uint8_t>(id >> shift));
  return out;
}

// A size-style integer of `length` bytes (0: the shortest that holds v).
inline ByteRun vint(std::uint64_t v, int length = 0) {
  if (length == 0) {
    length = 1;
    while (v >= (std::uint64_t{1} << (7 * length)) - 1) ++length;
  }
  ByteRun out(length);
  for (int i = length - 1; i >= 0; --i, v >>= 8) out[i] = static_cast<std::uint8_t>(v);
  out[0] |= static_cast<std::uint8_t>(0x80 >> (length - 1));
  return out;
}

inline ByteRun el(std::uint32_t id, const ByteRun& payload) { return cat({id_bytes(id), vint(payload.size()), payload}); }
// An element whose size field says "unknown" (all value bits one).
inline ByteRun el_unknown(std::uint32_t id, const ByteRun& payload) {
  return cat({id_bytes(id), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, payload});
}
// An element with a size that does not match its payload (cut or overlong).
inline ByteRun el_sized(std::uint32_t id, std::uint64_t size, const ByteRun& payload) {
  return cat({id_bytes(id), vint(size), payload});
}

inline ByteRun uint_el(std::uint32_t id, std::uint64_t v) {
  ByteRun payload;
  while (v) {
    payload.insert(payload.begin(), static_cast<std::uint8_t>(v));
    v >>= 8;
  }
  if (payload.empty()) payload.push_back(0);
  return el(id, payload);
}

inline ByteRun float_el(std::uint32_t id, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  ByteRun payload(8);
  for (int i = 0; i < 8; ++i) payload[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  return el(id, payload);
}

inline ByteRun text_el(std::uint32_t id, const std::string& text) { return el(id, ByteRun(text.begin(), text.end())); }

// Block data: track number, relative timecode, flags, then `rest` (lace
// header and frames).
inline ByteRun block_data(std::uint64_t track, std::int16_t relative, std::uint8_t flags, const ByteRun& rest) {
  const auto rel = static_cast<std::uint16_t>(relative);
  return cat({vint(track), {static_cast<std::uint8_t>(rel >> 8), static_cast<std::uint8_t>(rel), flags}, rest});
}
inline ByteRun simple_block(std::uint64_t track, std::int16_t relative, std::uint8_t flags, const ByteRun& rest) {
  return el(0xA3, block_data(track, relative, flags, rest));
}
inline ByteRun block_group(std::uint64_t track, std::int16_t relative, const ByteRun& frame, bool referenced) {
  ByteRun group = el(0xA1, block_data(track, relative, 0x80, frame));
  if (referenced) group = cat({group, el(0xFB, {0xD8})});  // ReferenceBlock -40
  return el(0xA0, group);
}

inline ByteRun ebml_header() { return el(0x1A45DFA3, cat({uint_el(0x4286, 1), text_el(0x4282, "webm")})); }

struct TrackSpec {
  std::uint64_t number = 1;
  std::uint64_t type = 1;
  std::string codec = "V_VP8";
  std::uint64_t width = 16, height = 16;
};

inline ByteRun track_entry(const TrackSpec& t) {
  ByteRun fields = cat({uint_el(0xD7, t.number), uint_el(0x83, t.type), text_el(0x86, t.codec)});
  if (t.type == 1) fields = cat({fields, el(0xE0, cat({uint_el(0xB0, t.width), uint_el(0xBA, t.height)}))});
  if (t.type == 2) fields = cat({fields, el(0xE1, cat({uint_el(0x9F, 2), float_el(0xB5, 48000)}))});
  return el(0xAE, fields);
}

// EBML header, then a Segment of unknown size holding Info and Tracks;
// clusters appended after it lie inside the Segment.
inline ByteRun init_segment(std::initializer_list<TrackSpec> tracks = {TrackSpec{}},
                            std::optional<std::uint64_t> timecode_scale = 1'000'000,
                            std::optional<double> duration = std::nullopt) {
  ByteRun info;
  if (timecode_scale) info = uint_el(0x2AD7B1, *timecode_scale);
  if (duration) info = cat({info, float_el(0x4489, *duration)});
  ByteRun entries;
  for (const auto& t : tracks) entries = cat({entries, track_entry(t)});
  return cat({ebml_header(), {0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
              el(0x1549A966, info), el(0x1654AE6B, entries)});
}

inline ByteRun cluster(std::uint64_t timecode, std::initializer_list<ByteRun> children) {
  ByteRun body = uint_el(0xE7, timecode);
  for (const auto& c : children) body = cat({body, c});
  return el(0x1F43B675, body);
}

// A cluster of key SimpleBlocks on track 1 at the given relative times.
inline ByteRun cluster_at(std::uint64_t timecode, std::initializer_list<std::int16_t> relatives) {
  ByteRun body = uint_el(0xE7, timecode);
  for (auto r : relatives) body = cat({body, simple_block(1, r, 0x80, {0x10, 0x20, 0x30})});
  return el(0x1F43B675, body);
}

}  // namespace webm_test
