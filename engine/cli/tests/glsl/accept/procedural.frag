#version 100
precision mediump float;
#define RINGS 10.0
const float PI = 3.1415927;
const vec3 WARM = vec3(1.0, 0.6, 0.2);
uniform float u_time;
varying vec2 v_uv;
void main() {
  vec2 p = v_uv * 2.0 - 1.0;
  float r = length(p);
  float w = sin(r * RINGS * PI - u_time);
  vec3 c = mix(vec3(0.1, 0.2, 0.5), WARM, w * 0.5 + 0.5);
  float v = clamp(1.0 - r, 0.0, 1.0);
  gl_FragColor = vec4(c * v, 1.0);
}
