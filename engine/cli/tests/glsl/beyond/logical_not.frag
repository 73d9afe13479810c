#version 100
precision mediump float;
uniform bool u_flag;
void main() { if (!u_flag) discard; gl_FragColor = vec4(1.0); }
