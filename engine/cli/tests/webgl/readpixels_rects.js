// canvas 8 4
// Rectangles read back row by row from the bottom, partly outside the buffer.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
gl.clearColor(0.8, 0.6, 0.4, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
for (const [x, y, w, h] of [[0, 0, 2, 1], [6, 3, 2, 1], [7, 0, 1, 4], [0, 0, 8, 4]]) {
  const px = new Uint8Array(w * h * 4);
  gl.readPixels(x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
  let sum = 0;
  for (let i = 0; i < px.length; i++) sum += px[i];
  console.log("rect " + [x, y, w, h].join(",") + " first " + Array.from(px.subarray(0, 4)).join(" ") +
              " last " + Array.from(px.subarray(px.length - 4)).join(" ") + " sum " + sum);
}
// Past the edges: pixels outside the buffer read as 0.
const edge = new Uint8Array(4 * 4 * 3);
gl.readPixels(6, 2, 4, 3, gl.RGBA, gl.UNSIGNED_BYTE, edge);
for (let row = 0; row < 3; row++) {
  const cells = [];
  for (let col = 0; col < 4; col++) cells.push(edge[(row * 4 + col) * 4]);
  console.log("edge row " + row + " " + cells.join(" "));
}
const below = new Uint8Array(8);
gl.readPixels(-1, -1, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, below);
console.log("below " + Array.from(below).join(" "));
// A destination larger than the rectangle keeps its other bytes.
const big = new Uint8Array(12).fill(7);
gl.readPixels(1, 1, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, big);
console.log("larger " + Array.from(big).join(" "));
console.log("error " + gl.getError());
