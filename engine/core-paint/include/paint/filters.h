#pragma once
// Whole-canvas pixel operations: the CSS colour filters (Filter Effects
// Module Level 1, section 13), the drop shadow, a filter list, and the
// separable blend modes (Compositing and Blending Level 1, section 10.1) with
// the mix of a blended layer into its backdrop.
#include <cstdint>
#include <span>

#include "paint/canvas.h"
#include "paint/display_item.h"

namespace paint {

// Rewrites every pixel with colour filter `tag` (the FilterKind values 1..8)
// at `amount`; other tags leave the canvas unchanged.
void apply_color_filter(Canvas& canvas, uint32_t tag, float amount);

// Puts the layer over its own shadow (offset, blur and colour of `shadow`).
void apply_drop_shadow(Canvas& layer, const FilterOp& shadow);

// Applies the ops in order; a backdrop filter skips drop shadows.
void apply_filter_list(Canvas& layer, std::span<const FilterOp> ops, bool backdrop);

// B(cb, cs) of one channel, both in 0..1.
float blend_channel(BlendMode mode, float cb, float cs);

// The mixed colour (alpha 255) of a layer pixel over a backdrop pixel, both RGBA8.
uint32_t blend_mix_color(const uint8_t* backdrop, const uint8_t* source, BlendMode mode);

// Mixes `layer`, drawn with its top-left corner at (x, y), into `canvas` with
// the blend mode, weighted by the backdrop's alpha, and stores the result at
// the layer's alpha.
void mix_blended_layer(Canvas& canvas, const Canvas& layer, int64_t x, int64_t y, BlendMode mode);

}  // namespace paint
