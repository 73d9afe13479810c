#version 450
#extension GL_GOOGLE_include_directive : require
// The gradient kind's vertex stage: the item's rect grown by 2 px on every side.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 g0;
layout(location = 3) in vec4 g1;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_g0;
layout(location = 3) flat out vec4 v_g1;

void main() {
  const float PAD = 2.0;
  gl_Position = quad_position(rect.xy - PAD, rect.xy + rect.zw + PAD);
  v_rect = rect;
  v_radius = radius;
  v_g0 = g0;
  v_g1 = g1;
}
