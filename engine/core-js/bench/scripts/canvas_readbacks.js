// 1,000 read-backs of a whole 512 x 512 canvas that shows a few shapes.
// `canvas` is a 512 x 512 canvas element.
const ctx = canvas.getContext('2d');
ctx.fillStyle = '#08f';
ctx.fillRect(0, 0, 512, 512);
ctx.fillStyle = 'rgba(255, 0, 0, 0.5)';
ctx.beginPath();
ctx.arc(256, 256, 200, 0, Math.PI * 2);
ctx.fill();
let sum = 0;
for (let i = 0; i < 1000; i++) sum += ctx.getImageData(0, 0, 512, 512).data[4 * (256 * 512 + 256)];
if (!(sum > 0)) throw new Error('bad read-back');
