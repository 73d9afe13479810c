// Texture lookups of fragment shaders: the unit's texture, its wrap modes
// (GL ES 2.0 §3.7.6) and its magnification filter, nearest or bilinear,
// over RGBA8 texels. A unit without a usable texture reads (1, 1, 1, 1).
#include <algorithm>
#include <cmath>

#include "gl/gl_pipeline.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

float wrap_coordinate(float s, uint32_t mode) {
  if (mode == kGlRepeat) return s - std::floor(s);
  if (mode == kGlMirroredRepeat) {
    float m = std::fmod(s * 0.5f, 1.0f);
    if (m < 0) m += 1.0f;
    const float u = 2.0f * m;
    return u > 1.0f ? 2.0f - u : u;
  }
  return std::min(std::max(s, 0.0f), 1.0f);
}

int64_t saturate_i64(float v) {
  if (v != v) return 0;
  if (v >= 9.2e18f) return INT64_MAX;
  if (v <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(v);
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

std::array<float, 4> sample_texture_image(const GlTexture& texture, float s, float t) {
  const float x = wrap_coordinate(s, texture.wrap_s) * static_cast<float>(texture.width) - 0.5f;
  const float y = wrap_coordinate(t, texture.wrap_t) * static_cast<float>(texture.height) - 0.5f;
  if (texture.mag_filter != kGlLinear)
    return fetch_texel(texture, saturate_i64(std::round(x)), saturate_i64(std::round(y)));
  const float fx0 = std::floor(x), fy0 = std::floor(y);
  const int64_t x0 = saturate_i64(fx0), y0 = saturate_i64(fy0);
  const float fx = x - fx0, fy = y - fy0;
  const auto a = fetch_texel(texture, x0, y0), b = fetch_texel(texture, x0 + 1, y0);
  const auto c = fetch_texel(texture, x0, y0 + 1), d = fetch_texel(texture, x0 + 1, y0 + 1);
  std::array<float, 4> out;
  for (size_t k = 0; k < 4; ++k)
    out[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
  return out;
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
