#version 450
#extension GL_GOOGLE_include_directive : require
// The box kind's fragment stage: solid and rounded rects, rings and
// borders, with the coverage and the store arithmetic of the CPU kernels.
#include "raster_common.glsl"

layout(location = 0) flat in vec4 rect;
layout(location = 1) flat in vec4 radius;
layout(location = 2) flat in vec4 color;
layout(location = 3) flat in vec4 params;
layout(location = 0) out vec4 out_color;

// Whole-pixel fill of [x, x + w) × [y, y + h), edges truncated.
bool in_fill(vec4 r, ivec2 pix) { return in_span(r, pix, false); }

void main() {
  vec2 p = gl_FragCoord.xy;
  ivec2 pix = ivec2(floor(p));
  float alpha_byte = round(color.a * 255.0);
  float coverage = 0.0;
  float times = 1.0;  // how often the CPU blends the pixel
  if (params.x > 0.5 && radius == vec4(0.0)) {
    // A border: four whole-pixel bands, the corner squares blended twice.
    float bw = params.y;
    float n = float(in_fill(vec4(rect.x, rect.y, rect.z, bw), pix)) +
              float(in_fill(vec4(rect.x, (rect.y + rect.w) - bw, rect.z, bw), pix)) +
              float(in_fill(vec4(rect.x, rect.y, bw, rect.w), pix)) +
              float(in_fill(vec4((rect.x + rect.z) - bw, rect.y, bw, rect.w), pix));
    coverage = n > 0.0 ? 1.0 : 0.0;
    times = cmax(n, 1.0);
  } else if (params.x > 0.5) {
    // A ring: the outer box less the inner one, both with fitted radii.
    float t = cmax(params.y, 0.0);
    if (t > 0.0 && in_span(rect, pix, true)) {
      float g = general_coverage(p, rect, fit_radii(rect.z, rect.w, radius));
      if (g > 0.0) {
        float iw = cmax(rect.z - 2.0 * t, 0.0), ih = cmax(rect.w - 2.0 * t, 0.0);
        vec4 inner = vec4(rect.x + t, rect.y + t, iw, ih);
        float m = 0.0;
        if (iw > 0.0 && ih > 0.0 && p.x >= inner.x && p.x <= inner.x + inner.z && p.y >= inner.y &&
            p.y <= inner.y + inner.w)
          m = general_coverage(p, inner, fit_radii(iw, ih, cmax(radius - t, vec4(0.0))));
        coverage = cclamp(g - m, 0.0, 1.0);
      }
    }
  } else {
    bool uniform_radii = radii_uniform(radius);
    bool square_corners = uniform_radii ? uniform_radius(rect, radius) <= 0.5 : all(lessThanEqual(radius, vec4(0.0)));
    if (square_corners) {
      coverage = in_fill(rect, pix) ? 1.0 : 0.0;
    } else if (in_span(rect, pix, true)) {
      coverage = box_coverage(p, rect, radius);
    }
  }
  float a = store_alpha(coverage, alpha_byte);
  // Blending one source twice equals blending it once at 1 − (1 − a)².
  float keep = 1.0 - a;
  for (float i = 1.0; i < times; i += 1.0) keep = keep * (1.0 - a);
  a = 1.0 - keep;
  out_color = vec4(color.rgb, a);
}
