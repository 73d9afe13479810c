#version 450
#extension GL_GOOGLE_include_directive : require
// Polygons by the even-odd rule over 4 × 4 samples per pixel, the coverage
// quantised as the CPU polygon kernel quantises it.
#include "raster_common.glsl"

struct Pt {
  vec4 xy;
};
layout(std430, set = 0, binding = 1) readonly buffer Points { Pt pts[]; };

layout(location = 0) flat in vec4 pinfo;
layout(location = 1) flat in vec4 color;
layout(location = 0) out vec4 out_color;

void main() {
  vec2 px = floor(gl_FragCoord.xy);
  uint first = uint(pinfo.x), n = uint(pinfo.y);
  uint hits = 0u;
  for (int sy = 0; sy < 4; ++sy) {
    float y = (float(sy) + 0.5) * 0.25 + px.y;
    for (int sx = 0; sx < 4; ++sx) {
      float x = px.x + (float(sx) * 2.0 + 1.0) * 0.125;
      bool odd = false;
      for (uint i = 0u, j = n - 1u; i < n; j = i++) {
        vec2 a = pts[first + i].xy.xy, b = pts[first + j].xy.xy;
        if ((a.y > y) != (b.y > y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) odd = !odd;
      }
      if (odd) ++hits;
    }
  }
  if (hits == 0u || n < 3u) discard;
  out_color = vec4(color.rgb, float((hits * 255u) >> 4u) / 255.0 * color.a);
}
