#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a 3 × 3 homography: four samples per pixel mapped back by
// the inverse onto the page, those behind the viewer or off the layer (which
// starts at dims.zw and is dims.xy large) skipped, and the alpha-weighted
// mean of the rest in integers. Computed as the CPU's homography computes
// it, without fused operations, so both pick the same texels.
#define RASTER_LAYER_STAGE
#include "raster_common.glsl"

layout(location = 0) flat in vec4 hi0;
layout(location = 1) flat in vec4 hi1;
layout(location = 2) flat in vec4 hi2;
layout(location = 3) flat in vec4 hf2;
layout(location = 4) flat in vec4 dims;
layout(location = 0) out vec4 out_color;

void main() {
  vec2 px = floor(gl_FragCoord.xy);
  uint sa = 0u, sr = 0u, sg = 0u, sb = 0u;
  for (int sy = 0; sy < 2; ++sy) {
    for (int sx = 0; sx < 2; ++sx) {
      precise float x = px.x + (0.25 + 0.5 * float(sx)), y = px.y + (0.25 + 0.5 * float(sy));
      precise float z = (hi2.x * x + hi2.y * y) + hi2.z;
      // Each test written so that NaN skips the sample, as the CPU's do.
      if (!(abs(z) >= 1e-9)) continue;
      precise float u = ((hi0.x * x + hi0.y * y) + hi0.z) / z, v = ((hi1.x * x + hi1.y * y) + hi1.z) / z;
      precise float w = (hf2.x * u + hf2.y * v) + hf2.z;
      if (!(w > 0.0)) continue;
      precise float lx = u - dims.z, ly = v - dims.w;
      if (!(lx >= 0.0 && lx < dims.x && ly >= 0.0 && ly < dims.y)) continue;
      uvec4 t = layer_texel(ivec2(int(lx), int(ly)));
      if (t.a == 0u) continue;
      sa += t.a;
      sr += t.r * t.a;
      sg += t.g * t.a;
      sb += t.b * t.a;
    }
  }
  if (sa == 0u) discard;
  out_color = vec4(float(sr / sa), float(sg / sa), float(sb / sa), float(sa / 4u)) / 255.0;
}
