#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a 2D affine matrix: each pixel centre's pre-image on the
// page, point-sampled in the layer that starts at `origin`. Computed as the
// CPU's transform computes it, without fused operations, so both pick the
// same texels.
#define RASTER_LAYER_STAGE
#include "raster_common.glsl"

layout(location = 0) flat in vec4 inv;
layout(location = 1) flat in vec4 tr;
layout(location = 3) flat in vec4 origin;
layout(location = 0) out vec4 out_color;

void main() {
  precise float u = gl_FragCoord.x - tr.x, v = gl_FragCoord.y - tr.y;
  precise float lx = (u * inv.x + v * inv.y) - origin.x, ly = (u * inv.z + v * inv.w) - origin.y;
  // Written so that NaN positions are off the layer too.
  if (!(lx >= 0.0 && lx < tr.z && ly >= 0.0 && ly < tr.w)) discard;
  uvec4 texel = layer_texel(ivec2(floor(vec2(lx, ly))));
  if (texel.a == 0u) discard;
  out_color = vec4(texel) / 255.0;
}
