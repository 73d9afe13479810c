// 100,000 small fillRects in four colours on a 512 x 512 canvas, then one
// read-back of the whole canvas. `canvas` is a 512 x 512 canvas element.
const ctx = canvas.getContext('2d');
const colours = ['#f00', '#0f0', '#00f', '#ff0'];
for (let i = 0; i < 100000; i++) {
  if ((i & 1023) === 0) ctx.fillStyle = colours[(i >> 10) & 3];
  ctx.fillRect((i * 7) % 500, (i * 13) % 500, 12, 12);
}
const data = ctx.getImageData(0, 0, 512, 512).data;
if (data.length !== 512 * 512 * 4) throw new Error('bad read-back');
