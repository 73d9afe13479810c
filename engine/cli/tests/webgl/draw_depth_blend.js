// canvas 64 64
// Depth (LESS, then LEQUAL on an equal depth), a vertex behind the eye, and
// blended quads of two triangles over it: the shared diagonals show no seam.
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
  "attribute vec4 a_pos; attribute vec3 a_col; varying vec3 v_col;" +
  "void main() { v_col = a_col; gl_Position = a_pos; }",
  "precision mediump float; varying vec3 v_col; uniform float u_alpha;" +
  "void main() { gl_FragColor = vec4(v_col, u_alpha); }");
gl.uniform1f(gl.getUniformLocation(p, "u_alpha"), 1);
gl.clearColor(0, 0, 0, 1);
gl.clearDepth(1);
gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
gl.enable(gl.DEPTH_TEST);
// Two crossing triangles: z runs across each, so they cut through each other.
attribute(p, "a_pos", [-0.9, -0.8, -0.5, 1, 0.9, -0.6, 0.5, 1, 0.0, 0.9, 0.5, 1,
                       -0.9, 0.6, 0.6, 1, 0.9, 0.8, -0.6, 1, 0.0, -0.9, 0.0, 1], 4);
attribute(p, "a_col", [1, 0, 0, 1, 0, 0, 1, 0.5, 0, 0, 0, 1, 0, 0, 1, 0, 0.5, 1], 3);
gl.drawArrays(gl.TRIANGLES, 0, 6);
// The same first triangle again in green: LESS keeps red, LEQUAL paints it.
attribute(p, "a_col", [0, 1, 0, 0, 1, 0, 0, 1, 0], 3);
gl.depthFunc(gl.LESS);
gl.drawArrays(gl.TRIANGLES, 0, 3);
const px = new Uint8Array(4);
gl.readPixels(12, 14, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
console.log("less " + Array.from(px).join(" "));
attribute(p, "a_pos", [-0.9, -0.8, -0.5, 1, 0.9, -0.6, 0.5, 1, 0.0, 0.9, 0.5, 1], 4);
gl.depthFunc(gl.LEQUAL);
gl.drawArrays(gl.TRIANGLES, 0, 3);
gl.readPixels(12, 14, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
console.log("lequal " + Array.from(px).join(" "));
gl.disable(gl.DEPTH_TEST);
// A triangle with one vertex behind the eye, clipped at the near plane.
attribute(p, "a_pos", [-0.6, -0.95, 0, 1, -0.2, -0.95, 0, 1, -0.4, 0.5, 0, -0.5], 4);
attribute(p, "a_col", [1, 1, 0, 1, 1, 0, 1, 1, 0], 3);
gl.drawArrays(gl.TRIANGLES, 0, 3);
// Blended quads: source alpha over, the alpha channel as ONE, ONE_MINUS_SRC_ALPHA.
gl.enable(gl.BLEND);
gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
gl.uniform1f(gl.getUniformLocation(p, "u_alpha"), 0.5);
attribute(p, "a_pos", [0.1, 0.1, 0, 1, 0.8, 0.1, 0, 1, 0.8, 0.8, 0, 1, 0.1, 0.1, 0, 1, 0.8, 0.8, 0, 1, 0.1, 0.8, 0, 1,
                       -0.8, -0.3, 0, 1, 0.3, -0.3, 0, 1, 0.3, 0.3, 0, 1, -0.8, -0.3, 0, 1, 0.3, 0.3, 0, 1,
                       -0.8, 0.3, 0, 1], 4);
attribute(p, "a_col", [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                       0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1], 3);
gl.drawArrays(gl.TRIANGLES, 0, 12);
for (const [x, y] of [[45, 45], [40, 40], [20, 32], [6, 4], [60, 2]]) {
  gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  console.log("pixel " + x + " " + y + ": " + Array.from(px).join(" "));
}
console.log("error " + gl.getError());
