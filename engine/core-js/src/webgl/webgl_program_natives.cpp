// Natives of shaders, programs, vertex attributes and uniforms. Locations
// of uniforms are their names; the float lists of the vector and matrix
// methods are passed whole, whatever their length.
#include <string>

#include "js/gl.h"
#include "js/webgl.h"
#include "webgl/webgl_arguments.h"
#include "webgl/webgl_natives.h"

namespace js {

namespace {

// Connects the script methods for shaders, programs, vertex attributes and uniforms to the GL
// layer. Each native takes the context id from its receiver, converts the arguments it needs and
// makes one GL call, whose result it wraps as a script value or drops. Shaders and programs travel
// as numbers, while a uniform is addressed by the string that getUniformLocation returned. No
// program is named when a uniform is set, so the GL layer gets only the context, the name and the
// values.
std::string webgl_string(const Value& v) { return v.to_string(); }

// uniformNf: the location, then N floats.
template <size_t N>
Completion webgl_uniform_floats(const Value& self, const Value* args, size_t argc) {
  // The receiver is resolved before any argument is converted, as in the other natives here.
  const uint32_t id = webgl_context_id(self);
  const std::string location = webgl_string(webgl_arg(args, argc, 0));
  std::vector<float> values(N);
  // Exactly N values are read, from argument 1 on: for N = 2 those are arguments 1 and 2. Extra
  // arguments are ignored.
  for (size_t k = 0; k < N; ++k) values[k] = webgl_f32(webgl_arg(args, argc, 1 + k));
  gl_set_uniform(id, location, std::move(values));
  return webgl_undefined();
}

}  // namespace

Completion webgl_create_shader(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  // An empty result from the GL layer becomes handle 0, so the script gets a number either way.
  return Completion::normal(Value::number(gl_create_shader(id, webgl_u32(webgl_arg(args, argc, 0))).value_or(0)));
}

Completion webgl_shader_source(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t shader = webgl_u32(webgl_arg(args, argc, 0));
  gl_shader_source(id, shader, webgl_string(webgl_arg(args, argc, 1)));
  return webgl_undefined();
}

// Only the shader handle is read; the answer is the compile result as a boolean.
Completion webgl_get_shader_parameter(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  return Completion::normal(Value::boolean(gl_shader_compiled(id, webgl_u32(webgl_arg(args, argc, 0)))));
}

Completion webgl_get_shader_info_log(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  return Completion::normal(Value::from_string(gl_shader_info_log(id, webgl_u32(webgl_arg(args, argc, 0)))));
}

// The counterpart for programs: only the handle is read, and the answer is the link result.
Completion webgl_get_program_parameter(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  return Completion::normal(Value::boolean(gl_program_linked(id, webgl_u32(webgl_arg(args, argc, 0)))));
}

Completion webgl_get_program_info_log(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  return Completion::normal(Value::from_string(gl_program_info_log(id, webgl_u32(webgl_arg(args, argc, 0)))));
}

// Unlike a uniform's location, an attribute's is a number, which scripts pass on as the index of
// vertexAttribPointer.
Completion webgl_get_attrib_location(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t program = webgl_u32(webgl_arg(args, argc, 0));
  const std::string name = webgl_string(webgl_arg(args, argc, 1));
  return Completion::normal(Value::number(gl_attrib_location(id, program, name)));
}

Completion webgl_vertex_attrib_pointer(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const uint32_t index = webgl_u32(webgl_arg(args, argc, 0));
  const int32_t size = webgl_i32(webgl_arg(args, argc, 1));
  const uint32_t type = webgl_u32(webgl_arg(args, argc, 2));
  // The length is checked first because args[3] is indexed directly; an omitted flag counts as
  // false.
  const bool normalized = argc >= 4 && args[3].to_boolean();
  // Stride and offset stay signed and are not range-checked here, so the GL call receives them as
  // converted.
  const int32_t stride = webgl_i32(webgl_arg(args, argc, 4)), offset = webgl_i32(webgl_arg(args, argc, 5));
  gl_vertex_attrib_pointer(id, index, size, type, normalized, stride, offset);
  return webgl_undefined();
}

Completion webgl_uniform1f(const Value& self, const Value* args, size_t argc) {
  return webgl_uniform_floats<1>(self, args, argc);
}
Completion webgl_uniform2f(const Value& self, const Value* args, size_t argc) {
  return webgl_uniform_floats<2>(self, args, argc);
}
Completion webgl_uniform3f(const Value& self, const Value* args, size_t argc) {
  return webgl_uniform_floats<3>(self, args, argc);
}
Completion webgl_uniform4f(const Value& self, const Value* args, size_t argc) {
  return webgl_uniform_floats<4>(self, args, argc);
}

// Goes through its own GL call with an integer, so the value is not rounded through a float as it
// would be by webgl_uniform_floats.
Completion webgl_uniform1i(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const std::string location = webgl_string(webgl_arg(args, argc, 0));
  gl_set_uniform_int(id, location, webgl_i32(webgl_arg(args, argc, 1)));
  return webgl_undefined();
}

// One native serves uniform1fv to uniform4fv, so it cannot tell which method was called; the
// list's length is the only clue to the vector size that goes on.
Completion webgl_uniform_fv(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const std::string location = webgl_string(webgl_arg(args, argc, 0));
  gl_set_uniform(id, location, webgl_float_list(webgl_arg(args, argc, 1)));
  return webgl_undefined();
}

// transpose (the second argument) is not read: the values go in as given.
Completion webgl_uniform_matrix_fv(const Value& self, const Value* args, size_t argc) {
  const uint32_t id = webgl_context_id(self);
  const std::string location = webgl_string(webgl_arg(args, argc, 0));
  // The values are argument 2 because argument 1 is the transpose flag. The matrix size is not
  // passed either, as the 2, 3 and 4 variants share this native.
  gl_set_uniform(id, location, webgl_float_list(webgl_arg(args, argc, 2)));
  return webgl_undefined();
}

}  // namespace js
