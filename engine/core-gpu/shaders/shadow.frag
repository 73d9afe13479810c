#version 450
#extension GL_GOOGLE_include_directive : require
// The outer box shadow of one uniform radius: a smoothstep falloff from the
// rounded rect's distance over ±blur, the knockout box left unshadowed, the
// colour's alpha applied once, as the CPU shadow kernel does.
#include "raster_common.glsl"

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 color;
layout(location = 3) flat in vec4 s0;
layout(location = 4) flat in vec4 krect;
layout(location = 5) flat in vec4 kradius;
layout(location = 0) out vec4 out_color;

void main() {
  vec2 p = gl_FragCoord.xy;
  float r = uniform_radius(rect, radius);
  float ex = cmax((rect.x + r) - p.x, (r - (rect.x + rect.z)) + p.x);
  float ey = cmax((rect.y + r) - p.y, (r - (rect.y + rect.w)) + p.y);
  float dx = cmax(ex, 0.0), dy = cmax(ey, 0.0);
  // Inside the box less its radius the distance is the nearer edge's.
  float d = (ex <= 0.0 && ey <= 0.0) ? cmax(ex, ey) - r : sqrt(dx * dx + dy * dy) - r;
  float s = cclamp(d / s0.x, -1.0, 1.0);
  float u = (s + 1.0) * 0.5;
  float a = 1.0 - (3.0 - (u + u)) * (u * u);
  if (s0.y > 0.5) {
    vec2 k = box_distance_parts(p, krect, kradius);
    float inside = cclamp((k.y - k.x) + 0.5, 0.0, 1.0);
    a = a * (1.0 - inside);
  }
  out_color = vec4(color.rgb, store_alpha(a, round(color.a * 255.0)));
}
