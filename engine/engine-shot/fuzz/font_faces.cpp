// Lists the faces of arbitrary bytes and opens each listed face: the listing
// must read nothing outside the bytes and report sane fields, and the face
// parse must fail cleanly or give a face whose glyphs can be drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "shot/font_faces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<shot::FontFileFace> faces = shot::list_font_faces(bytes);
  if (faces.size() > 16) std::abort();
  auto shared = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
  for (const shot::FontFileFace& info : faces) {
    if (info.weight < 1 || info.weight > 1000) std::abort();
    auto face = paint::FontFace::from_shared_bytes(shared, info.index);
    if (!face) continue;
    paint::GlyphBitmap glyph;
    face->rasterize(face->glyph_index('A'), 16, glyph);
    (void)face->os2();
  }
  return 0;
}
