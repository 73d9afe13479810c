// Buffer, texture and framebuffer objects: per-kind id counters, bindings
// kept as plain ids, data stores and texture images within their bounds.
#include <algorithm>
#include <utility>

#include "js/gl.h"
#include "js/webgl_constants.h"

namespace js {

namespace {

// A new object of one kind under the kind's next id; none without a
// context or once the counter would wrap (ids are never reused, so the kind
// is spent).
template <class Table>
std::optional<uint32_t> create_object(uint32_t id, uint32_t GlContext::*next, Table GlContext::*table) {
  std::optional<uint32_t> made;
  gl_with_context(id, [&](GlContext& ctx) {
    uint32_t& counter = ctx.*next;
    if (counter == 0) return;
    // The last id is 4294967295; the increment then wraps the counter to 0, which the check above
    // takes as spent. Id 0 is thus never given out and can stand for "nothing bound".
    made = counter++;
    (ctx.*table).try_emplace(*made);
  });
  return made;
}

uint32_t bound_buffer_id(const GlContext& ctx, uint32_t target) {
  // Every target other than kGlElementArrayBuffer falls to the array buffer, the same choice
  // gl_bind_buffer makes.
  return target == kGlElementArrayBuffer ? ctx.element_array_buffer : ctx.array_buffer;
}

// Goes from the active unit to a texture id and from there to the texture. Null when the unit was
// never bound or its id names no texture, as after binding 0; callers then do nothing.
GlTexture* active_unit_texture(GlContext& ctx) {
  auto unit = ctx.texture_units.find(ctx.active_texture);
  if (unit == ctx.texture_units.end()) return nullptr;
  auto texture = ctx.textures.find(unit->second);
  return texture == ctx.textures.end() ? nullptr : &texture->second;
}

}  // namespace

std::optional<uint32_t> gl_create_buffer(uint32_t id) {
  return create_object(id, &GlContext::next_buffer_id, &GlContext::buffers);
}

// The id is stored without a lookup. If it names no buffer, the data calls find no entry and leave
// everything unchanged.
void gl_bind_buffer(uint32_t id, uint32_t target, uint32_t buffer) {
  gl_with_context(id, [&](GlContext& ctx) {
    (target == kGlElementArrayBuffer ? ctx.element_array_buffer : ctx.array_buffer) = buffer;
  });
}

void gl_buffer_data(uint32_t id, uint32_t target, std::vector<uint8_t> bytes) {
  gl_with_context(id, [&](GlContext& ctx) {
    // The size is checked before the binding, so an oversized upload records the error even with
    // no buffer bound, and the old contents stay.
    if (bytes.size() > kGlMaxAllocationBytes) {
      gl_note_error(ctx, kGlOutOfMemory);
      return;
    }
    auto it = ctx.buffers.find(bound_buffer_id(ctx, target));
    if (it != ctx.buffers.end()) it->second = std::move(bytes);
  });
}

void gl_buffer_data_zeroed(uint32_t id, uint32_t target, uint64_t size) {
  // Declared outside the callback so that the replaced store is freed after the context access has
  // ended.
  std::vector<uint8_t> old;
  gl_with_context(id, [&](GlContext& ctx) {
    if (size > kGlMaxAllocationBytes) {
      gl_note_error(ctx, kGlOutOfMemory);
      return;
    }
    auto it = ctx.buffers.find(bound_buffer_id(ctx, target));
    if (it == ctx.buffers.end()) return;
    old = std::exchange(it->second, std::vector<uint8_t>(size, 0));
  });
}

std::optional<uint32_t> gl_create_texture(uint32_t id) {
  return create_object(id, &GlContext::next_texture_id, &GlContext::textures);
}

void gl_active_texture(uint32_t id, uint32_t texture) {
  // Units are kept from 0: kGlTexture0 + 3 selects unit 3, and a value below kGlTexture0 selects
  // unit 0.
  gl_with_context(id, [&](GlContext& ctx) { ctx.active_texture = texture >= kGlTexture0 ? texture - kGlTexture0 : 0; });
}

void gl_bind_texture(uint32_t id, uint32_t target, uint32_t texture) {
  if (target != kGlTexture2d) return;
  // Binding 0 keeps an entry for the unit, but its id matches no texture, so active_unit_texture
  // returns null.
  gl_with_context(id, [&](GlContext& ctx) { ctx.texture_units.insert_or_assign(ctx.active_texture, texture); });
}

void gl_tex_parameter(uint32_t id, uint32_t pname, uint32_t param) {
  gl_with_context(id, [&](GlContext& ctx) {
    GlTexture* t = active_unit_texture(ctx);
    if (!t) return;
    switch (pname) {
      case kGlTextureMagFilter: t->mag_filter = param; break;
      case kGlTextureMinFilter: t->min_filter = param; break;
      case kGlTextureWrapS: t->wrap_s = param; break;
      case kGlTextureWrapT: t->wrap_t = param; break;
      default: break;
    }
  });
}

void gl_tex_image_2d(uint32_t id, std::vector<uint8_t> bytes, uint64_t width, uint64_t height) {
  gl_with_context(id, [&](GlContext& ctx) {
    // Bounding the sides first keeps the product below from overflowing.
    if (width > kGlMaxTextureSide || height > kGlMaxTextureSide) {
      gl_note_error(ctx, kGlInvalidValue);
      return;
    }
    if (bytes.size() > kGlMaxAllocationBytes) {
      gl_note_error(ctx, kGlOutOfMemory);
      return;
    }
    GlTexture* t = active_unit_texture(ctx);
    if (!t) return;
    t->width = width;
    t->height = height;
    // Both sides are at most 4096, so this is at most 64 MiB.
    const uint64_t want = width * height * 4;
    // Short input is padded with zeros: a 2 x 2 image needs 16 bytes, so 10 given bytes gain 6.
    // Longer input is kept whole, so the pixel store can exceed width x height x 4.
    if (bytes.size() < want) bytes.resize(want, 0);
    // The old image leaves in `bytes` and is freed with that parameter, not inside the callback.
    std::swap(t->pixels, bytes);
  });
}

std::optional<uint32_t> gl_create_framebuffer(uint32_t id) {
  return create_object(id, &GlContext::next_framebuffer_id, &GlContext::framebuffers);
}

void gl_bind_framebuffer(uint32_t id, uint32_t framebuffer) {
  gl_with_context(id, [&](GlContext& ctx) { ctx.framebuffer = framebuffer; });
}

void gl_framebuffer_texture_2d(uint32_t id, uint32_t texture) {
  gl_with_context(id, [&](GlContext& ctx) {
    // 0 means the drawing buffer, which has no attachment to set.
    if (ctx.framebuffer == 0) return;
    auto fb = ctx.framebuffers.find(ctx.framebuffer);
    if (fb == ctx.framebuffers.end()) return;
    // Depth needs one value per pixel of the attached texture: 64 x 32 gives 2048. An unknown
    // texture or one without an image yet gives 1, so the depth store is never empty here.
    uint64_t n = 1;
    if (auto t = ctx.textures.find(texture); t != ctx.textures.end())
      n = std::max<uint64_t>(t->second.width, 1) * std::max<uint64_t>(t->second.height, 1);
    fb->second.color_texture = texture;
    // Attaching resets depth to 1.0 throughout, even when the same texture is attached again. The
    // size is the texture's at this moment; a gl_clear of depth sizes it anew.
    fb->second.depth.assign(n, 1.0f);
  });
}

void gl_delete_framebuffer(uint32_t id, uint32_t framebuffer) {
  gl_with_context(id, [&](GlContext& ctx) {
    ctx.framebuffers.erase(framebuffer);
    // Deleting the bound framebuffer returns clears and readback to the drawing buffer. Its colour
    // texture is a separate object and stays in the table.
    if (ctx.framebuffer == framebuffer) ctx.framebuffer = 0;
  });
}

}  // namespace js
