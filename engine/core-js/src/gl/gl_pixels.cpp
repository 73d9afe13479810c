// Clears and readback over the bound target: the drawing buffer, or the
// colour texture and depth of the bound framebuffer.
#include <algorithm>
#include <cstring>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

// Fills `count` pixels at `dst` with one RGBA pixel, doubling the filled
// part with each copy.
void fill_pixels(uint8_t* dst, uint64_t count, const uint8_t pixel[4]) {
  if (count == 0) return;
  std::memcpy(dst, pixel, 4);
  const uint64_t total = count * 4;
  uint64_t done = 4;
  while (done < total) {
    const uint64_t n = std::min(done, total - done);
    std::memcpy(dst + done, dst, n);
    done += n;
  }
}

// What a readback reads: the colour bytes of a picture of W x H pixels,
// rows from the top down for the drawing buffer, in GL row order (window
// row 0 first) for a framebuffer's texture.
struct ReadSource {
  const std::vector<uint8_t>* pixels;
  uint64_t width;
  uint64_t height;
  bool top_row_first = true;
};

ReadSource read_source_of(const GlContext& ctx) {
  if (ctx.framebuffer != 0) {
    auto fb = ctx.framebuffers.find(ctx.framebuffer);
    if (fb != ctx.framebuffers.end()) {
      auto t = ctx.textures.find(fb->second.color_texture);
      if (t != ctx.textures.end() && !t->second.pixels.empty())
        return {&t->second.pixels, t->second.width, t->second.height, false};
    }
  }
  return {&ctx.color, ctx.width, ctx.height, true};
}

// Writes the first `size` bytes of the readback of the rectangle into `out`.
void read_rows(const ReadSource& src, int64_t x, int64_t y, int64_t w, int64_t h, uint8_t* out, uint64_t size) {
  const uint64_t row_bytes = static_cast<uint64_t>(w) * 4;
  const int64_t W = static_cast<int64_t>(src.width), H = static_cast<int64_t>(src.height);
  const uint64_t have = src.pixels->size();
  const uint8_t* pixels = src.pixels->data();
  for (int64_t i = 0; i < h; ++i) {
    const uint64_t start = static_cast<uint64_t>(i) * row_bytes;
    if (start >= size) break;
    const uint64_t end = std::min(start + row_bytes, size);
    uint64_t copy_from = end, copy_to = end;  // output bytes taken from the source
    const int64_t r = src.top_row_first ? H - 1 - (y + i) : y + i;
    const int64_t c0 = std::max<int64_t>(x, 0), c1 = std::min<int64_t>(x + w, W);
    if (r >= 0 && r < H && c0 < c1) {
      uint64_t src_at = (static_cast<uint64_t>(r) * src.width + static_cast<uint64_t>(c0)) * 4;
      uint64_t n = static_cast<uint64_t>(c1 - c0) * 4;
      n = src_at >= have ? 0 : std::min(n, (have - src_at) / 4 * 4);
      copy_from = std::min(start + static_cast<uint64_t>(c0 - x) * 4, end);
      copy_to = std::min(copy_from + n, end);
      if (copy_to > copy_from) std::memcpy(out + copy_from, pixels + src_at, copy_to - copy_from);
    }
    std::memset(out + start, 0, copy_from - start);
    std::memset(out + copy_to, 0, end - copy_to);
  }
}

// Whether a readback of w x h may run; records OUT_OF_MEMORY when it is too large.
bool readback_allowed(GlContext& ctx, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return false;
  // Both are below 2^31, so the product stays below 2^64.
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > kGlMaxAllocationBytes) {
    gl_note_error(ctx, kGlOutOfMemory);
    return false;
  }
  return true;
}

}  // namespace

uint8_t gl_clear_channel_byte(float c) {
  if (c != c) return 0;
  const float v = std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

void gl_clear(uint32_t id, uint32_t mask) {
  gl_with_context(id, [&](GlContext& ctx) {
    const uint8_t pixel[4] = {gl_clear_channel_byte(ctx.clear_color[0]), gl_clear_channel_byte(ctx.clear_color[1]),
                              gl_clear_channel_byte(ctx.clear_color[2]), gl_clear_channel_byte(ctx.clear_color[3])};
    const bool color = mask & kGlColorBufferBit, depth = mask & kGlDepthBufferBit;
    if (ctx.framebuffer == 0) {
      if (color) {
        fill_pixels(ctx.color.data(), ctx.color.size() / 4, pixel);
        ++ctx.color_version;
      }
      if (depth) std::fill(ctx.depth.begin(), ctx.depth.end(), ctx.clear_depth);
      return;
    }
    auto fb = ctx.framebuffers.find(ctx.framebuffer);
    const uint32_t t = fb == ctx.framebuffers.end() ? 0 : fb->second.color_texture;
    auto texture = ctx.textures.find(t);
    // Texture sides are at most kGlMaxTextureSide, so n is at most 2^24.
    const uint64_t n = texture == ctx.textures.end() ? 0 : texture->second.width * texture->second.height;
    if (color && texture != ctx.textures.end()) {
      texture->second.pixels.resize(n * 4, 0);
      fill_pixels(texture->second.pixels.data(), n, pixel);
    }
    if (depth && fb != ctx.framebuffers.end()) fb->second.depth.assign(n, ctx.clear_depth);
  });
}

std::optional<std::vector<uint8_t>> gl_read_pixels(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::optional<std::vector<uint8_t>> out;
  gl_with_context(id, [&](GlContext& ctx) {
    if (!readback_allowed(ctx, w, h)) {
      if (w <= 0 || h <= 0) out.emplace();
      return;
    }
    out.emplace(static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4);
    read_rows(read_source_of(ctx), x, y, w, h, out->data(), out->size());
  });
  return out;
}

uint64_t gl_read_pixels_into(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out, uint64_t size) {
  uint64_t written = 0;
  gl_with_context(id, [&](GlContext& ctx) {
    if (!readback_allowed(ctx, w, h)) return;
    written = std::min(size, static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4);
    read_rows(read_source_of(ctx), x, y, w, h, out, written);
  });
  return written;
}

}  // namespace js
