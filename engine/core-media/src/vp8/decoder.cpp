// The long-lived decoder: reference bookkeeping between frames (RFC 6386
// §9.7-§9.8) and the conversion of a decoded frame to RGBA.
#include <algorithm>

#include "media/vp8.h"
#include "media/vp8_yuv.h"
#include "vp8/frame_decoder.h"

namespace media {

Vp8Decoder::Vp8Decoder() : scratch_(std::make_unique<Vp8Scratch>()) {}
Vp8Decoder::~Vp8Decoder() = default;
Vp8Decoder::Vp8Decoder(Vp8Decoder&&) noexcept = default;
Vp8Decoder& Vp8Decoder::operator=(Vp8Decoder&&) noexcept = default;

Vp8Result<std::shared_ptr<const Vp8Frame>> Vp8Decoder::decode_frame(std::span<const std::uint8_t> data) {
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
  if (!scratch_) scratch_ = std::make_unique<Vp8Scratch>();
  auto result = vp8_decode_frame_with(data, keyframe ? nullptr : &refs, entropy_ ? &*entropy_ : nullptr, scratch_.get());
  if (!result) return std::unexpected(result.error());

  Vp8FrameResult& r = *result;
  entropy_ = std::move(r.entropy);
  std::shared_ptr<const Vp8Frame> previous[3] = {last_, golden_, altref_};
  // The reference decoder copies into altref first, so a golden copy "from
  // altref" in the same frame sees the altref just copied (libvpx
  // swap_frame_buffers); a key frame copies nothing.
  if (r.copy_to_altref == 1) altref_ = last_;
  if (r.copy_to_altref == 2) altref_ = golden_;
  if (r.copy_to_golden == 1) golden_ = last_;
  if (r.copy_to_golden == 3) golden_ = altref_;
  auto shared = std::make_shared<Vp8Frame>(std::move(r.frame));
  if (r.refresh_golden) golden_ = shared;
  if (r.refresh_altref) altref_ = shared;
  if (r.refresh_last) last_ = shared;
  auto& retired = scratch_->retired;
  auto retire = [&](std::shared_ptr<const Vp8Frame> old) {
    if (old && old != last_ && old != golden_ && old != altref_ &&
        std::find(retired.begin(), retired.end(), old) == retired.end())
      retired.push_back(std::move(old));
  };
  for (auto& old : previous) retire(std::move(old));
  // A frame that refreshes no reference is the caller's alone.
  retire(shared);
  std::erase_if(retired, [](const auto& f) { return !f; });
  if (retired.size() > 3) retired.erase(retired.begin(), retired.end() - 3);
  return shared;
}

void vp8_frame_to_rgba_into(const Vp8Frame& frame, std::vector<std::uint8_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
  if (frame.width == 0 || frame.height == 0) return;
  vp8::yuv420_to_rgba(rgba.data(), frame.y.data(), frame.u.data(), frame.v.data(), frame.width, frame.height,
                      static_cast<unsigned>(frame.y_stride()));
}

RgbaFrame vp8_frame_to_rgba(const Vp8Frame& frame) {
  RgbaFrame out;
  out.width = frame.width;
  out.height = frame.height;
  vp8_frame_to_rgba_into(frame, out.rgba);
  return out;
}

}  // namespace media
