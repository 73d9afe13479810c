// canvas 64 64
// Triangles, a strip, a fan and indexed triangles (bytes and shorts), one per
// quarter of the canvas, with a colour varying from a second attribute.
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
const p = program(
  "attribute vec2 a_pos; attribute vec3 a_col; varying vec3 v_col;" +
  "void main() { v_col = a_col; gl_Position = vec4(a_pos, 0.0, 1.0); }",
  "precision mediump float; varying vec3 v_col; void main() { gl_FragColor = vec4(v_col, 1.0); }");
gl.clearColor(0.1, 0.1, 0.1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
attribute(p, "a_pos", [-0.9, -0.9, 0.9, -0.7, 0.1, 0.9, -0.8, 0.2, -0.2, 0.8, -0.7, 0.7], 2);
attribute(p, "a_col", [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1], 3);
gl.viewport(0, 0, 32, 32);
gl.drawArrays(gl.TRIANGLES, 0, 6);
attribute(p, "a_pos", [-0.8, -0.8, -0.6, 0.7, 0.1, -0.9, 0.3, 0.8, 0.9, -0.5], 2);
attribute(p, "a_col", [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1], 3);
gl.viewport(32, 0, 32, 32);
gl.drawArrays(gl.TRIANGLE_STRIP, 0, 5);
attribute(p, "a_pos", [0, 0, 0.9, 0, 0.6, 0.7, -0.3, 0.9, -0.9, 0.1, -0.5, -0.8], 2);
attribute(p, "a_col", [1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1], 3);
gl.viewport(0, 32, 32, 32);
gl.drawArrays(gl.TRIANGLE_FAN, 0, 6);
attribute(p, "a_pos", [-0.9, -0.9, 0.9, -0.9, 0.9, 0.9, -0.9, 0.9, 0, 0], 2);
attribute(p, "a_col", [1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0.5, 0.5, 0.5], 3);
const e = gl.createBuffer();
gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, e);
gl.viewport(32, 32, 32, 32);
gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 4, 1, 2, 4]), gl.STATIC_DRAW);
gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_BYTE, 0);
gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([9, 2, 3, 4, 3, 0, 4]), gl.STATIC_DRAW);
gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_SHORT, 2);
const px = new Uint8Array(4);
for (const [x, y] of [[16, 8], [40, 16], [50, 10], [10, 45], [48, 40], [48, 56], [1, 1]]) {
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("pixel " + x + " " + y + ": " + Array.from(px).join(" "));
}
console.log("error " + gl.getError());
