#version 450
#extension GL_GOOGLE_include_directive : require
// The clip kind's vertex stage: the clip rect grown by 1 px for the edge ramp.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 dims;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_dims;

void main() {
  gl_Position = quad_position(rect.xy - 1.0, rect.xy + rect.zw + 1.0);
  v_rect = rect;
  v_radius = radius;
  v_dims = dims;
}
