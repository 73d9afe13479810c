#version 450
#extension GL_GOOGLE_include_directive : require
// The image kind's vertex stage: exactly the whole-pixel destination span.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 dims;
layout(location = 3) in vec4 dst;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_dims;
layout(location = 3) flat out vec4 v_dst;

void main() {
  gl_Position = quad_position(dims.zw, dims.zw + dst.xy);
  v_rect = rect;
  v_radius = radius;
  v_dims = dims;
  v_dst = dst;
}
