#version 450
#extension GL_GOOGLE_include_directive : require
// The gradient kind's vertex stage: the item's rect grown by 2 px on every
// side, and what is the same for every pixel of an item (a linear
// gradient's set-up, the end stops), worked out once per item.
#define RASTER_VERTEX_STAGE
#include "raster_common.glsl"

struct Stop {
  vec4 pos;
  vec4 col;
};
layout(std430, set = 0, binding = 1) readonly buffer Stops { Stop stops[]; };

layout(location = 0) in vec4 rect;
layout(location = 1) in vec4 radius;
layout(location = 2) in vec4 g0;
layout(location = 3) in vec4 g1;
layout(location = 0) flat out vec4 v_rect;
layout(location = 1) flat out vec4 v_radius;
layout(location = 2) flat out vec4 v_g0;
layout(location = 3) flat out vec4 v_g1;
// A linear gradient's direction and the range of its parameter over the
// rect's corners, the same for every pixel: (sin, cos, low end, range).
layout(location = 4) flat out vec4 v_line;
// The first and last stops' colours as bytes and their positions (first,
// last, 0, 0): a two-stop gradient needs nothing else.
layout(location = 5) flat out vec4 v_first;
layout(location = 6) flat out vec4 v_last;
layout(location = 7) flat out vec4 v_ends;

void main() {
  const float PAD = 2.0;
  gl_Position = quad_position(rect.xy - PAD, rect.xy + rect.zw + PAD);
  v_rect = rect;
  v_radius = radius;
  v_g0 = g0;
  v_g1 = g1;
  float rad = g0.y * 0.017453292;
  float s = sin(rad), c = cos(rad);
  float lo = 1.0 / 0.0, hi = -lo;
  for (int j = 0; j < 2; ++j) {
    float cy = j == 0 ? rect.y : rect.y + rect.w;
    for (int i = 0; i < 2; ++i) {
      float cx = i == 0 ? rect.x : rect.x + rect.z;
      float q = s * cx - c * cy;
      lo = cmin(lo, q);
      hi = cmax(hi, q);
    }
  }
  v_line = vec4(s, c, lo, cmax(hi - lo, 0.001));
  uint n = uint(g0.w);
  v_first = v_last = v_ends = vec4(0.0);
  if (n > 0u) {
    Stop a = stops[uint(g0.z)];
    Stop z = stops[uint(g0.z) + n - 1u];
    v_first = round(a.col * 255.0);
    v_last = round(z.col * 255.0);
    v_ends = vec4(a.pos.x, z.pos.x, 0.0, 0.0);
  }
}
