// canvas 40 30
// A viewport never limits a clear: the whole drawing buffer is cleared.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
console.log("size " + gl.drawingBufferWidth + "x" + gl.drawingBufferHeight);
gl.viewport(10, 10, 5, 5);
gl.clearColor(0, 0, 1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.viewport(-20, -20, 1000, 1000);
gl.clearColor(0, 0.5, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const px = new Uint8Array(4);
for (const [x, y] of [[0, 0], [39, 29], [12, 12], [39, 0]]) {
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("pixel " + x + "," + y + " " + Array.from(px).join(" "));
}
gl.viewport(0, 0, 40, 30);
console.log("error " + gl.getError());
