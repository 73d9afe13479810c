#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a 3 × 3 homography: four samples per pixel mapped back by
// the inverse, those behind the viewer or off the layer skipped, and the
// alpha-weighted mean of the rest in integers.
#include "raster_common.glsl"

layout(set = 0, binding = 1) uniform utexture2D layer;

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
      vec3 q = vec3(px.x + 0.25 + 0.5 * float(sx), px.y + 0.25 + 0.5 * float(sy), 1.0);
      float z = dot(hi2.xyz, q);
      // Each test written so that NaN skips the sample, as the CPU's do.
      if (!(abs(z) >= 1e-9)) continue;
      float lx = dot(hi0.xyz, q) / z, ly = dot(hi1.xyz, q) / z;
      if (!(dot(hf2.xyz, vec3(lx, ly, 1.0)) > 0.0)) continue;
      if (!(lx >= 0.0 && lx < dims.x && ly >= 0.0 && ly < dims.y)) continue;
      uvec4 t = texelFetch(layer, ivec2(int(lx), int(ly)), 0);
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
