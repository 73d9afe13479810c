// canvas 32 16
// A framebuffer with a colour texture is the target of clears and reads
// while it is bound; the drawing buffer keeps its own picture.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
gl.clearColor(0, 0, 1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const tex = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, tex);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
const fb = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
console.log("status " + gl.checkFramebufferStatus(gl.FRAMEBUFFER));
gl.clearColor(0, 1, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const px = new Uint8Array(4 * 2 * 4);
gl.readPixels(0, 0, 4, 2, gl.RGBA, gl.UNSIGNED_BYTE, px);
console.log("texture " + Array.from(px.subarray(0, 4)).join(" ") + " .. " + Array.from(px.subarray(28)).join(" "));
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
const one = new Uint8Array(4);
gl.readPixels(5, 5, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, one);
console.log("canvas " + Array.from(one).join(" "));
console.log("error " + gl.getError());
