#version 100
precision mediump float;
uniform sampler2D u_image;
uniform vec2 u_texel;
varying vec2 v_uv;
void main() {
  vec4 sum = vec4(0.0);
  for (int i = -2; i <= 2; i++) {
    for (int j = -2; j <= 2; j++) {
      vec2 offset = vec2(float(i), float(j)) * u_texel;
      sum += texture2D(u_image, v_uv + offset);
    }
  }
  gl_FragColor = sum / 25.0;
}
