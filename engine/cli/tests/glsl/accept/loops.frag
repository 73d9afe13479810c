#version 100
precision mediump float;
uniform vec2 u_resolution;
void main() {
  vec2 z = vec2(0.0);
  vec2 c = gl_FragCoord.xy / u_resolution * 3.0 - vec2(2.0, 1.5);
  float n = 0.0;
  for (int i = 0; i < 64; i++) {
    z = vec2(z.x * z.x - z.y * z.y, 2.0 * z.x * z.y) + c;
    if (dot(z, z) > 4.0) break;
    n += 1.0;
  }
  float weights[4];
  weights[0] = 0.1;
  weights[1] = 0.2;
  weights[2] = 0.3;
  weights[3] = 0.4;
  float t = n / 64.0;
  gl_FragColor = vec4(t * weights[1], t, fract(t * 4.0), 1.0);
}
