// The image decode entry over every format, and the GIF animation decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/invariant.h"
#include "media/gif.h"
#include "media/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> in(data, size);
  auto image = media::decode_image(in);
  // Widening to 64 bits first keeps large dimensions from wrapping the product and hiding a wrong
  // size.
  if (image) base::check(image->rgba.size() == uint64_t{image->width} * image->height * 4, "image: rgba size");
  // decode_image yields one picture, so GIF input is decoded a second time as an animation, where
  // each frame must fill the whole canvas.
  if (media::sniff_image_format(in) == media::ImageFormat::Gif) {
    auto animation = media::decode_gif_frames(in);
    if (animation)
      for (const auto& frame : animation->frames)
        base::check(frame.rgba.size() == uint64_t{animation->width} * animation->height * 4, "gif: frame size");
  }
  return 0;
}
