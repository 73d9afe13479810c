#version 450
#extension GL_GOOGLE_include_directive : require
// The filter kind's vertex stage: the whole target.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 op;
layout(location = 1) in vec4 dims;
layout(location = 0) flat out vec4 v_op;

void main() {
  gl_Position = quad_position(vec2(0.0), dims.xy);
  v_op = op;
}
