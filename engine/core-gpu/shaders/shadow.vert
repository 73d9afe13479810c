#version 450
#extension GL_GOOGLE_include_directive : require
// The box-shadow kind's vertex stage: the rect grown by the blur and 2 px.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 s0;
layout(location = 4) in vec4 krect;
layout(location = 5) in vec4 kradius;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_color;
layout(location = 3) flat out vec4 v_s0;
layout(location = 4) flat out vec4 v_krect;
layout(location = 5) flat out vec4 v_kradius;

void main() {
  float grow = s0.x + 2.0;
  gl_Position = quad_position(rect.xy - grow, rect.xy + rect.zw + grow);
  v_rect = rect;
  v_radius = radius;
  v_color = color;
  v_s0 = s0;
  v_krect = krect;
  v_kradius = kradius;
}
