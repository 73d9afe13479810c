#version 450
// Port of the fragment entry "fs" of present.wgsl (entry name set on the
// SPIR-V at build time): each fragment copies its page pixel.
layout(std430, set = 0, binding = 0) readonly buffer PagePixels { uint page[]; };
layout(std140, set = 0, binding = 1) uniform PageParams {
  uint width;
  uint height;
  uint pad0;
  uint pad1;
} pg;

layout(location = 0) out vec4 color;

void fs() {
  uint px = uint(gl_FragCoord.x);
  uint py = uint(gl_FragCoord.y);
  if (px >= pg.width || py >= pg.height) {
    color = vec4(0.0, 0.0, 0.0, 0.0);
    return;
  }
  uint v = page[py * pg.width + px];
  color = vec4(float(v & 255u) / 255.0, float((v >> 8u) & 255u) / 255.0,
               float((v >> 16u) & 255u) / 255.0, float(v >> 24u) / 255.0);
}

void main() { fs(); }
