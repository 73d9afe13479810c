// The error value of the VP8 decoder and its display texts.
#include <cstdio>
#include <string>

#include "media/vp8.h"

namespace media {

// Length checks on the raw frame bytes return this, before the bytes are read; text() puts "IO
// error: " in front of the detail.
Vp8Error Vp8Error::io_unexpected_end() {
  Vp8Error e;
  e.kind = Kind::Io;
  e.detail = "failed to fill whole buffer";
  return e;
}

// What this reports is decided by the member defaults of Vp8Error, not here.
Vp8Error Vp8Error::corrupt() { return Vp8Error{}; }

Vp8Error Vp8Error::unsupported(std::string feature) {
  Vp8Error e;
  e.kind = Kind::UnsupportedFeature;
  e.detail = std::move(feature);
  return e;
}

std::string Vp8Error::text() const {
  switch (kind) {
    case Kind::Io: return "IO error: " + detail;
    case Kind::CorruptBitstream: return "corrupt VP8 bitstream";
    case Kind::InvalidMagic: {
      // Three two-digit bytes format as "[9d, 01, 2a]", 12 characters plus the terminator, well
      // within the buffer.
      char buf[32];
      std::snprintf(buf, sizeof buf, "[%02x, %02x, %02x]", magic[0], magic[1], magic[2]);
      return std::string("invalid VP8 magic: ") + buf;
    }
    case Kind::NotEnoughInitData: return "not enough VP8 init data";
    case Kind::InvalidColorSpace: return "invalid color space: " + std::to_string(value);
    case Kind::InvalidLumaMode: return "invalid luma mode: " + std::to_string(value);
    case Kind::InvalidIntraMode: return "invalid intra mode: " + std::to_string(value);
    case Kind::InvalidChromaMode: return "invalid chroma mode: " + std::to_string(value);
    case Kind::UnsupportedFeature: return "unsupported VP8 feature: " + detail;
  }
  // Reached only when kind holds none of the values above; the switch has no default, so a
  // compiler can warn about an unhandled enumerator.
  return "corrupt VP8 bitstream";
}

}  // namespace media
