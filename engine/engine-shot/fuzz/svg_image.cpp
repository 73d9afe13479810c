// Any bytes as an SVG image: sized within 1..1024 a side, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shot/box_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<shot::SessionImage> image = shot::rasterize_svg_image({data, size});
  if (image && (image->width < 1 || image->width > 1024 || image->height < 1 || image->height > 1024 ||
                image->pixels->size() != size_t{image->width} * image->height * 4))
    std::abort();
  return 0;
}
