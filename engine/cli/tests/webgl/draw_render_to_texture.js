// canvas 64 64
// Render to a 16 x 16 texture (a colour triangle, and a discarded disc cut out
// of a second one), then show the texture on a quad of the canvas: rows come
// out the way GL numbers them, with no flip.
const gl = canvas.getContext("webgl", {antialias: false, preserveDrawingBuffer: true});
function program(vs, fs) {
  const p = gl.createProgram();
  for (const [type, src] of [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]]) {
    const s = gl.createShader(type);
    gl.shaderSource(s, src);
    gl.compileShader(s);
    gl.attachShader(p, s);
  }
  gl.linkProgram(p);
  gl.useProgram(p);
  return p;
}
function attribute(p, name, data, size) {
  const b = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, b);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(data), gl.STATIC_DRAW);
  const at = gl.getAttribLocation(p, name);
  gl.enableVertexAttribArray(at);
  gl.vertexAttribPointer(at, size, gl.FLOAT, false, 0, 0);
}
const t = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, t);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 16, 16, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.bindTexture(gl.TEXTURE_2D, null);
const fb = gl.createFramebuffer();
gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, 0);
gl.viewport(0, 0, 16, 16);
gl.clearColor(0, 0, 0.4, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const p = program(
  "attribute vec2 a_pos; varying vec2 v_p; void main() { v_p = a_pos; gl_Position = vec4(a_pos, 0.0, 1.0); }",
  "precision mediump float; varying vec2 v_p; uniform float u_cut;" +
  "void main() { if (u_cut > 0.5 && length(v_p - vec2(0.5, 0.5)) < 0.3) discard;" +
  " gl_FragColor = vec4(v_p * 0.5 + 0.5, u_cut, 1.0); }");
attribute(p, "a_pos", [-1, -1, 0.5, -1, -1, 0.5, 0, 0, 1, 0, 1, 1], 2);
gl.uniform1f(gl.getUniformLocation(p, "u_cut"), 0);
gl.drawArrays(gl.TRIANGLES, 0, 3);
gl.uniform1f(gl.getUniformLocation(p, "u_cut"), 1);
gl.drawArrays(gl.TRIANGLES, 3, 3);
const px = new Uint8Array(4);
for (const [x, y] of [[1, 1], [1, 10], [14, 2], [12, 12], [10, 8]]) {
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("texture " + x + " " + y + ": " + Array.from(px).join(" "));
}
gl.bindFramebuffer(gl.FRAMEBUFFER, null);
gl.viewport(0, 0, 64, 64);
gl.clearColor(1, 1, 1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
const q = program(
  "attribute vec2 a_pos; varying vec2 v_uv; void main() { v_uv = a_pos * 0.5 + 0.5; gl_Position = vec4(a_pos * 0.9, 0.0, 1.0); }",
  "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;" +
  "void main() { gl_FragColor = texture2D(u_tex, v_uv); }");
gl.bindTexture(gl.TEXTURE_2D, t);
gl.uniform1i(gl.getUniformLocation(q, "u_tex"), 0);
attribute(q, "a_pos", [-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1], 2);
gl.drawArrays(gl.TRIANGLES, 0, 6);
for (const [x, y] of [[8, 8], [8, 50], [50, 50]]) {
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("canvas " + x + " " + y + ": " + Array.from(px).join(" "));
}
console.log("error " + gl.getError());
