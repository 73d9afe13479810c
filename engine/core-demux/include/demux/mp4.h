#pragma once
// MP4 (ISO base media file format) reading as Media Source feeds it: box
// headers, the initialization segment's movie box and the time span of a
// movie fragment. Nothing reports an error: bad or short input gives no
// result or leaves a box or track out; reads are checked against the data.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "demux/track_kind.h"

namespace demux {

struct Mp4BoxHeader {
  std::uint64_t content_start = 0;  // after the 8- or 16-byte header
  std::uint64_t end = 0;            // not checked against the data length
  std::array<char, 4> box_type{};

  bool is(const char (&type)[5]) const {
    return box_type[0] == type[0] && box_type[1] == type[1] && box_type[2] == type[2] && box_type[3] == type[3];
  }
};

struct Mp4Track {
  std::string codec;  // first sample entry type; empty when none
  std::optional<std::uint32_t> width, height;
  std::uint32_t track_id = 0;
  std::uint32_t timescale = 0;
  TrackKind kind = TrackKind::Other;
};

struct Mp4Init {
  std::optional<double> duration_ms;
  std::vector<Mp4Track> tracks;  // never empty
  std::uint32_t timescale = 0;   // 0 when there is no usable mvhd
};

struct Mp4TimeRange {
  double start_ms = 0, end_ms = 0;
};

std::optional<Mp4BoxHeader> read_mp4_box_header(std::span<const std::uint8_t> data, std::uint64_t pos);
std::optional<Mp4Init> read_mp4_init(std::span<const std::uint8_t> data);
// The fragment whose moof content is [start, end).
std::optional<Mp4TimeRange> mp4_fragment_time_range(std::span<const std::uint8_t> data, std::uint64_t start,
                                                    std::uint64_t end, const Mp4Init& init);

}  // namespace demux
