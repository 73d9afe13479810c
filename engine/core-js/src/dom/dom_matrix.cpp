// DOMMatrix (Geometry Interfaces §6) for 2D affine transforms: six data
// members a to f that scripts may assign, the 4×4 members read from them
// (m11 = a, m12 = b, m21 = c, m22 = d, m41 = e, m42 = f, the rest of the
// identity), and the methods, each reading its receiver afresh.
#include <array>
#include <cmath>
#include <limits>

#include "js/builtins.h"
#include "js/object.h"
#include "js/range_globals.h"
#include "js/vm.h"

namespace js {

namespace {

using Matrix = std::array<double, 6>;  // a, b, c, d, e, f
// The position of a name is its index in Matrix. Reading, writing, construction and the 4×4
// getters all depend on this order.
constexpr const char* kNames[6] = {"a", "b", "c", "d", "e", "f"};

Matrix matrix_read_matrix(const Value& v) {
  Matrix m{};
  // Members are read by name and converted each time, so a value that script assigned to a, say
  // the string "2", takes part as a number.
  for (size_t i = 0; i < 6; ++i) m[i] = get_member(v, kNames[i]).to_number();
  return m;
}

// Looks the prototype up through the realm's current DOMMatrix global on each call. The result is
// null without a Vm, before that global exists, or if it has no object as its prototype.
Value matrix_prototype() {
  if (Vm* vm = current_vm())
    if (auto it = vm->globals.find("DOMMatrix"); it != vm->globals.end() && it->second.is_object())
      if (auto proto = get_own(it->second, "prototype"); proto && proto->is_object()) return *proto;
  return Value::null();
}

// Geometry §6.5 "multiply": this × other, the other applied first.
Matrix matrix_product(const Matrix& t, const Matrix& o) {
  // A point maps as x' = a*x + c*y + e and y' = b*x + d*y + f. With t a translation by 10 and o a
  // scale by 2, e is 0 + 10 = 10; with the two swapped it is 10 * 2 = 20, so the order of the
  // arguments matters.
  return {o[0] * t[0] + o[1] * t[2], o[0] * t[1] + o[1] * t[3], o[2] * t[0] + o[3] * t[2],
          o[2] * t[1] + o[3] * t[3], (o[4] * t[0] + o[5] * t[2]) + t[4], (o[4] * t[1] + o[5] * t[3]) + t[5]};
}

// The matrix_inverse; a singular matrix (or one with a NaN or infinity) gives NaN
// in every member (Geometry §6.5 invertSelf).
Matrix matrix_inverse(const Matrix& m) {
  // The determinant a*d - b*c; every member of the inverse is divided by it. The finite test below
  // is needed besides the zero test because NaN compares unequal to 0.
  const double det = m[0] * m[3] - m[1] * m[2];
  if (det == 0 || !std::isfinite(det)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan, nan, nan, nan};
  }
  // For {2, 0, 0, 2, 10, 4} det is 4, giving a = d = 0.5, e = (0*4 - 2*10) / 4 = -5 and f = (0*10
  // - 2*4) / 4 = -2. The point (10, 4) then goes back to (0, 0).
  return {m[3] / det,  -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det,
          (m[1] * m[4] - m[0] * m[5]) / det};
}

void matrix_write_matrix(const Value& target, const Matrix& m) {
  for (size_t i = 0; i < 6; ++i) set_property(target, kNames[i], Value::number(m[i]));
}

double matrix_number_arg(const Value* args, size_t argc, size_t i, double fallback) {
  // An explicit undefined takes the fallback just as a missing argument does.
  return i < argc && !args[i].is_undefined() ? args[i].to_number() : fallback;
}

Matrix matrix_translation(const Value* args, size_t argc) {
  return {1, 0, 0, 1, matrix_number_arg(args, argc, 0, 0), matrix_number_arg(args, argc, 1, 0)};
}

// matrix_scale(sx, sy = sx, ...): the origin arguments of the 3D form are not read.
Matrix matrix_scaling(const Value* args, size_t argc) {
  const double sx = matrix_number_arg(args, argc, 0, 1);
  // A missing second factor repeats the first, so scale(3) gives {3, 0, 0, 3, 0, 0}, and scale()
  // gives the identity.
  return {sx, 0, 0, matrix_number_arg(args, argc, 1, sx), 0, 0};
}

// matrix_rotate(angle in degrees) about the z axis.
Matrix matrix_rotation(const Value* args, size_t argc) {
  // The argument is in degrees, while cos and sin take radians. For 90 the result is about {0, 1,
  // -1, 0, 0, 0}, which takes (1, 0) to (0, 1).
  const double angle = matrix_number_arg(args, argc, 0, 0) * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c, 0, 0};
}

// This method and the four after it build a new matrix and leave the receiver as it was; the Self
// variants further down write the result back.
Completion matrix_multiply(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(make_dom_matrix(matrix_product(matrix_read_matrix(self), matrix_read_matrix(arg_at(args, argc, 0)))));
}
Completion matrix_translate(const Value& self, const Value* args, size_t argc) {
  // The receiver is the left operand, so the translation reaches a point before the receiver's own
  // transform does.
  return Completion::normal(make_dom_matrix(matrix_product(matrix_read_matrix(self), matrix_translation(args, argc))));
}
Completion matrix_scale(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(make_dom_matrix(matrix_product(matrix_read_matrix(self), matrix_scaling(args, argc))));
}
Completion matrix_rotate(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(make_dom_matrix(matrix_product(matrix_read_matrix(self), matrix_rotation(args, argc))));
}
Completion matrix_inverse_native(const Value& self, const Value*, size_t) {
  return Completion::normal(make_dom_matrix(matrix_inverse(matrix_read_matrix(self))));
}

// The product arrives already computed from copies, so m.multiplySelf(m) does not read members
// that are half overwritten. The receiver itself is returned, which lets calls be chained.
Completion matrix_self_result(const Value& self, const Matrix& m) {
  if (self.is_object()) matrix_write_matrix(self, m);
  return Completion::normal(self);
}
Completion multiply_self(const Value& self, const Value* args, size_t argc) {
  return matrix_self_result(self, matrix_product(matrix_read_matrix(self), matrix_read_matrix(arg_at(args, argc, 0))));
}
Completion pre_multiply_self(const Value& self, const Value* args, size_t argc) {
  // The operands are swapped against multiplySelf. For a receiver scaling by 2 and an argument
  // translating by 10, e becomes 10 here and 20 there.
  return matrix_self_result(self, matrix_product(matrix_read_matrix(arg_at(args, argc, 0)), matrix_read_matrix(self)));
}
Completion translate_self(const Value& self, const Value* args, size_t argc) {
  return matrix_self_result(self, matrix_product(matrix_read_matrix(self), matrix_translation(args, argc)));
}
Completion scale_self(const Value& self, const Value* args, size_t argc) {
  return matrix_self_result(self, matrix_product(matrix_read_matrix(self), matrix_scaling(args, argc)));
}
Completion rotate_self(const Value& self, const Value* args, size_t argc) {
  return matrix_self_result(self, matrix_product(matrix_read_matrix(self), matrix_rotation(args, argc)));
}
// A singular receiver is not an error: all six of its members become NaN.
Completion invert_self(const Value& self, const Value*, size_t) { return matrix_self_result(self, matrix_inverse(matrix_read_matrix(self))); }

// transformPoint({x, y}): the point as a plain {x, y, z, w} object.
Completion matrix_transform_point(const Value& self, const Value* args, size_t argc) {
  const Matrix m = matrix_read_matrix(self);
  const Value& p = arg_at(args, argc, 0);
  // Without a point object the origin is used, so the result is (e, f). For {2, 0, 0, 2, 10, 4}
  // the point (3, 1) gives x = 6 + 10 = 16 and y = 2 + 4 = 6.
  const double x = p.is_object() ? get_member(p, "x").to_number() : 0;
  const double y = p.is_object() ? get_member(p, "y").to_number() : 0;
  return Completion::normal(Value::object_from_pairs({{"x", Value::number(m[0] * x + m[2] * y + m[4])},
                                                      {"y", Value::number(m[1] * x + m[3] * y + m[5])},
                                                      {"z", Value::number(0)},
                                                      {"w", Value::number(1)}}));
}

Completion matrix_to_string_native(const Value& self, const Value*, size_t) {
  const Matrix m = matrix_read_matrix(self);
  // Geometry §6.6: a matrix with a non-finite member has no text form.
  for (double v : m)
    if (!std::isfinite(v))
      return Completion::thrown_value(new_dom_exception("InvalidStateError", "a matrix with NaN or Infinity members cannot be serialized"));
  std::string out = "matrix(";
  // Members are written in the order a to f, so a translation by 10 reads "matrix(1, 0, 0, 1, 10,
  // 0)".
  for (size_t i = 0; i < 6; ++i) {
    if (i) out += ", ";
    out += number_to_string(m[i]);
  }
  out += ")";
  return Completion::normal(Value::from_string(std::move(out)));
}

Completion matrix_is_identity(const Value& self, const Value*, size_t) {
  const Matrix m = matrix_read_matrix(self);
  // The comparison is exact. A matrix rotated by 360 degrees is not the identity, since the
  // computed sine is a tiny number other than 0; a negative zero still counts as 0.
  return Completion::normal(Value::boolean(m == Matrix{1, 0, 0, 1, 0, 0}));
}

// The 4×4 members: which 2D member answers, or the identity's constant.
template <int Index, int Constant>
Completion matrix_member_4x4(const Value& self, const Value*, size_t) {
  // The branch is decided at compile time, so kNames is not indexed with -1. With an Index of 0 or
  // more, Constant has no effect.
  if constexpr (Index >= 0) return Completion::normal(Value::number(get_member(self, kNames[Index]).to_number()));
  return Completion::normal(Value::number(Constant));
}

// new DOMMatrix(): the identity; an Array of 6 numbers sets a to f in order.
Completion matrix_construct(const Value&, const Value* args, size_t argc) {
  Matrix m{1, 0, 0, 1, 0, 0};
  const Value& init = arg_at(args, argc, 0);
  if (init.is_array()) {
    const std::vector<Value>& items = init.array_data()->items;
    // The length is checked before an item is read; other lengths, the empty array among them,
    // throw.
    if (items.size() != 6 && items.size() != 16)
      return throw_error("TypeError: a matrix takes 6 or 16 numbers");
    // Sixteen numbers come column by column, so a to f sit at 0, 1, 4, 5, 12 and 13, which are
    // m11, m12, m21, m22, m41 and m42. The other ten are ignored.
    if (items.size() == 6)
      for (size_t i = 0; i < 6; ++i) m[i] = items[i].to_number();
    else
      m = {items[0].to_number(), items[1].to_number(), items[4].to_number(),
           items[5].to_number(), items[12].to_number(), items[13].to_number()};
  } else if (init.is_object()) {
    // Any other object is read by its members a to f, so passing an existing matrix copies it.
    m = matrix_read_matrix(init);
  }
  return Completion::normal(make_dom_matrix(m));
}

}  // namespace

Value make_dom_matrix(const std::array<double, 6>& m) {
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(8);
  // The six numbers become the object's own members, which the natives later read back by name;
  // the matrix has no hidden state besides them.
  for (size_t i = 0; i < 6; ++i) pairs.emplace_back(kNames[i], Value::number(m[i]));
  pairs.emplace_back("__class__", Value::from_str("DOMMatrix"));
  // The prototype is fixed when the object is made, so replacing the DOMMatrix global later
  // affects new matrices only.
  pairs.emplace_back("__proto_override__", matrix_prototype());
  return Value::object_from_pairs(std::move(pairs));
}

// Prefers the constructor already installed in the realm, then the one among the bindings being
// built, and makes one only if neither exists. An alias thus shares one constructor and prototype
// with DOMMatrix where it can.
Value make_dom_matrix_alias(const GlobalBindings& built) {
  if (Vm* vm = current_vm())
    if (auto it = vm->globals.find("DOMMatrix"); it != vm->globals.end()) return it->second;
  if (auto it = built.find("DOMMatrix"); it != built.end()) return it->second;
  return make_dom_matrix_global(built);
}

Value make_dom_matrix_global(const GlobalBindings&) {
  // Keys that start with __get_ hold getters, so m11 to m44 follow later assignments to a to f.
  Value proto = Value::object_from_pairs({
      {"multiply", Value::new_native(matrix_multiply)},
      {"translate", Value::new_native(matrix_translate)},
      {"scale", Value::new_native(matrix_scale)},
      {"rotate", Value::new_native(matrix_rotate)},
      {"inverse", Value::new_native(matrix_inverse_native)},
      {"multiplySelf", Value::new_native(multiply_self)},
      {"preMultiplySelf", Value::new_native(pre_multiply_self)},
      {"translateSelf", Value::new_native(translate_self)},
      {"scaleSelf", Value::new_native(scale_self)},
      {"rotateSelf", Value::new_native(rotate_self)},
      {"invertSelf", Value::new_native(invert_self)},
      {"transformPoint", Value::new_native(matrix_transform_point)},
      {"toString", Value::new_native(matrix_to_string_native)},
      {"__get_is2D", Value::new_native(+[](const Value&, const Value*, size_t) {
         // The answer is constant because a Matrix holds just the six 2D members.
         return Completion::normal(Value::boolean(true));
       })},
      {"__get_isIdentity", Value::new_native(matrix_is_identity)},
      {"__get_m11", Value::new_native(matrix_member_4x4<0, 0>)},
      {"__get_m12", Value::new_native(matrix_member_4x4<1, 0>)},
      {"__get_m13", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m14", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m21", Value::new_native(matrix_member_4x4<2, 0>)},
      {"__get_m22", Value::new_native(matrix_member_4x4<3, 0>)},
      {"__get_m23", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m24", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m31", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m32", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m33", Value::new_native(matrix_member_4x4<-1, 1>)},
      {"__get_m34", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m41", Value::new_native(matrix_member_4x4<4, 0>)},
      {"__get_m42", Value::new_native(matrix_member_4x4<5, 0>)},
      {"__get_m43", Value::new_native(matrix_member_4x4<-1, 0>)},
      {"__get_m44", Value::new_native(matrix_member_4x4<-1, 1>)},
      {"@@toStringTag", Value::from_str("DOMMatrix")},
  });
  Value ctor = Value::object_from_pairs({{"prototype", proto},
                                         {"name", Value::from_str("DOMMatrix")},
                                         {"__brand__", Value::from_str("DOMMatrix")},
                                         {"__construct__", Value::new_native(matrix_construct)}});
  // Set afterwards because the constructor has to exist first; the two objects then refer to each
  // other.
  set_property(proto, "constructor", ctor);
  return ctor;
}

}  // namespace js
