#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Glyphs, their bitmaps packed in one atlas: the coverage byte of the bitmap scales the run colour's alpha in
// integers, as the CPU's store does: trunc(coverage × alpha / 255), nothing
// below one step.
#include "raster_common.glsl"

layout(set = 0, binding = 1) uniform utexture2D glyph;

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 color;
layout(location = 2) flat in vec4 atlas;  // (x, y) of the bitmap in the atlas
layout(location = 0) out vec4 out_color;

void main() {
  ivec2 pix = ivec2(floor(gl_FragCoord.xy));
  int cx = pix.x - int(rect.x), cy = pix.y - int(rect.y);
  if (cx < 0 || cy < 0 || cx >= int(rect.z) || cy >= int(rect.w)) discard;
  uint c = texelFetch(glyph, ivec2(atlas.xy) + ivec2(cx, cy), 0).r;
  uint p = c * uint(color.a * 255.0 + 0.5);
  if (p < 255u) discard;
  out_color = vec4(color.rgb, float(p / 255u) / 255.0);
}
