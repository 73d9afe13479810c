// Texture lookups of fragment shaders: the unit's texture, its wrap modes
// and its magnification filter, nearest or bilinear (GL ES 2.0 §3.7.7),
// over RGBA8 texels. A unit without a usable texture reads (1, 1, 1, 1).
#include <algorithm>
#include <cmath>

#include "gl/gl_pipeline.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

// The coordinate brought into one period of its wrap mode: [0, 1) for
// REPEAT, [0, 2) for MIRRORED_REPEAT (the mirrored half is the second),
// [0, 1] clamped for CLAMP_TO_EDGE and any other value.
float wrap_coordinate(float s, uint32_t mode) {
  if (mode == kGlRepeat) return s - std::floor(s);
  if (mode == kGlMirroredRepeat) return s - 2.0f * std::floor(s * 0.5f);
  return std::min(std::max(s, 0.0f), 1.0f);
}

// A texel index of the wrapped coordinate's period brought into the image,
// as GL ES 2.0 §3.7.7 wraps the indices themselves: the neighbour a linear
// filter reads past an edge is the texel across that edge for REPEAT and
// MIRRORED_REPEAT, and the edge texel for CLAMP_TO_EDGE.
int64_t wrap_index(int64_t i, int64_t n, uint32_t mode) {
  if (i >= 0 && i < n) return i;  // every mode leaves the image's own indices
  if (mode == kGlRepeat) return ((i % n) + n) % n;
  if (mode == kGlMirroredRepeat) {
    const int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
    return m < n ? m : 2 * n - 1 - m;
  }
  return std::clamp<int64_t>(i, 0, n - 1);
}

int64_t saturate_i64(float v) {
  if (v != v) return 0;
  if (v >= 9.2e18f) return INT64_MAX;
  if (v <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Texel (x, y) of an image of at least (x + 1) x (y + 1) texels as four
// channels over 255, unchecked: the sampler's indices are wrapped into the
// image and its pixel count checked once per lookup.
std::array<float, 4> texel_in_image(const GlTexture& texture, int64_t x, int64_t y) {
  const uint8_t* p = texture.pixels.data() + 4 * (static_cast<uint64_t>(y) * texture.width + static_cast<uint64_t>(x));
  constexpr float k = 1.0f / 255.0f;
  return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

}  // namespace

std::array<float, 4> fetch_texel(const GlTexture& texture, int64_t x, int64_t y) {
  const int64_t w = static_cast<int64_t>(texture.width), h = static_cast<int64_t>(texture.height);
  x = std::clamp<int64_t>(x, 0, w - 1);
  y = std::clamp<int64_t>(y, 0, h - 1);
  const uint64_t at = 4 * (static_cast<uint64_t>(y) * texture.width + static_cast<uint64_t>(x));
  if (at + 4 > texture.pixels.size()) return {0, 0, 0, 0};
  const uint8_t* p = texture.pixels.data() + at;
  constexpr float k = 1.0f / 255.0f;
  return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

namespace {

// The lookup itself, reading texels through `texel` (x and y wrapped into
// the image).
template <class Texel>
std::array<float, 4> sample_with(const GlTexture& texture, float s, float t, Texel texel) {
  const int64_t w = static_cast<int64_t>(texture.width), h = static_cast<int64_t>(texture.height);
  const float u = wrap_coordinate(s, texture.wrap_s) * static_cast<float>(texture.width);
  const float v = wrap_coordinate(t, texture.wrap_t) * static_cast<float>(texture.height);
  if (texture.mag_filter != kGlLinear)
    return texel(texture, wrap_index(saturate_i64(std::floor(u)), w, texture.wrap_s),
                 wrap_index(saturate_i64(std::floor(v)), h, texture.wrap_t));
  const float x = u - 0.5f, y = v - 0.5f;
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int64_t x0 = saturate_i64(fx0), y0 = saturate_i64(fy0);
  const float fx = x - fx0, fy = y - fy0;
  const int64_t xa = wrap_index(x0, w, texture.wrap_s), xb = wrap_index(x0 + 1, w, texture.wrap_s);
  const int64_t ya = wrap_index(y0, h, texture.wrap_t), yb = wrap_index(y0 + 1, h, texture.wrap_t);
  const auto a = texel(texture, xa, ya), b = texel(texture, xb, ya);
  const auto c = texel(texture, xa, yb), d = texel(texture, xb, yb);
  std::array<float, 4> out;
  for (size_t k = 0; k < 4; ++k)
    out[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
  return out;
}

}  // namespace

std::array<float, 4> sample_texture_image(const GlTexture& texture, float s, float t) {
  // A whole image reads its texels unchecked; a short one through the
  // checked fetch, its missing texels as 0.
  if (texture.width != 0 && texture.height != 0 &&
      texture.pixels.size() / 4 >= uint64_t{texture.width} * texture.height)
    return sample_with(texture, s, t,
                       [](const GlTexture& tx, int64_t x, int64_t y) { return texel_in_image(tx, x, y); });
  return sample_with(texture, s, t, [](const GlTexture& tx, int64_t x, int64_t y) { return fetch_texel(tx, x, y); });
}

const GlTexture* TextureSampler::texture_of_unit(int32_t unit) const {
  if (unit == cached_unit_) return cached_texture_;
  cached_unit_ = unit;
  cached_texture_ = nullptr;
  auto u = ctx_.texture_units.find(static_cast<uint32_t>(std::max(unit, 0)));
  if (u == ctx_.texture_units.end()) return nullptr;
  const GlTexture* t = nullptr;
  if (u->second == target_texture_ && target_texture_ != 0) t = target_before_;
  else if (auto it = ctx_.textures.find(u->second); it != ctx_.textures.end()) t = &it->second;
  if (t && !t->pixels.empty() && t->width != 0 && t->height != 0) cached_texture_ = t;
  return cached_texture_;
}

std::array<float, 4> TextureSampler::sample_texture(int32_t unit, float s, float t) const {
  const GlTexture* texture = texture_of_unit(unit);
  if (!texture) return {1, 1, 1, 1};
  return sample_texture_image(*texture, s, t);
}

}  // namespace js
