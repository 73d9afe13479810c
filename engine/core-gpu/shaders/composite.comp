#version 450
// Port of composite.wgsl: the same bindings, entry point ("blend", set on the
// SPIR-V at build time) and integer arithmetic.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) readonly buffer LayerPixels { uint src[]; };
layout(std430, set = 0, binding = 1) buffer PagePixels { uint page[]; };
layout(std140, set = 0, binding = 2) uniform LayerParams {
  uint offset;
  uint width;
  uint height;
  uint opacity_q;
  int dst_x;
  int dst_y;
  uint pad0;
  uint pad1;
} layer;
layout(std140, set = 0, binding = 3) uniform PageParams {
  uint width;
  uint height;
  uint pad0;
  uint pad1;
} pg;

uint mix_channel(uint s, uint q, uint d, uint inv) {
  return (s * q + d * inv + 32768u) >> 16u;
}

void blend() {
  uvec3 gid = gl_GlobalInvocationID;
  if (gid.x >= layer.width || gid.y >= layer.height) {
    return;
  }
  int dx = int(gid.x) + layer.dst_x;
  int dy = int(gid.y) + layer.dst_y;
  if (dx < 0 || dy < 0 || dx >= int(pg.width) || dy >= int(pg.height)) {
    return;
  }
  uint s = src[layer.offset + gid.y * layer.width + gid.x];
  uint di = uint(dy) * pg.width + uint(dx);
  uint d = page[di];
  uint q = ((s >> 24u) * layer.opacity_q + 127u) / 255u;
  if (q == 0u) {
    return;
  }
  uint inv = 65536u - q;
  uint r = mix_channel(s & 255u, q, d & 255u, inv);
  uint g = mix_channel((s >> 8u) & 255u, q, (d >> 8u) & 255u, inv);
  uint b = mix_channel((s >> 16u) & 255u, q, (d >> 16u) & 255u, inv);
  uint a = mix_channel(255u, q, d >> 24u, inv);
  page[di] = r | (g << 8u) | (b << 16u) | (a << 24u);
}

void main() { blend(); }
