// Transform lists (CSS Transforms 1 §7 and CSS Transforms 2 §12), read from
// the computed text: the functions compose in writing order, the leftmost
// outermost; 2D callers get the affine shadow of the 3D functions.
#include "layout/transform.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "base/ascii.h"
#include "base/split.h"
#include "css/length.h"

namespace layout {

namespace {

constexpr float kTransformDegToRad = 0.017453292f;

// The argument at `i` as a bare number, or `fallback` when missing.
float transform_arg_or(const std::vector<TransformArgument>& args, std::size_t i, float fallback) {
  return i < args.size() ? args[i].value : fallback;
}

// A translate length: percentages refer to `reference`.
float transform_length_or_zero(const std::vector<TransformArgument>& args, std::size_t i, float reference) {
  // A missing argument means no shift. A percentage is stored as written, so 50 with a reference
  // of 200 gives 100.
  if (i >= args.size()) return 0;
  return args[i].percent ? args[i].value / 100.0f * reference : args[i].value;
}

float transform_radians(float degrees) { return degrees * kTransformDegToRad; }

// A positive angle turns the x axis towards the y axis: 90 degrees takes (1, 0) to (0, 1), which
// is clockwise where y points down.
Matrix2D rotation_2d(float degrees) {
  const float r = transform_radians(degrees);
  const float c = std::cos(r), s = std::sin(r);
  return {c, s, -s, c, 0, 0};
}

// The local 2D matrix of one function; none for a name not known in 2D.
std::optional<Matrix2D> local_matrix_2d(std::string_view name, const std::vector<TransformArgument>& args,
                                        float ref_width, float ref_height) {
  // A point maps to x' = a*x + c*y + e and y' = b*x + d*y + f. Each branch sets only the fields
  // its function changes. The empty branch for translatez and perspective still returns a matrix,
  // so a list holding only those counts as applied.
  Matrix2D l;
  if (name == "translate" || name == "translate3d") {
    l.e = transform_length_or_zero(args, 0, ref_width);
    l.f = transform_length_or_zero(args, 1, ref_height);
  } else if (name == "translatex") {
    l.e = transform_length_or_zero(args, 0, ref_width);
  } else if (name == "translatey") {
    l.f = transform_length_or_zero(args, 0, ref_height);
  } else if (name == "translatez" || name == "perspective") {
  } else if (name == "scale") {
    l.a = transform_arg_or(args, 0, 1);
    // A single argument scales both axes alike, so scale(2) sets a and d to 2; in scale3d a
    // missing second factor is 1 instead.
    l.d = transform_arg_or(args, 1, l.a);
  } else if (name == "scalex") {
    l.a = transform_arg_or(args, 0, 1);
  } else if (name == "scaley") {
    l.d = transform_arg_or(args, 0, 1);
  } else if (name == "scale3d") {
    l.a = transform_arg_or(args, 0, 1);
    l.d = transform_arg_or(args, 1, 1);
  } else if (name == "rotate" || name == "rotatez") {
    l = rotation_2d(transform_arg_or(args, 0, 0));
  } else if (name == "rotatex") {
    // Seen flat, a turn about the x axis only squeezes the height by the cosine: 60 degrees gives
    // d = 0.5, and 180 degrees gives -1, a mirror image.
    l.d = std::cos(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "rotatey") {
    l.a = std::cos(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "rotate3d") {
    if (args.size() < 2) return l;
    const float x = std::fabs(args[0].value), y = std::fabs(args[1].value);
    const float z = std::fabs(transform_arg_or(args, 2, 0));
    const float c = std::cos(transform_radians(transform_arg_or(args, 3, 0)));
    // The flat matrix treats the rotation as one about the axis with the largest component. A tie
    // between x and y goes to y when both exceed z, and a z that is at least as large as the
    // others gives a plain 2D rotation.
    if (x > std::fmax(y, z)) {
      l.d = c;
    } else if (z < y) {
      l.a = c;
    } else {
      l = rotation_2d(transform_arg_or(args, 3, 0));
    }
  } else if (name == "skew") {
    // The first angle goes to c, which shifts x in proportion to y, and the second to b, which
    // shifts y in proportion to x.
    l.c = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
    l.b = std::tan(transform_radians(transform_arg_or(args, 1, 0)));
  } else if (name == "skewx") {
    l.c = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "skewy") {
    l.b = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "matrix") {
    l = {transform_arg_or(args, 0, 1), transform_arg_or(args, 1, 0), transform_arg_or(args, 2, 0),
         transform_arg_or(args, 3, 1), transform_arg_or(args, 4, 0), transform_arg_or(args, 5, 0)};
  } else {
    return std::nullopt;
  }
  return l;
}

// The axis-angle rotation about (x, y, z); the identity for a zero axis.
Matrix4 rotation_4(float x, float y, float z, float degrees) {
  Matrix4 m = kIdentity4;
  const float len = std::sqrt(x * x + y * y + z * z);
  // Written as a negated comparison so that a NaN length also ends here, before the division by
  // len.
  if (!(len >= 1e-9f)) return m;
  x /= len;
  y /= len;
  z /= len;
  const float r = transform_radians(degrees);
  const float c = std::cos(r), s = std::sin(r), t = 1 - c;
  // The matrix is stored column by column, so m[1] is row 1 of column 0. For the axis (0, 0, 1)
  // this reduces to m[0] = c, m[1] = s, m[4] = -s and m[5] = c, the same turn as rotation_2d.
  m[0] = t * x * x + c;
  m[1] = t * x * y + s * z;
  m[2] = t * x * z - s * y;
  m[4] = t * x * y - s * z;
  m[5] = t * y * y + c;
  m[6] = t * y * z + s * x;
  m[8] = t * x * z + s * y;
  m[9] = t * y * z - s * x;
  m[10] = t * z * z + c;
  return m;
}

std::optional<Matrix4> local_matrix_4(std::string_view name, const std::vector<TransformArgument>& args,
                                      float ref_width, float ref_height) {
  // Element (row, column) sits at column * 4 + row, which puts the translation at 12, 13 and 14
  // and the scale factors at 0, 5 and 10. Whatever a branch leaves alone stays as in the identity.
  Matrix4 m = kIdentity4;
  if (name == "translate" || name == "translate3d") {
    m[12] = transform_length_or_zero(args, 0, ref_width);
    m[13] = transform_length_or_zero(args, 1, ref_height);
    if (name == "translate3d") m[14] = transform_arg_or(args, 2, 0);
  } else if (name == "translatex") {
    m[12] = transform_length_or_zero(args, 0, ref_width);
  } else if (name == "translatey") {
    m[13] = transform_length_or_zero(args, 0, ref_height);
  } else if (name == "translatez") {
    m[14] = transform_arg_or(args, 0, 0);
  } else if (name == "scale") {
    m[0] = transform_arg_or(args, 0, 1);
    m[5] = transform_arg_or(args, 1, m[0]);
  } else if (name == "scalex") {
    m[0] = transform_arg_or(args, 0, 1);
  } else if (name == "scaley") {
    m[5] = transform_arg_or(args, 0, 1);
  } else if (name == "scalez") {
    m[10] = transform_arg_or(args, 0, 1);
  } else if (name == "scale3d") {
    m[0] = transform_arg_or(args, 0, 1);
    m[5] = transform_arg_or(args, 1, 1);
    m[10] = transform_arg_or(args, 2, 1);
  } else if (name == "rotate" || name == "rotatez") {
    m = rotation_4(0, 0, 1, transform_arg_or(args, 0, 0));
  } else if (name == "rotatex") {
    m = rotation_4(1, 0, 0, transform_arg_or(args, 0, 0));
  } else if (name == "rotatey") {
    m = rotation_4(0, 1, 0, transform_arg_or(args, 0, 0));
  } else if (name == "rotate3d") {
    m = rotation_4(transform_arg_or(args, 0, 0), transform_arg_or(args, 1, 0), transform_arg_or(args, 2, 0),
                   transform_arg_or(args, 3, 0));
  } else if (name == "skew") {
    m[4] = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
    m[1] = std::tan(transform_radians(transform_arg_or(args, 1, 0)));
  } else if (name == "skewx") {
    m[4] = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "skewy") {
    m[1] = std::tan(transform_radians(transform_arg_or(args, 0, 0)));
  } else if (name == "matrix") {
    // The six values a to f land at 0, 1, 4, 5, 12 and 13, so z passes through unchanged.
    m[0] = transform_arg_or(args, 0, 1);
    m[1] = transform_arg_or(args, 1, 0);
    m[4] = transform_arg_or(args, 2, 0);
    m[5] = transform_arg_or(args, 3, 1);
    m[12] = transform_arg_or(args, 4, 0);
    m[13] = transform_arg_or(args, 5, 0);
  } else if (name == "matrix3d") {
    // The arguments are copied in the order written, column by column. With fewer than 16 the
    // remaining entries keep their identity values, and extra ones are ignored.
    for (std::size_t i = 0; i < args.size() && i < m.size(); ++i) m[i] = args[i].value;
  } else if (name == "perspective") {
    const float p = transform_arg_or(args, 0, 0);
    // This makes w = 1 - z / p: with p = 100, a point at z = 50 gets w = 0.5 and looks twice as
    // large after the division by w. A zero or negative distance leaves the identity, which also
    // avoids dividing by zero.
    if (p > 0) m[11] = -1 / p;
  } else {
    return std::nullopt;
  }
  return m;
}

// Walks the functions of `text`, handing each known one's local matrix to
// `apply`; false when a "(" is unclosed or nothing was applied.
template <typename Local>
bool scan_transform_list(std::string_view text, float em, Local local) {
  text = base::trim_ascii_space(text);
  bool applied = false;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find('(', at);
    if (open == std::string_view::npos) return applied;
    std::string_view before = base::trim_ascii_space(text.substr(at, open - at));
    // Only the last word before the parenthesis is the function name, so a separator standing
    // apart from it, as in ", rotate(", is skipped.
    std::size_t word = before.size();
    while (word > 0 && !base::is_ascii_space(before[word - 1])) --word;
    const std::string name = base::to_ascii_lower(before.substr(word));
    const std::size_t close = text.find(')', open + 1);
    // An unclosed parenthesis fails the whole list even when earlier functions were applied; the
    // callers then discard the matrix built so far.
    if (close == std::string_view::npos) return false;
    const auto args = parse_transform_arguments(text.substr(open + 1, close - open - 1), em);
    // An unknown function is passed over without failing the list, which succeeds if at least one
    // function was known.
    if (local(name, args)) applied = true;
    at = close + 1;
  }
}

}  // namespace

// The product applies l first and m second, so m is the outer transform. The last two entries
// carry l's shift through m before adding m's own.
Matrix2D multiply_2d(const Matrix2D& m, const Matrix2D& l) {
  return {m.a * l.a + m.c * l.b, m.b * l.a + m.d * l.b,       m.a * l.c + m.c * l.d,
          m.b * l.c + m.d * l.d, m.a * l.e + m.c * l.f + m.e, m.b * l.e + m.d * l.f + m.f};
}

std::optional<TransformArgument> parse_transform_argument(std::string_view text, float em) {
  text = base::trim_ascii_space(text);
  struct Unit {
    std::string_view suffix;
    float factor;
    bool percent;
  };
  // "grad" before "rad", which it ends with.
  static constexpr Unit kUnits[] = {{"%", 1, true},         {"px", 1, false},   {"em", 0, false},
                                    {"deg", 1, false},      {"turn", 360, false}, {"grad", 0.9f, false},
                                    {"rad", 57.29578f, false}};
  // The first suffix that matches decides, so the order of the table matters. Lengths come out in
  // pixels and angles in degrees: 0.25turn and 100grad both give 90.
  for (const Unit& unit : kUnits) {
    if (!text.ends_with(unit.suffix)) continue;
    auto n = css::parse_number(base::trim_ascii_space(text.substr(0, text.size() - unit.suffix.size())), false);
    if (!n) return std::nullopt;
    // The em factor in the table is a placeholder, because the real one is known only at the call.
    // A percentage keeps its number and a flag, as its reference length depends on the function
    // and axis using it.
    return TransformArgument{*n * (unit.suffix == "em" ? em : unit.factor), unit.percent};
  }
  // No unit matched, so this is a bare number, as used by scale and matrix.
  auto n = css::parse_number(text, false);
  if (!n) return std::nullopt;
  return TransformArgument{*n, false};
}

std::vector<TransformArgument> parse_transform_arguments(std::string_view text, float em) {
  std::vector<TransformArgument> out;
  for (std::string_view piece : base::split_trimmed(text, ',')) {
    if (auto arg = parse_transform_argument(piece, em)) out.push_back(*arg);
  }
  return out;
}

Matrix4 mat4_mul(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      float sum = 0;
      // Row i of a times column j of b, so the product applies b first and then a, matching
      // multiply_2d.
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + i] * b[j * 4 + k];
      out[j * 4 + i] = sum;
    }
  }
  return out;
}

Matrix4 transform_about_origin(const Matrix4& m, float ox, float oy, float oz) {
  Matrix4 to = kIdentity4, back = kIdentity4;
  to[12] = ox;
  to[13] = oy;
  to[14] = oz;
  back[12] = -ox;
  back[13] = -oy;
  back[14] = -oz;
  // Moves the origin to zero, applies m and moves back, so the origin itself stays put under a
  // scale or rotation. With ox = 10 and a scale of 2, x = 10 stays at 10 and x = 15 goes to 5, 10
  // and then 20.
  return mat4_mul(to, mat4_mul(m, back));
}

std::optional<Matrix2D> transform_to_matrix(std::string_view text, float em, float ref_width, float ref_height) {
  Matrix2D m;
  const bool ok = scan_transform_list(text, em, [&](std::string_view name, const std::vector<TransformArgument>& args) {
    auto l = local_matrix_2d(name, args, ref_width, ref_height);
    // Multiplying on the right makes later functions act first: translate(10px) scale(2) takes x =
    // 5 to 10 and then 20, while scale(2) translate(10px) takes it to 15 and then 30.
    if (l) m = multiply_2d(m, *l);
    return l.has_value();
  });
  // Text without a known function, such as "none", gives no matrix rather than the identity, so
  // callers can tell the two apart.
  if (!ok) return std::nullopt;
  return m;
}

// Follows the same scan and order as transform_to_matrix, but keeps depth and perspective. The
// reference sizes serve only percentages along x and y; the z shift is taken as a plain number.
std::optional<Matrix4> transform_to_matrix3d(std::string_view text, float em, float ref_width, float ref_height) {
  Matrix4 m = kIdentity4;
  const bool ok = scan_transform_list(text, em, [&](std::string_view name, const std::vector<TransformArgument>& args) {
    auto l = local_matrix_4(name, args, ref_width, ref_height);
    if (l) m = mat4_mul(m, *l);
    return l.has_value();
  });
  if (!ok) return std::nullopt;
  return m;
}

}  // namespace layout
