#version 100
precision mediump float;
float shade(float x);
void main() { gl_FragColor = vec4(shade(0.5)); }
float shade(float x) { return x * x; }
