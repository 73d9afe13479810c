// canvas 30 20
// One canvas, one context: a second getContext gives an object over the
// same drawing buffer, and other context types give null.
const a = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
const b = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
console.log("2d " + canvas.getContext("2d") + " webgl2 " + canvas.getContext("webgl2"));
b.clearColor(1, 1, 0, 1);
b.clear(b.COLOR_BUFFER_BIT);
const px = new Uint8Array(4);
a.readPixels(29, 19, 1, 1, a.RGBA, a.UNSIGNED_BYTE, px);
console.log("through a " + Array.from(px).join(" ") + " size " + a.drawingBufferWidth + "x" + b.drawingBufferHeight);
