#pragma once
// The kind of a demuxed track, shared by the WebM and MP4 readers.
#include <cstdint>

namespace demux {

enum class TrackKind : std::uint8_t { Video = 0, Audio = 1, Other = 2 };

inline const char* track_kind_name(TrackKind kind) {
  switch (kind) {
    case TrackKind::Video: return "video";
    case TrackKind::Audio: return "audio";
    default: return "other";
  }
}

}  // namespace demux
