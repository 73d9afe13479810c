// canvas 96 64
// A 2 x 2 texture on six quads, coordinates from -1 to 2: REPEAT, MIRRORED_REPEAT
// and CLAMP_TO_EDGE, each with NEAREST (top row) and LINEAR (bottom row) filtering.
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
  "attribute vec2 a_pos; varying vec2 v_uv; void main() { v_uv = a_pos * 1.5 + 0.5; gl_Position = vec4(a_pos, 0.0, 1.0); }",
  "precision mediump float; uniform sampler2D u_tex; varying vec2 v_uv;" +
  "void main() { gl_FragColor = texture2D(u_tex, v_uv); }");
const t = gl.createTexture();
gl.activeTexture(gl.TEXTURE0 + 2);
gl.bindTexture(gl.TEXTURE_2D, t);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE,
              new Uint8Array([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255]));
gl.uniform1i(gl.getUniformLocation(p, "u_tex"), 2);
attribute(p, "a_pos", [-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1], 2);
const wraps = [gl.REPEAT || 0x2901, 0x8370, gl.CLAMP_TO_EDGE];
const px = new Uint8Array(4);
for (let row = 0; row < 2; row++) {
  const filter = row === 0 ? gl.NEAREST : gl.LINEAR;
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
  for (let i = 0; i < 3; i++) {
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, wraps[i]);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, wraps[i]);
    gl.viewport(32 * i, 32 - 32 * row, 32, 32);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    gl.readPixels(32 * i + 5, 32 - 32 * row + 9, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
    console.log("quad " + row + " " + i + ": " + Array.from(px).join(" "));
  }
}
console.log("error " + gl.getError());
