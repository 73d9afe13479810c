#version 450
// Port of the vertex entry "vs" of present.wgsl (entry name set on the SPIR-V
// at build time): one triangle over the whole target, from the vertex index.
void vs() {
  uint i = uint(gl_VertexIndex);
  float x = float(int(((i << 1u) & 2u) * 2u) - 1);
  float y = float(int((i & 2u) * 2u) - 1);
  gl_Position = vec4(x, y, 0.0, 1.0);
}

void main() { vs(); }
