// The raster loop with its text settings passed in, so that tests choose the
// registry and the switches without the environment.
#pragma once

#include <span>

#include "paint/canvas.h"
#include "paint/font_face.h"
#include "paint/text_raster.h"

namespace paint::raster {

struct TextSettings {
  const FaceRegistryView* registry = nullptr;
  bool subpixel = false;
  float gain = 1.2f;
  bool trace_faces = false;  // write Custom face choices to standard error
};

// The process's settings: the thread's registry and the text switches.
TextSettings current_text_settings();

void draw_items_with(Canvas& canvas, std::span<const DisplayItem> items, std::span<const FontFace> faces,
                     const TextSettings& settings);
void draw_border(Canvas& canvas, const Border& item);
void draw_image(Canvas& canvas, const Image& item);
void draw_text(Canvas& canvas, const Text& item, std::span<const FontFace> faces, const TextSettings& settings);

// The layered items (offscreen layers).
void draw_transformed(Canvas& canvas, const Transformed& item, std::span<const FontFace> faces, const TextSettings& s);
void draw_transformed_3d(Canvas& canvas, const Transformed3D& item, std::span<const FontFace> faces,
                         const TextSettings& s);
void draw_filtered(Canvas& canvas, const Filtered& item, std::span<const FontFace> faces, const TextSettings& s);
void draw_backdrop_filter(Canvas& canvas, const BackdropFilter& item);
void draw_blended(Canvas& canvas, const Blended& item, std::span<const FontFace> faces, const TextSettings& s);
void draw_clipped(Canvas& canvas, const Clipped& item, std::span<const FontFace> faces, const TextSettings& s);
void draw_masked(Canvas& canvas, const Masked& item, std::span<const FontFace> faces, const TextSettings& s);

}  // namespace paint::raster
