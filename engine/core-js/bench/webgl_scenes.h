#pragma once
// The draw benchmarks' two scenes, shared by this renderer's benchmark and
// the softpipe reference so both run the same shaders on the same geometry:
// a full-screen procedural fragment shader at 512 x 512, and a 256 x 256
// texture on a 1024 x 768 quad (bilinear, repeated twice each way).
#include <cstdint>
#include <vector>

namespace webgl_scenes {

inline constexpr int kProceduralSide = 512;
inline constexpr int kQuadWidth = 1024, kQuadHeight = 768;
inline constexpr int kTextureSide = 256;

// Two triangles over the whole viewport, as (x, y) pairs.
inline constexpr float kFullScreen[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};

inline constexpr const char* kVertexShader =
    "attribute vec2 a_pos;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";

inline constexpr const char* kProceduralFragment =
    "varying vec2 v_uv;\n"
    "uniform float u_time;\n"
    "void main() {\n"
    "  vec2 p = v_uv * 2.0 - 1.0;\n"
    "  float d = length(p);\n"
    "  float r = sin(d * 12.0 - u_time) * 0.5 + 0.5;\n"
    "  float g = cos(p.x * 6.0 + u_time) * cos(p.y * 6.0) * 0.5 + 0.5;\n"
    "  vec3 c = mix(vec3(r, g, 0.3), vec3(0.1, 0.2, 0.9), clamp(d - 0.5, 0.0, 1.0));\n"
    "  gl_FragColor = vec4(c, 1.0);\n"
    "}\n";

inline constexpr const char* kTexturedFragment =
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_tex;\n"
    "void main() { gl_FragColor = texture2D(u_tex, v_uv * 2.0); }\n";

// A checker of 16-texel squares with a colour ramp, RGBA8, row 0 first.
inline std::vector<uint8_t> texture_pixels() {
  std::vector<uint8_t> px(size_t{kTextureSide} * kTextureSide * 4);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      uint8_t* p = px.data() + 4 * (size_t{static_cast<size_t>(y)} * kTextureSide + x);
      const bool on = ((x / 16) + (y / 16)) % 2 == 0;
      p[0] = static_cast<uint8_t>(on ? x : 255 - x);
      p[1] = static_cast<uint8_t>(on ? y : 40);
      p[2] = static_cast<uint8_t>(on ? 200 : 255 - y);
      p[3] = 255;
    }
  return px;
}

}  // namespace webgl_scenes
