// The pixel oracle of canvas_oracle.sh: replays one command script of the
// canvas command ({"width", "height", "commands": [[NAME, operand, ...]]})
// on an @napi-rs/canvas canvas and compares its pixels with the RGBA bytes
// ombrix wrote for it. Interior pixels (the reference's 3 x 3 neighbourhood
// of one colour) must agree within 2 per channel; edge pixels within 128.
// Prints "interior N/M edge N/M" and exits 1 on a mismatch.
//   node canvas_oracle.js SCRIPT.json OMBRIX.rgba
const fs = require('fs');
const { createCanvas } = require('@napi-rs/canvas');

const script = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const ours = fs.readFileSync(process.argv[3]);
const w = script.width, h = script.height;
const canvas = createCanvas(w, h);
const ctx = canvas.getContext('2d');
for (const [name, ...args] of script.commands) {
  if (name === 'fillStyle' || name === 'strokeStyle' || name === 'lineWidth' || name === 'globalAlpha' ||
      name === 'textAlign') ctx[name] = args[0];
  else if (name === 'font') ctx.font = args[1] + 'px ' + args[0];
  else ctx[name](...args);
}
const ref = ctx.getImageData(0, 0, w, h).data;
if (ours.length !== ref.length) {
  console.log('size differs: ' + ours.length + ' bytes against ' + ref.length);
  process.exit(1);
}
const same = (a, b) => ref[a] === ref[b] && ref[a + 1] === ref[b + 1] && ref[a + 2] === ref[b + 2] && ref[a + 3] === ref[b + 3];
let interior = 0, interiorOk = 0, edge = 0, edgeOk = 0;
for (let y = 0; y < h; y++) {
  for (let x = 0; x < w; x++) {
    const at = 4 * (y * w + x);
    let flat = true;
    for (let dy = -1; dy <= 1 && flat; dy++)
      for (let dx = -1; dx <= 1 && flat; dx++) {
        const nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && !same(at, 4 * (ny * w + nx))) flat = false;
      }
    let worst = 0;
    for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(ref[at + k] - ours[at + k]));
    if (flat) { interior++; if (worst <= 2) interiorOk++; } else { edge++; if (worst <= 128) edgeOk++; }
  }
}
console.log('interior ' + interiorOk + '/' + interior + ' edge ' + edgeOk + '/' + edge);
process.exit(interiorOk === interior && edgeOk === edge ? 0 : 1);
