#version 450
#extension GL_GOOGLE_include_directive : require
// The homography kind's vertex stage: the whole target, which a projected layer may cover.
// `dims` is the layer's size and page position.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

layout(location = 0) in vec4 hi0;
layout(location = 1) in vec4 hi1;
layout(location = 2) in vec4 hi2;
layout(location = 3) in vec4 hf2;
layout(location = 4) in vec4 dims;
layout(location = 0) flat out vec4 v_hi0;
layout(location = 1) flat out vec4 v_hi1;
layout(location = 2) flat out vec4 v_hi2;
layout(location = 3) flat out vec4 v_hf2;
layout(location = 4) flat out vec4 v_dims;

void main() {
  gl_Position = quad_position(vec2(0.0), vp.dims.xy);
  v_hi0 = hi0;
  v_hi1 = hi1;
  v_hi2 = hi2;
  v_hf2 = hf2;
  v_dims = dims;
}
