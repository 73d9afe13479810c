// The colour filters, the drop shadow and the filter list.
#include "paint/filters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace paint {

namespace {

// trunc(min(max(v, 0), 255)), NaN giving 0.
uint8_t filter_channel_byte(float v) { return v > 0 ? static_cast<uint8_t>(std::min(v, 255.0f)) : uint8_t{0}; }

// The hue-rotate matrix (Filter Effects Module Level 1, section 13.7), rows R, G, B.
std::array<float, 9> hue_rotate_matrix(float degrees) {
  // Degrees to radians.
  const float a = degrees * 0.017453292f;
  const float s = std::sin(a), c = std::cos(a);
  // At 0 degrees this is the identity. In each row the sine and cosine terms cancel and the
  // constants add to 1, so greys stay grey at any angle.
  return {(0.213f + c * 0.787f) - s * 0.213f, (0.715f - c * 0.715f) - s * 0.715f, s * 0.928f + (0.072f - c * 0.072f),
          s * 0.143f + (0.213f - c * 0.213f), s * 0.140f + (0.715f + c * 0.285f), (0.072f - c * 0.072f) - s * 0.283f,
          (0.213f - c * 0.213f) - s * 0.787f, s * 0.715f + (0.715f - c * 0.715f), s * 0.072f + (0.072f + c * 0.928f)};
}

}  // namespace

// Changes the canvas in place, pixel by pixel. Tags outside 1 to 8 leave it untouched. Apart from
// tag 7, which scales alpha alone, the filters work on colour and keep alpha.
void apply_color_filter(Canvas& canvas, uint32_t tag, float k) {
  if (canvas.pixels.empty() || tag < 1 || tag > 8) return;
  const std::array<float, 9> m = tag == 8 ? hue_rotate_matrix(k) : std::array<float, 9>{};
  for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
    uint8_t* p = canvas.pixels.data() + i;
    if (tag == 7) {
      p[3] = filter_channel_byte(static_cast<float>(p[3]) * k);
      continue;
    }
    const float r = p[0], g = p[1], b = p[2];
    // Luminance of the unchanged pixel, the grey that tags 1 and 5 move towards or away from.
    const float l = (r * 0.2126f + g * 0.7152f) + b * 0.0722f;
    float out[3] = {r, g, b};
    switch (tag) {
      case 1:
        for (float& c : out) c = c + (l - c) * k;
        break;
      case 2:
        for (float& c : out) c = c * k;
        break;
      case 3:
        // Scales the distance from 128, so mid grey stays fixed: 200 at k 0.5 becomes 164.
        for (float& c : out) c = (c - 128) * k + 128;
        break;
      case 4:
        // At k 1 this is 255 - c; at 0.5 every value meets at 127.5.
        for (float& c : out) c = c + (255 - (c + c)) * k;
        break;
      case 5:
        // k 0 leaves the grey, 1 the original colour, and more than 1 pushes away from grey.
        for (float& c : out) c = (c - l) * k + l;
        break;
      case 6: {
        // Computed from r, g and b, not from out, so that a channel already changed does not feed
        // into the next.
        const float sepia[3] = {(r * 0.393f + g * 0.769f) + b * 0.189f, (r * 0.349f + g * 0.686f) + b * 0.168f,
                                (r * 0.272f + g * 0.534f) + b * 0.131f};
        for (int c = 0; c < 3; ++c) out[c] = out[c] + (sepia[c] - out[c]) * k;
        break;
      }
      case 8:
        for (int c = 0; c < 3; ++c) out[c] = (r * m[c * 3] + g * m[c * 3 + 1]) + b * m[c * 3 + 2];
        break;
      default: break;
    }
    // Values are limited only here, after the whole formula, so intermediate results may leave 0
    // to 255.
    for (int c = 0; c < 3; ++c) p[c] = filter_channel_byte(out[c]);
  }
}

// Builds the shadow from the layer's alpha on a canvas of the same size, then puts it underneath.
// What the offset moves past the layer's edge is lost, so the caller must have left a border.
void apply_drop_shadow(Canvas& layer, const FilterOp& op) {
  if (layer.pixels.empty()) return;
  Canvas shadow = Canvas::new_transparent(layer.width, layer.height);
  const auto to_i64 = [](float v) {
    const float r = std::round(v);
    // NaN becomes 0 and large offsets saturate. The result is 64 bits wide, so adding a row or
    // column cannot overflow.
    return !(r == r) ? int64_t{0} : r >= 2147483647.0f ? int64_t{2147483647} : r <= -2147483648.0f ? int64_t{-2147483648LL} : static_cast<int64_t>(r);
  };
  const int64_t ox = to_i64(op.dx), oy = to_i64(op.dy);
  const Color c = op.color;
  for (uint32_t y = 0; y < layer.height; ++y) {
    const int64_t sy = int64_t{y} + oy;
    if (sy < 0 || sy >= int64_t{layer.height}) continue;
    for (uint32_t x = 0; x < layer.width; ++x) {
      const int64_t sx = int64_t{x} + ox;
      const uint8_t a = layer.pixels[layer.byte_offset(x, y) + 3];
      if (a == 0 || sx < 0 || sx >= int64_t{layer.width}) continue;
      uint8_t* s = shadow.pixels.data() + shadow.byte_offset(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
      // Alpha 200 with a shadow colour alpha of 128 gives 100.
      s[0] = c.r, s[1] = c.g, s[2] = c.b, s[3] = static_cast<uint8_t>(uint32_t{a} * c.a / 255);
    }
  }
  if (op.blur > 0) shadow.blur(op.blur * 0.5f);
  for (size_t i = 0; i < layer.pixels.size(); i += 4) {
    uint8_t* p = layer.pixels.data() + i;
    const uint8_t* s = shadow.pixels.data() + i;
    const uint32_t la = p[3], ha = s[3];
    // An opaque pixel hides the shadow completely, and an empty shadow adds nothing.
    if (la == 255 || ha == 0) continue;
    const uint32_t inv = 255 - la;
    for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::min<uint32_t>((p[k] * la + s[k] * inv) / 255, 255));
    // Layer alpha 100 over shadow alpha 128 gives 100 + 155 * 128 / 255 = 177.
    p[3] = static_cast<uint8_t>(std::min<uint32_t>(la + inv * ha / 255, 255));
  }
}

void apply_filter_list(Canvas& layer, std::span<const FilterOp> ops, bool backdrop) {
  // Order matters, as each step works on the previous result: a shadow listed after a blur is cast
  // by the blurred shape.
  for (const FilterOp& op : ops) {
    switch (op.kind) {
      case FilterKind::Blur:
        if (op.amount > 0) layer.blur(op.amount);
        break;
      case FilterKind::DropShadow:
        if (!backdrop) apply_drop_shadow(layer, op);
        break;
      // The kind's numeric value is used as the tag, so the enum's numbering has to match the
      // cases in apply_color_filter.
      default: apply_color_filter(layer, static_cast<uint32_t>(op.kind), op.amount); break;
    }
  }
}

// Takes backdrop cb and source cs in 0 to 1, without alpha. A mode not listed returns the source
// unchanged.
float blend_channel(BlendMode mode, float cb, float cs) {
  switch (mode) {
    case BlendMode::Multiply: return cb * cs;
    case BlendMode::Screen: return (cb + cs) - cb * cs;
    case BlendMode::Overlay: return cb <= 0.5f ? (cs + cs) * cb : 1 - (2 * (1 - cs)) * (1 - cb);
    case BlendMode::Darken: return std::min(cb, cs);
    case BlendMode::Lighten: return std::max(cb, cs);
    // Black backdrops are settled first, so they stay black even under a full source; the test on
    // cs then prevents a division by zero. ColorBurn mirrors this from the white end.
    case BlendMode::ColorDodge: return cb == 0 ? 0.0f : cs >= 1 ? 1.0f : std::min(cb / (1 - cs), 1.0f);
    case BlendMode::ColorBurn: return cb >= 1 ? 1.0f : cs <= 0 ? 0.0f : 1 - std::min((1 - cb) / cs, 1.0f);
    case BlendMode::HardLight: return cs <= 0.5f ? (cb + cb) * cs : 1 - (2 * (1 - cb)) * (1 - cs);
    case BlendMode::SoftLight: {
      if (cs <= 0.5f) return cb - ((1 - 2 * cs) * cb) * (1 - cb);
      // The two curves meet at 0.25, where both give 0.5, so there is no step in tone.
      const float d = cb <= 0.25f ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
      return cb + (d - cb) * ((cs + cs) - 1);
    }
    case BlendMode::Difference: return std::fabs(cb - cs);
    case BlendMode::Exclusion: return (cb + cs) - (cb + cb) * cs;
  }
  return cs;
}

uint32_t blend_mix_color(const uint8_t* b, const uint8_t* s, BlendMode mode) {
  const float ab = static_cast<float>(b[3]) / 255;
  uint32_t color = uint32_t{255} << 24;
  for (int k = 0; k < 3; ++k) {
    const float cb = static_cast<float>(b[k]) / 255, cs = static_cast<float>(s[k]) / 255;
    // Backdrop alpha decides how much of the mode applies: over an empty backdrop the source
    // colour remains. Multiplying 128 by 128 over an opaque one gives 64.
    const float m = std::min(std::max(blend_channel(mode, cb, cs) * ab + cs * (1 - ab), 0.0f), 1.0f) * 255;
    color |= uint32_t{filter_channel_byte(m)} << (8 * k);
  }
  return color;
}

// Blends a finished layer at a whole-pixel position that may be negative. With x -10 and a layer
// 50 wide, canvas columns 0 to 39 are written, starting from layer column 10.
void mix_blended_layer(Canvas& canvas, const Canvas& layer, int64_t x, int64_t y, BlendMode mode) {
  const int64_t col0 = std::max<int64_t>(0, x), col1 = std::min<int64_t>(canvas.width, x + int64_t{layer.width});
  const int64_t row0 = std::max<int64_t>(0, y), row1 = std::min<int64_t>(canvas.height, y + int64_t{layer.height});
  for (int64_t row = row0; row < row1; ++row) {
    for (int64_t col = col0; col < col1; ++col) {
      const uint8_t* s = layer.pixels.data() + layer.byte_offset(static_cast<uint32_t>(col - x), static_cast<uint32_t>(row - y));
      if (s[3] == 0) continue;
      // Read before blend_pixel overwrites the same pixel, since the mix needs the old backdrop.
      const uint8_t* b = canvas.pixels.data() + canvas.byte_offset(static_cast<uint32_t>(col), static_cast<uint32_t>(row));
      canvas.blend_pixel(static_cast<int32_t>(col), static_cast<int32_t>(row), blend_mix_color(b, s, mode), s[3]);
    }
  }
}

}  // namespace paint
