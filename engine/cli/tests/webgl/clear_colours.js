// canvas 64 32
// Clear colours and their byte conversion, read back one pixel at a time.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
const px = new Uint8Array(4);
const colours = [[1, 0, 0, 1], [0, 1, 0, 1], [0.5, 0.25, 0.75, 1], [0.2, 0.4, 0.6, 1], [2, -1, 0.5, 3], [1, 0.5, 0, 1]];
for (const c of colours) {
  gl.clearColor(c[0], c[1], c[2], c[3]);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("clear " + c.join(" ") + " -> " + Array.from(px).join(" "));
}
console.log("error " + gl.getError());
