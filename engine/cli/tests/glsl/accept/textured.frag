#version 100
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D u_texture;
uniform vec4 u_tint;
varying vec2 v_uv;
void main() {
  vec4 texel = texture2D(u_texture, v_uv);
  if (texel.a < 0.1) discard;
  gl_FragColor = texel * u_tint;
}
