#version 100
precision mediump float;
vec4 color = vec4(1.0);
void main() { gl_FragColor = color; }
