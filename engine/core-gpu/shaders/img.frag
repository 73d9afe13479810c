#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Images: the nearest texel of the integer destination-to-source mapping,
// its alpha shaped by the rounded box when the image has radii.
#include "raster_common.glsl"

layout(set = 0, binding = 1) uniform utexture2D src;

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 dims;
layout(location = 3) flat in vec4 dst;
layout(location = 0) out vec4 out_color;

void main() {
  vec2 p = gl_FragCoord.xy;
  ivec2 pix = ivec2(floor(p));
  int dx = pix.x - int(dims.z), dy = pix.y - int(dims.w);
  int dw = int(dst.x), dh = int(dst.y);
  if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) discard;
  uint iw = uint(dims.x), ih = uint(dims.y);
  uint sx = min(uint(dx) * iw / uint(dw), iw - 1u);
  uint sy = min(uint(dy) * ih / uint(dh), ih - 1u);
  uvec4 texel = texelFetch(src, ivec2(sx, sy), 0);
  float a = float(texel.a);
  if (any(greaterThan(radius, vec4(0.0))) && texel.a != 0u) {
    vec2 centre = vec2((float(dx) + rect.x) + 0.5, (float(dy) + rect.y) + 0.5);
    float coverage = cclamp(0.5 - box_distance(centre, rect, radius), 0.0, 1.0);
    float v = cclamp(a * coverage, 0.0, 255.0);
    a = v > 0.0 ? floor(v) : 0.0;
  }
  if (a == 0.0) discard;
  out_color = vec4(vec3(texel.rgb) / 255.0, a / 255.0);
}
