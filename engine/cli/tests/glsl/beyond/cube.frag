#version 100
precision mediump float;
uniform samplerCube u_sky;
varying vec3 v_dir;
void main() { gl_FragColor = textureCube(u_sky, v_dir); }
