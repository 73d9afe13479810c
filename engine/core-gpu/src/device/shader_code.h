#pragma once
// The SPIR-V modules built from shaders/ and embedded at build time, each with
// the name of its entry point.
#include <cstdint>
#include <span>

namespace gpu {

struct ShaderCode {
  std::span<const uint32_t> words;
  const char* entry;
};

ShaderCode composite_shader();
ShaderCode blur_shader();
ShaderCode present_vertex_shader();
ShaderCode present_fragment_shader();
ShaderCode box_vertex_shader();
ShaderCode box_fragment_shader();
ShaderCode grad_vertex_shader();
ShaderCode grad_fragment_shader();
ShaderCode img_vertex_shader();
ShaderCode img_fragment_shader();
ShaderCode text_vertex_shader();
ShaderCode text_fragment_shader();
ShaderCode clip_vertex_shader();
ShaderCode clip_fragment_shader();
ShaderCode xform_vertex_shader();
ShaderCode xform_fragment_shader();
ShaderCode filter_vertex_shader();
ShaderCode filter_fragment_shader();
ShaderCode x3d_vertex_shader();
ShaderCode x3d_fragment_shader();
ShaderCode shadow_vertex_shader();
ShaderCode shadow_fragment_shader();
ShaderCode poly_vertex_shader();
ShaderCode poly_fragment_shader();

}  // namespace gpu
