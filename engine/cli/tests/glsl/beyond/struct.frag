#version 100
precision mediump float;
struct Light { vec3 color; float power; };
uniform Light u_light;
void main() { gl_FragColor = vec4(u_light.color * u_light.power, 1.0); }
