// Draws the composited page into a render target with one oversized
// triangle; each fragment copies its page pixel, and the area beyond the
// page is transparent black.
struct PageParams {
  width: u32,
  height: u32,
  pad0: u32,
  pad1: u32,
}

@group(0) @binding(0) var<storage, read> page: array<u32>;
@group(0) @binding(1) var<uniform> pg: PageParams;

@vertex
fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
  let x = f32(i32(((i << 1u) & 2u) * 2u) - 1);
  let y = f32(i32((i & 2u) * 2u) - 1);
  return vec4<f32>(x, y, 0.0, 1.0);
}

@fragment
fn fs(@builtin(position) frag: vec4<f32>) -> @location(0) vec4<f32> {
  let px = u32(frag.x);
  let py = u32(frag.y);
  if (px >= pg.width || py >= pg.height) {
    return vec4<f32>(0.0, 0.0, 0.0, 0.0);
  }
  let v = page[py * pg.width + px];
  return vec4<f32>(f32(v & 255u) / 255.0, f32((v >> 8u) & 255u) / 255.0,
                   f32((v >> 16u) & 255u) / 255.0, f32(v >> 24u) / 255.0);
}
