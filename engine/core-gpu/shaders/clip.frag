#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a rounded clip rectangle, with the box kind's one-pixel ramp.
#include "raster_common.glsl"

layout(set = 0, binding = 1) uniform utexture2D layer;

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 dims;
layout(location = 0) out vec4 out_color;

void main() {
  ivec2 pix = ivec2(floor(gl_FragCoord.xy));
  if (pix.x < 0 || pix.y < 0 || pix.x >= int(dims.x) || pix.y >= int(dims.y)) discard;
  uvec4 texel = texelFetch(layer, pix, 0);
  float coverage = clamp(0.5 - box_distance(gl_FragCoord.xy, rect, radius), 0.0, 1.0);
  out_color = vec4(vec3(texel.rgb) / 255.0, float(texel.a) / 255.0 * coverage);
}
