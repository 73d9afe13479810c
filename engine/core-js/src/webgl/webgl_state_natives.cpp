// Natives of the fixed-function state, errors, the program binding and
// draws. Each converts its arguments first, then runs one GL operation.
#include "js/gl.h"
#include "js/webgl.h"
#include "webgl/webgl_arguments.h"
#include "webgl/webgl_natives.h"

namespace js {

// Converts script arguments for viewport, clearing, depth, error and draw calls and passes them to
// the GL layer under the receiver's context id. Nothing is cached here: state set by one call
// reaches a later draw only through the context that the id names. The setters and draws return
// undefined, so their failures are not visible in the return value, and scripts ask for errors
// through getError.
Completion webgl_viewport(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const int32_t x = webgl_i32(webgl_arg(args, argc, 0)), y = webgl_i32(webgl_arg(args, argc, 1));
  const int32_t w = webgl_i32(webgl_arg(args, argc, 2)), h = webgl_i32(webgl_arg(args, argc, 3));
  gl_viewport(id, x, y, w, h);
  return webgl_undefined();
}

// The four channels are narrowed to float and passed on without clamping here.
Completion webgl_clear_color(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const float r = webgl_f32(webgl_arg(args, argc, 0)), g = webgl_f32(webgl_arg(args, argc, 1));
  const float b = webgl_f32(webgl_arg(args, argc, 2)), a = webgl_f32(webgl_arg(args, argc, 3));
  gl_clear_color(id, r, g, b, a);
  return webgl_undefined();
}

Completion webgl_depth_mask(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  // Uses script truthiness, so 1 or a non-empty string enables depth writes as true does.
  gl_depth_mask(id, webgl_arg(args, argc, 0).to_boolean());
  return webgl_undefined();
}

Completion webgl_clear_depth(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  gl_clear_depth(id, webgl_f32(webgl_arg(args, argc, 0)));
  return webgl_undefined();
}

// Takes no arguments from the script; the code is returned as a plain number.
Completion webgl_get_error(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(gl_get_error(webgl_context_id(self))));
}

// Uniform locations are the uniforms' names.
Completion webgl_get_uniform_location(const Value&, const Value* args, size_t argc) {
  // The program in argument 0 is ignored and the name is not looked up, so a name that no shader
  // declares still gives a string, not null.
  return Completion::normal(Value::from_string(webgl_arg(args, argc, 1).to_string()));
}

Completion webgl_draw_arrays(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t mode = webgl_u32(webgl_arg(args, argc, 0));
  // Both stay signed and are passed on without a range check here.
  const int32_t first = webgl_i32(webgl_arg(args, argc, 1)), count = webgl_i32(webgl_arg(args, argc, 2));
  gl_draw_arrays(id, mode, first, count);
  return webgl_undefined();
}

Completion webgl_draw_elements(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t mode = webgl_u32(webgl_arg(args, argc, 0));
  const int32_t count = webgl_i32(webgl_arg(args, argc, 1));
  const uint32_t type = webgl_u32(webgl_arg(args, argc, 2));
  // The offset is forwarded next to the index type without being checked against that type's size
  // here.
  const int32_t offset = webgl_i32(webgl_arg(args, argc, 3));
  gl_draw_elements(id, mode, count, type, offset);
  return webgl_undefined();
}

}  // namespace js
