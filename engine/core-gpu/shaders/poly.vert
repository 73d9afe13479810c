#version 450
#extension GL_GOOGLE_include_directive : require
// The polygon kind's vertex stage: exactly the polygon's bounding box.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 pinfo;
layout(location = 1) in vec4 color;
layout(location = 2) in vec4 bbox;
layout(location = 0) flat out vec4 v_pinfo;
layout(location = 1) flat out vec4 v_color;

void main() {
  gl_Position = quad_position(bbox.xy, bbox.zw);
  v_pinfo = pinfo;
  v_color = color;
}
