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

}  // namespace gpu
