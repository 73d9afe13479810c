#pragma once
// The natives of the WebGL context object, one per method (some shared by
// several methods), for the object's method table; those that only convert
// u32 arguments are the templates of webgl/webgl_arguments.h.
#include <cstddef>

#include "js/value.h"

namespace js {

#define OMBRIX_WEBGL_NATIVE(name) Completion name(const Value& self, const Value* args, size_t argc)

// Fixed-function state and errors.
OMBRIX_WEBGL_NATIVE(webgl_viewport);
OMBRIX_WEBGL_NATIVE(webgl_clear_color);
OMBRIX_WEBGL_NATIVE(webgl_depth_mask);
OMBRIX_WEBGL_NATIVE(webgl_clear_depth);
OMBRIX_WEBGL_NATIVE(webgl_get_error);

// Shaders, programs, attributes, uniforms and draws.
OMBRIX_WEBGL_NATIVE(webgl_create_shader);
OMBRIX_WEBGL_NATIVE(webgl_shader_source);
OMBRIX_WEBGL_NATIVE(webgl_get_shader_parameter);
OMBRIX_WEBGL_NATIVE(webgl_get_shader_info_log);
OMBRIX_WEBGL_NATIVE(webgl_get_program_parameter);
OMBRIX_WEBGL_NATIVE(webgl_get_program_info_log);
OMBRIX_WEBGL_NATIVE(webgl_get_attrib_location);
OMBRIX_WEBGL_NATIVE(webgl_get_uniform_location);
OMBRIX_WEBGL_NATIVE(webgl_vertex_attrib_pointer);
OMBRIX_WEBGL_NATIVE(webgl_uniform1f);
OMBRIX_WEBGL_NATIVE(webgl_uniform2f);
OMBRIX_WEBGL_NATIVE(webgl_uniform3f);
OMBRIX_WEBGL_NATIVE(webgl_uniform4f);
OMBRIX_WEBGL_NATIVE(webgl_uniform1i);
OMBRIX_WEBGL_NATIVE(webgl_uniform_fv);
OMBRIX_WEBGL_NATIVE(webgl_uniform_matrix_fv);
OMBRIX_WEBGL_NATIVE(webgl_draw_arrays);
OMBRIX_WEBGL_NATIVE(webgl_draw_elements);

// Buffers, textures and framebuffers.
OMBRIX_WEBGL_NATIVE(webgl_buffer_data);
OMBRIX_WEBGL_NATIVE(webgl_tex_image_2d);

// Identity, capabilities, readback and the methods that need no context.
OMBRIX_WEBGL_NATIVE(webgl_read_pixels);
OMBRIX_WEBGL_NATIVE(webgl_get_parameter);
OMBRIX_WEBGL_NATIVE(webgl_get_context_attributes);
OMBRIX_WEBGL_NATIVE(webgl_answer_null);
OMBRIX_WEBGL_NATIVE(webgl_answer_empty_array);
OMBRIX_WEBGL_NATIVE(webgl_answer_one);
OMBRIX_WEBGL_NATIVE(webgl_answer_false);
OMBRIX_WEBGL_NATIVE(webgl_check_framebuffer_status);

#undef OMBRIX_WEBGL_NATIVE

}  // namespace js
