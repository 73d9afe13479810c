#version 450
#extension GL_GOOGLE_include_directive : require
// The filter kind's vertex stage: the layer's place on the page.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 op;
layout(location = 1) in vec4 place;  // (x, y, width, height) in whole page pixels
layout(location = 0) flat out vec4 v_op;
layout(location = 1) flat out vec4 v_place;

void main() {
  gl_Position = quad_position(place.xy, place.xy + place.zw);
  v_op = op;
  v_place = place;
}
