// Natives of buffers, textures and framebuffers: handles as plain numbers,
// buffer data from byte sources or sizes, texture images widened to RGBA.
// Sizes are checked before anything is copied or allocated.
#include <cmath>
#include <utility>

#include "js/builtins.h"
#include "js/gl.h"
#include "js/webgl.h"
#include "js/webgl_constants.h"
#include "webgl/webgl_arguments.h"
#include "webgl/webgl_natives.h"

namespace js {

namespace {

// One source byte, or `missing` past the end.
uint8_t texel_byte(const WebglByteSource* s, uint64_t i, uint8_t missing) {
  return s && i < s->size ? s->data[i] : missing;
}

// The RGBA bytes of a width x height upload in `format` (sides already
// within the texture limit, so the result is at most 64 MiB).
std::vector<uint8_t> widen_texels(uint32_t format, const WebglByteSource* s, uint64_t width, uint64_t height) {
  const uint64_t n = width * height;
  std::vector<uint8_t> out;
  if (format == kGlRgb) {
    out.resize(n * 4);
    for (uint64_t i = 0; i < n; ++i) {
      const bool whole = s && 3 * i + 2 < s->size;
      out[4 * i] = whole ? s->data[3 * i] : 0;
      out[4 * i + 1] = whole ? s->data[3 * i + 1] : 0;
      out[4 * i + 2] = whole ? s->data[3 * i + 2] : 0;
      out[4 * i + 3] = 255;
    }
  } else if (format == kGlLuminance || format == kGlLuminanceAlpha) {
    const bool with_alpha = format == kGlLuminanceAlpha;
    out.resize(n * 4);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t l = texel_byte(s, with_alpha ? 2 * i : i, 0);
      out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = l;
      out[4 * i + 3] = with_alpha ? texel_byte(s, 2 * i + 1, 255) : 255;
    }
  } else if (s) {
    out = s->copy();
  }
  return out;
}

// Uploads after the size checks that need no context borrow: sides over the
// limit and sources over the allocation bound are recorded, nothing copied.
void upload_texture(uint32_t id, uint32_t format, const WebglByteSource* source, uint64_t width, uint64_t height) {
  if (width > kGlMaxTextureSide || height > kGlMaxTextureSide) {
    gl_record_error_code(id, kGlInvalidValue);
    return;
  }
  if (source && source->size > kGlMaxAllocationBytes) {
    gl_record_error_code(id, kGlOutOfMemory);
    return;
  }
  gl_tex_image_2d(id, widen_texels(format, source, width, height), width, height);
}

}  // namespace

Completion webgl_buffer_data(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t target = webgl_u32(webgl_arg(args, argc, 0));
  const Value& data = webgl_arg(args, argc, 1);
  if (std::optional<WebglByteSource> source = webgl_byte_source(data)) {
    if (source->size > kGlMaxAllocationBytes) gl_record_error_code(id, kGlOutOfMemory);
    else gl_buffer_data(id, target, source->copy());
    return Completion::normal(Value());
  }
  // A size: a finite number above 0 gives that many zero bytes.
  const double size = data.to_number();
  if (size > 0 && std::isfinite(size)) gl_buffer_data_zeroed(id, target, number_to_size(size));
  else gl_buffer_data(id, target, {});
  return Completion::normal(Value());
}

// texImage2D(target, level, internalformat, width, height, border, format,
// type, pixels), or texImage2D(target, level, internalformat, format, type,
// source) with an element or an ImageData-like object.
Completion webgl_tex_image_2d(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  if (argc >= 9) {
    const uint64_t width = webgl_u64(args[3]), height = webgl_u64(args[4]);
    const uint32_t format = webgl_u32(args[6]);
    std::optional<WebglByteSource> pixels = webgl_byte_source(args[8]);
    upload_texture(id, format, pixels ? &*pixels : nullptr, width, height);
    return Completion::normal(Value());
  }
  const Value& source = webgl_arg(args, argc, 5);
  if (source.is_heap_kind(HeapKind::Dom) || source.is_heap_kind(HeapKind::CanvasCtx)) {
    // Only pictures the page may read are registered; any other element
    // uploads nothing.
    if (std::optional<WebglElementImage> image = webgl_element_image(source)) {
      WebglByteSource bytes{Rc<ByteBuffer>(), image->rgba.data(), image->rgba.size()};
      upload_texture(id, kGlRgba, &bytes, image->width, image->height);
    }
    return Completion::normal(Value());
  }
  const uint64_t width = webgl_u64(get_member(source, "width")), height = webgl_u64(get_member(source, "height"));
  std::optional<WebglByteSource> data = webgl_byte_source(get_member(source, "data"));
  upload_texture(id, kGlRgba, data ? &*data : nullptr, width, height);
  return Completion::normal(Value());
}

}  // namespace js
