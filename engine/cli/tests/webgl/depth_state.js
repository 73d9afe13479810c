// canvas 20 20
// Depth and blend state with clears of both buffers; no errors along the way.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
gl.enable(gl.DEPTH_TEST);
gl.depthFunc(gl.LEQUAL);
gl.depthMask(false);
gl.clearDepth(0.5);
gl.enable(gl.BLEND);
gl.disable(gl.BLEND);
gl.clearColor(0.1, 0.9, 0.3, 1);
gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
gl.depthMask(true);
gl.disable(gl.DEPTH_TEST);
const px = new Uint8Array(4);
gl.readPixels(19, 19, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
console.log("pixel " + Array.from(px).join(" "));
console.log("error " + gl.getError());
