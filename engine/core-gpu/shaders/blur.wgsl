// One box-blur pass: for every pixel the alpha-weighted mean colour and the
// plain mean alpha over a window of 2r + 1 pixels along one axis, the edge
// pixel repeated beyond the canvas. Every division is an integer division.
struct Params {
  width: u32,
  height: u32,
  radius: i32,
  vertical: u32,
}

@group(0) @binding(0) var<storage, read> src: array<u32>;
@group(0) @binding(1) var<storage, read_write> dst: array<u32>;
@group(0) @binding(2) var<uniform> p: Params;

@compute @workgroup_size(8, 8, 1)
fn blur(@builtin(global_invocation_id) gid: vec3<u32>) {
  let x = gid.x;
  let y = gid.y;
  if (x >= p.width || y >= p.height) {
    return;
  }
  var last: i32;
  if (p.vertical == 1u) {
    last = i32(p.height) - 1;
  } else {
    last = i32(p.width) - 1;
  }
  var sr = 0u;
  var sg = 0u;
  var sb = 0u;
  var sa = 0u;
  for (var k = -p.radius; k <= p.radius; k = k + 1) {
    var index: u32;
    if (p.vertical == 1u) {
      index = u32(clamp(i32(y) + k, 0, last)) * p.width + x;
    } else {
      index = y * p.width + u32(clamp(i32(x) + k, 0, last));
    }
    let s = src[index];
    let a = s >> 24u;
    sr = sr + (s & 255u) * a;
    sg = sg + ((s >> 8u) & 255u) * a;
    sb = sb + ((s >> 16u) & 255u) * a;
    sa = sa + a;
  }
  let here = src[y * p.width + x];
  let out_a = sa / u32(2 * p.radius + 1);
  var out_r = here & 255u;
  var out_g = (here >> 8u) & 255u;
  var out_b = (here >> 16u) & 255u;
  if (sa > 0u) {
    out_r = sr / sa;
    out_g = sg / sa;
    out_b = sb / sa;
  }
  dst[y * p.width + x] = out_r | (out_g << 8u) | (out_b << 16u) | (out_a << 24u);
}
