#version 100
precision mediump float;
#define SQUARE(x) ((x) * (x))
void main() { gl_FragColor = vec4(SQUARE(0.5)); }
