#version 450
#extension GL_GOOGLE_include_directive : require
// The box kind's vertex stage: the item's rect grown by 2 px on every side,
// and rings and borders by their width too.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 params;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_color;
layout(location = 3) flat out vec4 v_params;

void main() {
  // A border's bands are as wide as the border, which may pass the rect.
  float grow = 2.0 + (params.x > 0.5 ? cmax(params.y, 0.0) : 0.0);
  gl_Position = quad_position(rect.xy - grow, rect.xy + rect.zw + grow);
  v_rect = rect;
  v_radius = radius;
  v_color = color;
  v_params = params;
}
