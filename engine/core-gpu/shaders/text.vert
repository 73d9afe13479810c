#version 450
#extension GL_GOOGLE_include_directive : require
// The glyph kind's vertex stage: exactly the glyph bitmap's pixels.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 atlas;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_color;
layout(location = 2) flat out vec4 v_atlas;

void main() {
  gl_Position = quad_position(rect.xy, rect.xy + rect.zw);
  v_rect = rect;
  v_color = color;
  v_atlas = atlas;
}
