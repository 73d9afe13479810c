// Blends one layer over the page, pixel by pixel, in integer arithmetic only,
// so that the page holds exactly the bytes of the CPU compositor.
struct LayerParams {
  offset: u32,
  width: u32,
  height: u32,
  opacity_q: u32,
  dst_x: i32,
  dst_y: i32,
  pad0: u32,
  pad1: u32,
}

struct PageParams {
  width: u32,
  height: u32,
  pad0: u32,
  pad1: u32,
}

@group(0) @binding(0) var<storage, read> src: array<u32>;
@group(0) @binding(1) var<storage, read_write> page: array<u32>;
@group(0) @binding(2) var<uniform> layer: LayerParams;
@group(0) @binding(3) var<uniform> pg: PageParams;

fn mix_channel(s: u32, q: u32, d: u32, inv: u32) -> u32 {
  return (s * q + d * inv + 32768u) >> 16u;
}

@compute @workgroup_size(8, 8, 1)
fn blend(@builtin(global_invocation_id) gid: vec3<u32>) {
  if (gid.x >= layer.width || gid.y >= layer.height) {
    return;
  }
  let dx = i32(gid.x) + layer.dst_x;
  let dy = i32(gid.y) + layer.dst_y;
  if (dx < 0 || dy < 0 || dx >= i32(pg.width) || dy >= i32(pg.height)) {
    return;
  }
  let s = src[layer.offset + gid.y * layer.width + gid.x];
  let di = u32(dy) * pg.width + u32(dx);
  let d = page[di];
  let q = ((s >> 24u) * layer.opacity_q + 127u) / 255u;
  if (q == 0u) {
    return;
  }
  let inv = 65536u - q;
  let r = mix_channel(s & 255u, q, d & 255u, inv);
  let g = mix_channel((s >> 8u) & 255u, q, (d >> 8u) & 255u, inv);
  let b = mix_channel((s >> 16u) & 255u, q, (d >> 16u) & 255u, inv);
  let a = mix_channel(255u, q, d >> 24u, inv);
  page[di] = r | (g << 8u) | (b << 16u) | (a << 24u);
}
