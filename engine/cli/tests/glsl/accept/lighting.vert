#version 100
attribute vec3 a_position;
attribute vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
uniform vec3 u_light_dir;
varying float v_light;
float lambert(vec3 n, vec3 l) {
  return max(dot(normalize(n), normalize(l)), 0.0);
}
void main() {
  vec3 n = u_normal_matrix * a_normal;
  v_light = 0.2 + 0.8 * lambert(n, u_light_dir);
  gl_Position = u_view_projection * u_model * vec4(a_position, 1.0);
}
