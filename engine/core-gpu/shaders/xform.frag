#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a 2D affine matrix: each pixel centre's pre-image,
// point-sampled.
#include "raster_common.glsl"

layout(set = 0, binding = 1) uniform utexture2D layer;

layout(location = 0) flat in vec4 inv;
layout(location = 1) flat in vec4 tr;
layout(location = 0) out vec4 out_color;

void main() {
  float u = gl_FragCoord.x - tr.x, v = gl_FragCoord.y - tr.y;
  float lx = inv.x * u + inv.y * v, ly = inv.z * u + inv.w * v;
  // Written so that NaN positions are off the layer too.
  if (!(lx >= 0.0 && lx < tr.z && ly >= 0.0 && ly < tr.w)) discard;
  uvec4 texel = texelFetch(layer, ivec2(floor(vec2(lx, ly))), 0);
  if (texel.a == 0u) discard;
  out_color = vec4(texel) / 255.0;
}
