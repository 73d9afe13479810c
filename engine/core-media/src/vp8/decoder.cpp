// The long-lived decoder: reference bookkeeping between frames (RFC 6386
// §9.7-§9.8) and the conversion of a decoded frame to RGBA.
#include <cstdio>

#include "media/vp8.h"
#include "media/vp8_yuv.h"

namespace media {

Vp8Error Vp8Error::io_unexpected_end() {
  Vp8Error e;
  e.kind = Kind::Io;
  e.detail = "failed to fill whole buffer";
  return e;
}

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
  return "corrupt VP8 bitstream";
}

Vp8Result<Vp8Frame> Vp8Decoder::decode_frame(std::span<const std::uint8_t> data) {
  if (data.empty()) {
    Vp8Error e;
    e.kind = Vp8Error::Kind::NotEnoughInitData;
    return std::unexpected(e);
  }
  const bool keyframe = (data[0] & 1) == 0;
  if (!keyframe && !last_) return std::unexpected(Vp8Error::unsupported("interframe before a keyframe"));
  Vp8References refs;
  if (!keyframe) {
    refs.last = last_.get();
    refs.golden = golden_ ? golden_.get() : last_.get();
    refs.altref = altref_ ? altref_.get() : last_.get();
  }
  auto result = vp8_decode_frame_with(data, keyframe ? nullptr : &refs, entropy_ ? &*entropy_ : nullptr);
  if (!result) return std::unexpected(result.error());

  Vp8FrameResult& r = *result;
  entropy_ = std::move(r.entropy);
  // Copies read the references as they were before this frame.
  std::shared_ptr<const Vp8Frame> golden_candidate, altref_candidate;
  if (r.copy_to_golden == 1) golden_candidate = last_;
  if (r.copy_to_golden == 3) golden_candidate = altref_;
  if (r.copy_to_altref == 1) altref_candidate = last_;
  if (r.copy_to_altref == 2) altref_candidate = golden_;
  if (golden_candidate) golden_ = golden_candidate;
  if (altref_candidate) altref_ = altref_candidate;
  if (r.refresh_golden || r.refresh_altref || r.refresh_last) {
    auto shared = std::make_shared<const Vp8Frame>(r.frame);
    if (r.refresh_golden) golden_ = shared;
    if (r.refresh_altref) altref_ = shared;
    if (r.refresh_last) last_ = shared;
  }
  return std::move(r.frame);
}

RgbaFrame vp8_frame_to_rgba(const Vp8Frame& frame) {
  RgbaFrame out;
  out.width = frame.width;
  out.height = frame.height;
  if (frame.width == 0 || frame.height == 0) return out;
  out.rgba.assign(static_cast<std::size_t>(frame.width) * frame.height * 4, 255);
  vp8::yuv420_to_rgba(out.rgba.data(), frame.y.data(), frame.u.data(), frame.v.data(), frame.width, frame.height,
                      static_cast<unsigned>(frame.y_stride()));
  return out;
}

}  // namespace media
