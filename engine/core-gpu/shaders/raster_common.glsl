// Shared by the raster family: the target-size uniform, the six-corner quad,
// and the coverage arithmetic of the CPU kernels, each expression grouped as
// the CPU groups it so that both give the same pixels.
layout(std140, set = 0, binding = 0) uniform VP { vec4 dims; } vp;

const vec2 QUAD[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(0, 1), vec2(1, 0), vec2(1, 1));

#ifdef RASTER_VERTEX_STAGE
// Page pixels to clip space: page (0, 0) is the target's top-left corner.
// Corners beyond ±1e7 px are cut there: no target reaches that far, and the
// fragments read the item's own record, so the pixels are the same.
vec4 quad_position(vec2 lo, vec2 hi) {
  vec2 q = QUAD[gl_VertexIndex % 6];
  vec2 world = clamp(mix(lo, hi, bvec2(q)), vec2(-1.0e7), vec2(1.0e7));
  return vec4(world.x / vp.dims.x * 2.0 - 1.0, world.y / vp.dims.y * 2.0 - 1.0, 0.0, 1.0);
}
#endif

// C++'s std::min, std::max and their clamp, NaN included: each gives its
// first argument unless the comparison holds, as the CPU kernels' do.
float cmin(float a, float b) { return b < a ? b : a; }
float cmax(float a, float b) { return a < b ? b : a; }
float cclamp(float v, float lo, float hi) { return cmin(cmax(v, lo), hi); }
vec4 cmax(vec4 a, vec4 b) { return vec4(cmax(a.x, b.x), cmax(a.y, b.y), cmax(a.z, b.z), cmax(a.w, b.w)); }

// Truncation toward zero of a value that only matters within the target's
// range; NaN gives 0.
int trunc_to_int(float v) { return isnan(v) ? 0 : int(cclamp(v, -1.0, 1.0e9)); }

// The columns [c0, c1) and rows [r0, r1) a kernel walks for rect r: near
// edges truncate, far edges round up (ceil_far) or truncate.
bool in_span(vec4 r, ivec2 pix, bool ceil_far) {
  float x1 = cmin(r.x + r.z, vp.dims.x), y1 = cmin(r.y + r.w, vp.dims.y);
  if (ceil_far) {
    x1 = ceil(x1);
    y1 = ceil(y1);
  }
  return pix.x >= trunc_to_int(cmax(r.x, 0.0)) && pix.x < trunc_to_int(x1) && pix.y >= trunc_to_int(cmax(r.y, 0.0)) &&
         pix.y < trunc_to_int(y1);
}

// Corner radii reduced to fit the box, as CSS Backgrounds §5.5 scales them;
// the radii are circular (the horizontal components).
vec4 fit_radii(float w, float h, vec4 r) {
  r = cmax(r, vec4(0.0));
  const float inf = 1.0 / 0.0;
  float a = r.x + r.y > 0.0 ? w / (r.x + r.y) : inf;
  float b = r.w + r.z > 0.0 ? w / (r.w + r.z) : inf;
  float c = r.x + r.w > 0.0 ? h / (r.x + r.w) : inf;
  float d = r.y + r.z > 0.0 ? h / (r.y + r.z) : inf;
  float f = cmin(cmin(a, b), cmin(c, d));
  if (!isinf(f) && f < 1.0) r = r * cmax(f, 0.0);
  return r;
}

float corner_coverage(float px, float py, float cx, float cy, float rh) {
  if (rh <= 0.0) return 1.0;
  float qx = (px - cx) / rh, qy = (py - cy) / rh;
  float l = sqrt(qx * qx + qy * qy);
  if (l < 1e-6) return 1.0;
  float gx = (px - cx) / (rh * rh), gy = (py - cy) / (rh * rh);
  float g = sqrt(gx * gx + gy * gy) / l;
  if (g < 1e-9) return l < 1.0 ? 1.0 : 0.0;
  return cclamp(0.5 - (l - 1.0) / g, 0.0, 1.0);
}

// Coverage of a pixel centre by a box with per-corner (fitted) radii:
// the corner arcs' ramps, 1 elsewhere.
float general_coverage(vec2 p, vec4 b, vec4 c) {
  float x = b.x, y = b.y, w = b.z, h = b.w;
  if (p.y < y + c.x && p.x < x + c.x) return corner_coverage(p.x, p.y, x + c.x, y + c.x, c.x);
  if (p.y < y + c.y && p.x > (x + w) - c.y) return corner_coverage(p.x, p.y, (x + w) - c.y, y + c.y, c.y);
  if (p.y > (y + h) - c.z && p.x > (x + w) - c.z) return corner_coverage(p.x, p.y, (x + w) - c.z, (y + h) - c.z, c.z);
  if (p.y > (y + h) - c.w && p.x < x + c.w) return corner_coverage(p.x, p.y, x + c.w, (y + h) - c.w, c.w);
  return 1.0;
}

float uniform_radius(vec4 rect, vec4 radius) { return cmax(cmin(cmin(radius.x, rect.z * 0.5), rect.w * 0.5), 0.0); }

bool radii_uniform(vec4 radius) { return radius.x == radius.y && radius.x == radius.z && radius.x == radius.w; }

// Coverage of a uniform rounded box: 1 in the cross between the corner
// squares, the arc's ramp in the corners.
float uniform_coverage(vec2 p, vec4 b, float r) {
  float x = b.x, y = b.y, w = b.z, h = b.w;
  if ((x + r <= p.x && p.x <= (x + w) - r) || (y + r <= p.y && p.y <= (y + h) - r)) return 1.0;
  float cx = p.x < x + r ? x + r : (x + w) - r;
  float cy = p.y < y + r ? y + r : (y + h) - r;
  float dx = p.x - cx, dy = p.y - cy;
  return cclamp((r + 0.5) - sqrt(dx * dx + dy * dy), 0.0, 1.0);
}

// The coverage of a rounded box as the CPU's box takes it: the uniform
// form when all radii agree, else the general one over fitted radii.
float box_coverage(vec2 p, vec4 rect, vec4 radius) {
  if (radii_uniform(radius)) return uniform_coverage(p, rect, uniform_radius(rect, radius));
  return general_coverage(p, rect, fit_radii(rect.z, rect.w, radius));
}

// The parts (e, r) of the CPU's rounded-box signed distance e − r (fitted
// radii): r is the radius of the quadrant's corner.
vec2 box_distance_parts(vec2 p, vec4 b, vec4 radius) {
  vec4 c = fit_radii(b.z, b.w, radius);
  float ox = p.x - (b.x + b.z * 0.5), oy = p.y - (b.y + b.w * 0.5);
  bool left = ox < 0.0, bottom = oy >= 0.0;
  float r = bottom ? (left ? c.w : c.z) : (left ? c.x : c.y);
  float qx = r + (abs(ox) - b.z * 0.5);
  float qy = r + (abs(oy) - b.w * 0.5);
  float mx = cmax(qx, 0.0), my = cmax(qy, 0.0);
  return vec2(cmin(cmax(qx, qy), 0.0) + sqrt(mx * mx + my * my), r);
}

float box_distance(vec2 p, vec4 b, vec4 radius) {
  vec2 parts = box_distance_parts(p, b, radius);
  return parts.x - parts.y;
}

// The source alpha of the CPU store for a coverage and a colour alpha byte:
// trunc(coverage × 255) × alpha / 255, in integers; 0 below one step.
float store_alpha(float coverage, float alpha_byte) {
  float cov = coverage * 255.0;
  uint c = cov > 0.0 ? uint(cmin(cov, 255.0)) : 0u;
  uint p = c * uint(alpha_byte);
  return p < 255u ? 0.0 : float(p / 255u) / 255.0;
}

#ifdef RASTER_LAYER_STAGE
// A texel of a layer target, which holds premultiplied colour, back in
// straight alpha with the integer rounding of the CPU's unpremultiply:
// (255 × c + a / 2) / a, capped at 255, for 0 < a < 255.
layout(set = 0, binding = 1) uniform texture2D layer;

uvec4 layer_texel(ivec2 at) {
  uvec4 t = uvec4(texelFetch(layer, at, 0) * 255.0 + 0.5);
  if (t.a == 0u || t.a == 255u) return t;
  return uvec4(min(uvec3(255u), (255u * t.rgb + t.a / 2u) / t.a), t.a);
}
#endif
