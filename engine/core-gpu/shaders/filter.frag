#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A layer through one colour filter (Filter Effects Module Level 1 §13:
// the grayscale, brightness, contrast, invert, saturate, sepia, hue-rotate
// and opacity matrices), in f32 on the straight-alpha texel; each channel is
// truncated to a byte as the CPU's filter stores it.
#define RASTER_LAYER_STAGE
#include "raster_common.glsl"

layout(location = 0) flat in vec4 op;
layout(location = 1) flat in vec4 place;
layout(location = 0) out vec4 out_color;

// trunc(min(max(v, 0), 255)), NaN giving 0.
float byte_of(float v) { return v > 0.0 ? floor(cmin(v, 255.0)) : 0.0; }

void main() {
  ivec2 at = ivec2(floor(gl_FragCoord.xy)) - ivec2(place.xy);
  if (at.x < 0 || at.y < 0 || at.x >= int(place.z) || at.y >= int(place.w)) discard;
  vec4 t = vec4(layer_texel(at));
  vec3 c = t.rgb;
  float a = t.a, p = op.y;
  uint code = uint(op.x);
  float l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  if (code == 0u) {
    c += (vec3(l) - c) * p;
  } else if (code == 1u) {
    c *= p;
  } else if (code == 2u) {
    c = (c - 128.0) * p + 128.0;
  } else if (code == 3u) {
    c += (255.0 - 2.0 * c) * p;
  } else if (code == 4u) {
    c = vec3(l) + (c - vec3(l)) * p;
  } else if (code == 5u) {
    vec3 n = vec3(0.393 * c.r + 0.769 * c.g + 0.189 * c.b, 0.349 * c.r + 0.686 * c.g + 0.168 * c.b,
                  0.272 * c.r + 0.534 * c.g + 0.131 * c.b);
    c += (n - c) * p;
  } else if (code == 6u) {
    float s = sin(radians(p)), k = cos(radians(p));
    c = vec3((0.213 + 0.787 * k - 0.213 * s) * c.r + (0.715 - 0.715 * k - 0.715 * s) * c.g +
                 (0.072 - 0.072 * k + 0.928 * s) * c.b,
             (0.213 - 0.213 * k + 0.143 * s) * c.r + (0.715 + 0.285 * k + 0.140 * s) * c.g +
                 (0.072 - 0.072 * k - 0.283 * s) * c.b,
             (0.213 - 0.213 * k - 0.787 * s) * c.r + (0.715 - 0.715 * k + 0.715 * s) * c.g +
                 (0.072 + 0.928 * k + 0.072 * s) * c.b);
  } else if (code == 7u) {
    a = byte_of(a * p);
  }
  c = vec3(byte_of(c.r), byte_of(c.g), byte_of(c.b));
  if (a <= 0.0) discard;
  out_color = vec4(c / 255.0, a / 255.0);
}
