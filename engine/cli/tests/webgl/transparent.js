// canvas 24 12
// Alpha as stored: a half-transparent clear; the page composites it
// premultiplied over its white background.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
gl.clearColor(0.5, 0, 0, 0.5);
gl.clear(gl.COLOR_BUFFER_BIT);
const px = new Uint8Array(4);
gl.readPixels(3, 3, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
console.log("stored " + Array.from(px).join(" "));
console.log("attributes " + gl.getContextAttributes().alpha + " " + gl.getContextAttributes().premultipliedAlpha);
