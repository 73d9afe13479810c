#version 450
#extension GL_GOOGLE_include_directive : require
// The transform kind's vertex stage: the mapped layer's bounds grown by 1 px.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 inv;
layout(location = 1) in vec4 tr;
layout(location = 2) in vec4 bbox;
layout(location = 3) in vec4 origin;
layout(location = 0) flat out vec4 v_inv;
layout(location = 1) flat out vec4 v_tr;
layout(location = 3) flat out vec4 v_origin;

void main() {
  gl_Position = quad_position(bbox.xy - 1.0, bbox.zw + 1.0);
  v_inv = inv;
  v_tr = tr;
  v_origin = origin;
}
