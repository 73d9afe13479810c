#pragma once
// Transform lists (the text of a `transform` value) turned into one 2D affine
// or one 4×4 matrix.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace layout {

// (a, b, c, d, e, f): a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix2D {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend constexpr bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

// Column-major: m[0..3] is the first column, the translation m[12..14].
using Matrix4 = std::array<float, 16>;

inline constexpr Matrix4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// One argument of a transform function: lengths in px, angles in degrees.
struct TransformArgument {
  float value = 0;
  bool percent = false;
};

// The functions of `text` applied in writing order (leftmost outermost);
// percentages of x lengths refer to `ref_width`, of y lengths to
// `ref_height`. None when no function is recognised or a "(" is unclosed.
std::optional<Matrix2D> transform_to_matrix(std::string_view text, float em, float ref_width, float ref_height);
std::optional<Matrix4> transform_to_matrix3d(std::string_view text, float em, float ref_width, float ref_height);

// m × l: l applies first.
Matrix2D multiply_2d(const Matrix2D& m, const Matrix2D& l);
// T(ox, oy, oz) × m × T(−ox, −oy, −oz).
Matrix4 transform_about_origin(const Matrix4& m, float ox, float oy, float oz);
// a × b.
Matrix4 mat4_mul(const Matrix4& a, const Matrix4& b);

// The comma-separated arguments of one function; pieces that do not read are
// dropped.
std::vector<TransformArgument> parse_transform_arguments(std::string_view text, float em);
// "N%", "Npx", "Nem", "Ndeg", "Nturn", "Ngrad", "Nrad" or a bare number.
std::optional<TransformArgument> parse_transform_argument(std::string_view text, float em);

}  // namespace layout
