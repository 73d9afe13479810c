#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through a uniformly rounded clip rect, as the CPU's clip draws it:
// the whole pixels from the rect's floored near edges to its ceiled far
// edges, the corner arcs' ramp when the radius is above half a pixel, and
// the layer alpha scaled by the coverage and truncated to a byte.
#define RASTER_LAYER_STAGE
#include "raster_common.glsl"

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 dims;
layout(location = 0) out vec4 out_color;

void main() {
  if (!(rect.z >= 1.0) || !(rect.w >= 1.0)) discard;
  ivec2 pix = ivec2(floor(gl_FragCoord.xy));
  float x0 = cmax(floor(rect.x), 0.0), x1 = cmin(ceil(rect.x + rect.z), dims.x);
  float y0 = cmax(floor(rect.y), 0.0), y1 = cmin(ceil(rect.y + rect.w), dims.y);
  vec2 p = vec2(pix);
  if (!(p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1)) discard;
  // The layer holds the rect's whole pixels from (x0, y0) on.
  uvec4 texel = layer_texel(pix - ivec2(x0, y0));
  if (texel.a == 0u) discard;
  float ru = uniform_radius(rect, radius);
  float k = 1.0;
  if (ru > 0.5) k = uniform_coverage((p + 0.5) - rect.xy, vec4(0.0, 0.0, rect.zw), ru);
  if (!(k > 0.0)) discard;
  float a = floor(cclamp(k * float(texel.a), 0.0, 255.0));
  if (a == 0.0) discard;
  out_color = vec4(vec3(texel.rgb) / 255.0, a / 255.0);
}
