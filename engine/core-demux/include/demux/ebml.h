#pragma once
// WebM reading: the subset of EBML and Matroska the engine needs (tracks,
// time base, duration, and every coded frame as a byte range of the input
// with an absolute timecode and a keyframe flag). Nothing reports an error:
// malformed or truncated input gives no result, fewer records or a shorter
// walk, and every read is checked against the slice's length.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "demux/track_kind.h"

namespace demux {

using Bytes = std::span<const std::uint8_t>;

// The all-ones size that marks an element of unknown size.
inline constexpr std::uint64_t kEbmlUnknownSize = ~std::uint64_t{0};

inline constexpr std::uint32_t kEbmlHeaderId = 0x1A45DFA3;
inline constexpr std::uint32_t kWebmSegmentId = 0x18538067;
inline constexpr std::uint32_t kWebmClusterId = 0x1F43B675;

struct EbmlElementHeader {
  std::uint32_t id = 0;  // with the length-marker bits kept
  std::uint64_t size = 0;  // kEbmlUnknownSize when unknown
  std::uint64_t data_start = 0;
  std::uint64_t header_len = 0;
};

struct WebmTrack {
  std::optional<std::uint64_t> pixel_width, pixel_height;
  std::optional<double> sampling_frequency;
  std::optional<std::uint64_t> channels;
  std::string codec_id;
  std::uint64_t number = 0;
  TrackKind kind = TrackKind::Other;
};

struct WebmHeader {
  std::optional<double> duration;  // in ticks, as stored
  std::vector<WebmTrack> tracks;   // never empty
  std::uint64_t timecode_scale = 1'000'000;  // nanoseconds per tick
};

// How a block's frames were packed.
enum class WebmLacing : std::uint8_t { None = 0, Xiph = 1, Fixed = 2, Ebml = 3 };

inline const char* webm_lacing_name(WebmLacing lacing) {
  switch (lacing) {
    case WebmLacing::Xiph: return "xiph";
    case WebmLacing::Fixed: return "fixed";
    case WebmLacing::Ebml: return "ebml";
    default: return "none";
  }
}

// One coded frame: bytes [start, end) of the input.
struct WebmBlock {
  std::uint64_t track = 0;
  std::int64_t timecode = 0;  // absolute, in ticks
  std::uint64_t start = 0, end = 0;
  bool keyframe = false;
  WebmLacing lacing = WebmLacing::None;
};

struct WebmCluster {
  std::vector<WebmBlock> blocks;  // stream order, laced frames in lace order
  std::uint64_t timecode = 0;
};

std::optional<EbmlElementHeader> read_ebml_element_header(Bytes data, std::uint64_t pos);
std::optional<WebmHeader> read_webm_header(Bytes data);
std::vector<WebmCluster> read_webm_clusters(Bytes data);
std::optional<WebmCluster> read_webm_cluster(Bytes data, std::uint64_t start, std::uint64_t end);

}  // namespace demux
