// Natives that report the context's identity and capabilities, readPixels,
// and the answers that need no context.
#include <algorithm>

#include "js/gl.h"
#include "js/webgl.h"
#include "js/webgl_constants.h"
#include "webgl/webgl_arguments.h"
#include "webgl/webgl_natives.h"

namespace js {

// Answers capability queries with fixed values and copies rendered pixels into a script's typed
// array. Only webgl_read_pixels uses its receiver; the other natives ignore it, so their answers
// are the same whatever state the context is in.
Completion webgl_read_pixels(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const int32_t x = webgl_i32(webgl_arg(args, argc, 0)), y = webgl_i32(webgl_arg(args, argc, 1));
  const int32_t w = webgl_i32(webgl_arg(args, argc, 2)), h = webgl_i32(webgl_arg(args, argc, 3));
  // format and type are not read: the answer is always RGBA, one byte a channel.
  TypedArrayBuffer dest = typed_array_view_buffer(webgl_arg(args, argc, 6));
  // A missing or unsuitable destination ends the call quietly with undefined; no GL error is
  // recorded here.
  if (!dest.buffer) return Completion::normal(Value());
  const uint64_t total = dest.buffer->size();
  // Besides rejecting an offset at or past the end, this keeps the subtraction below from
  // wrapping: 16 bytes with offset 4 leave 12.
  if (dest.byte_offset >= total) return Completion::normal(Value());
  // The view's length in elements bounds the count, whatever its element size.
  const uint64_t room = std::min(dest.length, total - dest.byte_offset);
  // The room is passed along because the rectangle's size comes from the script and is not
  // compared with the destination here.
  gl_read_pixels_into(id, x, y, w, h, dest.buffer->data() + dest.byte_offset, room);
  return Completion::normal(Value());
}

// The masked and unmasked names share their answers, so no extension is needed to read either.
Completion webgl_get_parameter(const Value&, const Value* args, size_t argc) {
  switch (webgl_u32(webgl_arg(args, argc, 0))) {
    case kGlVendor:
    case kGlUnmaskedVendorWebgl: return Completion::normal(Value::from_str("Ombrix"));
    case kGlRenderer:
    case kGlUnmaskedRendererWebgl: return Completion::normal(Value::from_str("Ombrix Software WebGL"));
    case kGlVersion: return Completion::normal(Value::from_str("WebGL 1.0 (Ombrix software renderer)"));
    case kGlShadingLanguageVersion: return Completion::normal(Value::from_str("WebGL GLSL ES 1.0 (Ombrix)"));
    case kGlMaxTextureSize: return Completion::normal(Value::number(static_cast<double>(kGlMaxTextureSide)));
    case kGlMaxVertexAttribs: return Completion::normal(Value::number(16));
    // Any other parameter yields the number 0, never null or an exception.
    default: return Completion::normal(Value::number(0));
  }
}

// The attributes a script passed to getContext play no part in this answer.
Completion webgl_get_context_attributes(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_plain_pairs({
      {"alpha", Value::boolean(true)},
      {"depth", Value::boolean(true)},
      {"stencil", Value::boolean(false)},
      {"antialias", Value::boolean(false)},
      {"premultipliedAlpha", Value::boolean(true)},
      {"preserveDrawingBuffer", Value::boolean(false)},
  }));
}

// Serves getExtension: whatever the name, the extension is reported as unavailable, in keeping
// with the empty list below.
Completion webgl_answer_null(const Value&, const Value*, size_t) { return Completion::normal(Value::null()); }
Completion webgl_answer_empty_array(const Value&, const Value*, size_t) {
  return Completion::normal(Value::new_array({}));
}
Completion webgl_answer_false(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }
// Serves createRenderbuffer, so every call returns the same handle, 1; the renderbuffer methods in
// the table do nothing with it.
Completion webgl_answer_one(const Value&, const Value*, size_t) { return Completion::normal(Value::number(1)); }
// Reports a complete framebuffer without looking at its attachments.
Completion webgl_check_framebuffer_status(const Value&, const Value*, size_t) {
  return Completion::normal(Value::number(kGlFramebufferComplete));
}

}  // namespace js
