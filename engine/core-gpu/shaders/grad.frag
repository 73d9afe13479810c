#version 450
#extension GL_GOOGLE_include_directive : require
// Linear, radial and conic gradients over a rounded rect: the parameter t
// and the stop lookup of the CPU kernels, channel values truncated as the
// CPU truncates them.
#include "raster_common.glsl"

struct Stop {
  vec4 pos;
  vec4 col;
};
layout(std430, set = 0, binding = 1) readonly buffer Stops { Stop stops[]; };

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 g0;
layout(location = 3) flat in vec4 g1;
layout(location = 4) flat in vec4 line;  // sin, cos, low end, range (the vertex stage's)
layout(location = 5) flat in vec4 first_col;  // the end stops' colours as bytes
layout(location = 6) flat in vec4 last_col;
layout(location = 7) flat in vec4 ends;  // the end stops' positions
layout(location = 0) out vec4 out_color;

float channel(float v) { return v > 0.0 ? floor(cmin(v, 255.0)) : 0.0; }

// The colour between two stops' byte colours at fraction f.
vec4 mix_stops(vec4 c0, vec4 c1, float f) {
  if (c0.a == 255.0 && c1.a == 255.0)
    return vec4(channel(c0.r + f * (c1.r - c0.r)), channel(c0.g + f * (c1.g - c0.g)),
                channel(c0.b + f * (c1.b - c0.b)), 255.0);
  float alpha = c0.a + f * (c1.a - c0.a);
  if (alpha <= 0.5) return vec4(0.0, 0.0, 0.0, channel(alpha));
  vec3 p0 = c0.rgb * c0.a / 255.0, p1 = c1.rgb * c1.a / 255.0;
  vec3 v = (p0 + f * (p1 - p0)) * 255.0 / alpha;
  return vec4(channel(v.r), channel(v.g), channel(v.b), channel(alpha));
}

float stop_fraction(float from, float to, float t) {
  float span = to - from;
  return abs(span) < 1e-6 ? 0.0 : (t - from) / span;
}

// The colour (bytes, straight alpha) of the stops at t. The ends come from
// the vertex stage; only the stops between them are read here.
vec4 color_at(uint first, uint n, float t) {
  if (t <= ends.x) return first_col;
  if (t >= ends.y) return last_col;
  if (n == 2u) return ends.x <= t && t <= ends.y ? mix_stops(first_col, last_col, stop_fraction(ends.x, ends.y, t))
                                                 : last_col;
  for (uint i = 1u; i < n; ++i) {
    Stop prev = stops[first + i - 1u];
    Stop cur = stops[first + i];
    if (!(prev.pos.x <= t && t <= cur.pos.x)) continue;
    return mix_stops(round(prev.col * 255.0), round(cur.col * 255.0), stop_fraction(prev.pos.x, cur.pos.x, t));
  }
  return last_col;
}

float linear_t(vec2 p) { return cclamp(((p.x * line.x) - (line.y * p.y) - line.z) / line.w, 0.0, 1.0); }

float radial_t(vec2 p) {
  float cx = rect.x + g1.x * rect.z, cy = g1.y * rect.w + rect.y;
  float rx = cmax(g1.z * rect.z, 0.001), ry = cmax(g1.w * rect.w, 0.001);
  float qx = (p.x - cx) / rx, qy = (p.y - cy) / ry;
  return cmin(sqrt(qx * qx + qy * qy), 1.0);
}

// C's fmod: the remainder with the dividend's sign.
float fmod_c(float x, float y) { return x - y * trunc(x / y); }

float conic_t(vec2 p) {
  float cx = rect.z * g1.x + rect.x, cy = rect.w * g1.y + rect.y;
  float dx = p.x - cx, dy = p.y - cy;
  float angle = atan(dx, -dy) * 57.29578 - g0.y;
  float t = fmod_c(fmod_c(angle, 360.0) + 360.0, 360.0) / 360.0;
  if (t >= 1.0) t = t - 1.0;
  return t;
}

void main() {
  vec2 p = gl_FragCoord.xy;
  ivec2 pix = ivec2(floor(p));
  uint n = uint(g0.w);
  if (n == 0u || !in_span(rect, pix, true)) discard;
  float coverage = box_coverage(p, rect, radius);
  float t = g0.x < 0.5 ? linear_t(p) : g0.x < 1.5 ? radial_t(p) : conic_t(p);
  vec4 c = color_at(uint(g0.z), n, t);
  out_color = vec4(c.rgb / 255.0, store_alpha(coverage, c.a));
}
