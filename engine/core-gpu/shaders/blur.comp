#version 450
// Port of blur.wgsl: the same bindings, entry point ("blur", set on the
// SPIR-V at build time) and integer arithmetic.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) readonly buffer Source { uint src[]; };
layout(std430, set = 0, binding = 1) buffer Destination { uint dst[]; };
layout(std140, set = 0, binding = 2) uniform Params {
  uint width;
  uint height;
  int radius;
  uint vertical;
} p;

void blur() {
  uint x = gl_GlobalInvocationID.x;
  uint y = gl_GlobalInvocationID.y;
  if (x >= p.width || y >= p.height) {
    return;
  }
  int last;
  if (p.vertical == 1u) {
    last = int(p.height) - 1;
  } else {
    last = int(p.width) - 1;
  }
  uint sr = 0u;
  uint sg = 0u;
  uint sb = 0u;
  uint sa = 0u;
  for (int k = -p.radius; k <= p.radius; k = k + 1) {
    uint index;
    if (p.vertical == 1u) {
      index = uint(clamp(int(y) + k, 0, last)) * p.width + x;
    } else {
      index = y * p.width + uint(clamp(int(x) + k, 0, last));
    }
    uint s = src[index];
    uint a = s >> 24u;
    sr = sr + (s & 255u) * a;
    sg = sg + ((s >> 8u) & 255u) * a;
    sb = sb + ((s >> 16u) & 255u) * a;
    sa = sa + a;
  }
  uint here = src[y * p.width + x];
  uint out_a = sa / uint(2 * p.radius + 1);
  uint out_r = here & 255u;
  uint out_g = (here >> 8u) & 255u;
  uint out_b = (here >> 16u) & 255u;
  if (sa > 0u) {
    out_r = sr / sa;
    out_g = sg / sa;
    out_b = sb / sa;
  }
  dst[y * p.width + x] = out_r | (out_g << 8u) | (out_b << 16u) | (out_a << 24u);
}

void main() { blur(); }
