// The global bindings of a fresh realm.
#include <cmath>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/event_loop.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Value make_console_object();
void install_reflection(Vm& vm);
void install_promise(Vm& vm);

namespace {

Completion g_string(const Value&, const Value* args, size_t argc) {
  if (!argc) return Completion::normal(Value::from_str(""));
  if (args[0].is_heap_kind(HeapKind::Symbol)) return Completion::normal(Value::from_string(args[0].to_string()));
  if (Vm* vm = current_vm(); vm && args[0].is_object()) return coerce_to_string(*vm, args[0]);
  return Completion::normal(Value::from_string(primitive_of(args[0]).to_string()));
}
Completion g_number(const Value&, const Value* args, size_t argc) {
  if (Vm* vm = current_vm(); vm && argc && args[0].is_object()) {
    Completion c = to_primitive(*vm, args[0], "number");
    if (!c.thrown) c.value = Value::number(c.value.to_number());
    return c;
  }
  return Completion::normal(Value::number(argc ? primitive_of(args[0]).to_number() : 0));
}
Completion g_boolean(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(argc && args[0].to_boolean()));
}
Completion g_is_nan(const Value&, const Value* args, size_t argc) {
  double d = arg_at(args, argc, 0).to_number();
  return Completion::normal(Value::boolean(d != d));
}
Completion g_is_finite(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(std::isfinite(arg_at(args, argc, 0).to_number())));
}
Completion g_parse_float(const Value&, const Value* args, size_t argc) {
  std::string s = arg_at(args, argc, 0).to_string();
  size_t i = s.find_first_not_of(" \t\n\r\v\f");
  if (i == std::string::npos) return Completion::normal(Value::number(NAN));
  s = s.substr(i);
  if (s.starts_with("Infinity") || s.starts_with("+Infinity")) return Completion::normal(Value::number(INFINITY));
  if (s.starts_with("-Infinity")) return Completion::normal(Value::number(-INFINITY));
  // The longest prefix that reads as a decimal number.
  for (size_t len = s.size(); len > 0; --len) {
    double d = 0;
    std::string_view prefix(s.data(), len);
    if (prefix.back() == 'e' || prefix.back() == 'E' || prefix.find_first_of("xXnN") != std::string_view::npos) continue;
    if (parse_number_text(prefix, d)) return Completion::normal(Value::number(d));
  }
  return Completion::normal(Value::number(NAN));
}
Completion g_parse_int(const Value&, const Value* args, size_t argc) {
  std::string s = arg_at(args, argc, 0).to_string();
  size_t i = s.find_first_not_of(" \t\n\r\v\f");
  if (i == std::string::npos) return Completion::normal(Value::number(NAN));
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  double r = arg_at(args, argc, 1).to_number();
  int radix = r != r ? 0 : static_cast<int>(r);
  if (radix == 0) {
    radix = 10;
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
      radix = 16;
      i += 2;
    }
  } else if (radix == 16 && (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0)) {
    i += 2;
  }
  if (radix < 2 || radix > 36) return Completion::normal(Value::number(NAN));
  double acc = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (d >= radix) break;
    acc = acc * radix + d;
    any = true;
  }
  if (!any) return Completion::normal(Value::number(NAN));
  return Completion::normal(Value::number(neg ? -acc : acc));
}
Completion g_symbol(const Value&, const Value* args, size_t argc) {
  thread_local uint64_t counter = 0;
  std::string key = "@@sym:" + std::to_string(++counter) + ":";
  if (argc) args[0].to_string(key);
  return Completion::normal(Value::new_symbol_from_str(key));
}
Completion g_is_array(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(arg_at(args, argc, 0).is_array()));
}
Completion g_array_of(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::new_array(std::vector<Value>(args, args + argc)));
}
Completion g_array_ctor(const Value&, const Value* args, size_t argc) {
  if (argc == 1 && args[0].is_number()) {
    double n = args[0].as_number();
    if (n < 0 || n > (1 << 24) || std::trunc(n) != n) return throw_error("Invalid array length");
    return Completion::normal(Value::new_array(std::vector<Value>(static_cast<size_t>(n))));
  }
  return Completion::normal(Value::new_array(std::vector<Value>(args, args + argc)));
}
Completion g_object_ctor(const Value&, const Value* args, size_t argc) {
  if (argc && (args[0].is_object() || args[0].is_array() || args[0].is_function())) return Completion::normal(args[0]);
  if (argc && !args[0].is_nullish()) return Completion::normal(Value::object_from_pairs({{"__primitive__", args[0]}}));
  return Completion::normal(Value::new_object());
}
Completion g_object_assign(const Value&, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  for (size_t i = 1; i < argc; ++i) {
    if (!args[i].is_object()) continue;
    auto entries = args[i].props()->entries;
    for (auto& [k, v] : entries)
      if (is_public_key(k)) set_property(target, k, v);
  }
  return Completion::normal(target);
}
Completion g_object_get_prototype_of(const Value&, const Value* args, size_t argc) {
  auto p = get_prototype(arg_at(args, argc, 0));
  return Completion::normal(p ? *p : Value::null());
}
Completion g_object_create(const Value&, const Value* args, size_t argc) {
  Value o = Value::new_object();
  if (arg_at(args, argc, 0).is_object()) set_property(o, "__proto_override__", args[0]);
  return Completion::normal(o);
}
Completion g_object_is(const Value&, const Value* args, size_t argc) {
  const Value &a = arg_at(args, argc, 0), &b = arg_at(args, argc, 1);
  if (a.is_number() && b.is_number()) {
    double x = a.as_number(), y = b.as_number();
    if (x != x && y != y) return Completion::normal(Value::boolean(true));
    return Completion::normal(Value::boolean(x == y && std::signbit(x) == std::signbit(y)));
  }
  return Completion::normal(Value::boolean(strict_equals(a, b)));
}

double math_arg(const Value* args, size_t argc, size_t i) { return primitive_of(arg_at(args, argc, i)).to_number(); }

template <double (*F)(double)>
Completion math_unary(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::number(F(math_arg(args, argc, 0))));
}
double js_round(double d) {
  if (d != d || std::isinf(d)) return d;
  double r = std::floor(d + 0.5);
  return r == 0 && std::signbit(d) ? -0.0 : r;
}
double js_sign(double d) { return d != d ? d : d > 0 ? 1 : d < 0 ? -1 : d; }
Completion math_max(const Value&, const Value* args, size_t argc) {
  double r = -INFINITY;
  for (size_t i = 0; i < argc; ++i) {
    double d = math_arg(args, argc, i);
    if (d != d) return Completion::normal(Value::number(NAN));
    if (d > r || (d == 0 && r == 0 && !std::signbit(d))) r = d;
  }
  return Completion::normal(Value::number(r));
}
Completion math_min(const Value&, const Value* args, size_t argc) {
  double r = INFINITY;
  for (size_t i = 0; i < argc; ++i) {
    double d = math_arg(args, argc, i);
    if (d != d) return Completion::normal(Value::number(NAN));
    if (d < r || (d == 0 && r == 0 && std::signbit(d))) r = d;
  }
  return Completion::normal(Value::number(r));
}
Completion math_pow(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::number(number_exponentiate(math_arg(args, argc, 0), math_arg(args, argc, 1))));
}
Completion math_random(const Value&, const Value*, size_t) {
  thread_local uint64_t state = 0x9E3779B97F4A7C15ull;  // fixed seed: runs are reproducible
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return Completion::normal(Value::number(static_cast<double>(state >> 11) / 9007199254740992.0));
}

// The Function constructor: the arguments' texts become a function source
// run in a fresh root scope.
Completion g_function_ctor(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return compile_and_run(*vm, join_values(args, argc), Env::new_root());
}

Value make_math() {
  return Value::object_from_pairs({
      {"PI", Value::number(M_PI)}, {"E", Value::number(M_E)}, {"LN2", Value::number(M_LN2)},
      {"LN10", Value::number(M_LN10)}, {"SQRT2", Value::number(M_SQRT2)},
      {"floor", Value::new_native(math_unary<std::floor>)}, {"ceil", Value::new_native(math_unary<std::ceil>)},
      {"abs", Value::new_native(math_unary<std::fabs>)}, {"sqrt", Value::new_native(math_unary<std::sqrt>)},
      {"trunc", Value::new_native(math_unary<std::trunc>)}, {"round", Value::new_native(math_unary<js_round>)},
      {"sign", Value::new_native(math_unary<js_sign>)}, {"log", Value::new_native(math_unary<std::log>)},
      {"exp", Value::new_native(math_unary<std::exp>)}, {"sin", Value::new_native(math_unary<std::sin>)},
      {"cos", Value::new_native(math_unary<std::cos>)}, {"tan", Value::new_native(math_unary<std::tan>)},
      {"max", Value::new_native(math_max)}, {"min", Value::new_native(math_min)},
      {"pow", Value::new_native(math_pow)}, {"random", Value::new_native(math_random)},
  });
}

Value callable_object(NativeFn fn, std::vector<std::pair<std::string, Value>> more) {
  more.insert(more.begin(), {"__call__", Value::new_native(fn)});
  return Value::object_from_pairs(std::move(more));
}

}  // namespace

void install_globals(Vm& vm) {
  auto& g = vm.globals;
  Value global_object = Value::new_object();
  g["globalThis"] = global_object;
  g["undefined"] = Value();
  g["NaN"] = Value::number(NAN);
  g["Infinity"] = Value::number(INFINITY);
  g["console"] = make_console_object();
  g["eval"] = Value::new_intrinsic(IntrinsicId::Eval);
  g["Math"] = make_math();
  g["isNaN"] = Value::new_native(g_is_nan);
  g["isFinite"] = Value::new_native(g_is_finite);
  g["parseInt"] = Value::new_native(g_parse_int);
  g["parseFloat"] = Value::new_native(g_parse_float);
  g["Symbol"] = callable_object(g_symbol, {{"iterator", Value::new_symbol_from_str("@@iterator")},
                                           {"asyncIterator", Value::new_symbol_from_str("@@asyncIterator")},
                                           {"toStringTag", Value::new_symbol_from_str("@@toStringTag")},
                                           {"hasInstance", Value::new_symbol_from_str("@@hasInstance")},
                                           {"toPrimitive", Value::new_symbol_from_str("@@toPrimitive")},
                                           {"for", Value::new_native(symbol_for)},
                                           {"keyFor", Value::new_native(symbol_key_for)}});
  g["String"] = callable_object(g_string, {{"__strctor__", Value::boolean(true)}, {"__brand__", Value::from_str("String")}});
  g["Number"] = callable_object(g_number, {{"__brand__", Value::from_str("Number")},
                                           {"MAX_SAFE_INTEGER", Value::number(9007199254740991.0)},
                                           {"MIN_SAFE_INTEGER", Value::number(-9007199254740991.0)},
                                           {"EPSILON", Value::number(2.220446049250313e-16)},
                                           {"MAX_VALUE", Value::number(1.7976931348623157e308)},
                                           {"MIN_VALUE", Value::number(5e-324)},
                                           {"POSITIVE_INFINITY", Value::number(INFINITY)},
                                           {"NEGATIVE_INFINITY", Value::number(-INFINITY)},
                                           {"NaN", Value::number(NAN)},
                                           {"isNaN", Value::new_native(g_is_nan)},
                                           {"parseFloat", Value::new_native(g_parse_float)},
                                           {"parseInt", Value::new_native(g_parse_int)}});
  g["Boolean"] = callable_object(g_boolean, {{"__brand__", Value::from_str("Boolean")}});
  g["Array"] = callable_object(g_array_ctor, {{"__brand__", Value::from_str("Array")},
                                              {"isArray", Value::new_native(g_is_array)},
                                              {"of", Value::new_native(g_array_of)},
                                              {"from", Value::new_intrinsic(IntrinsicId::ArrayFrom)}});
  g["Object"] = callable_object(g_object_ctor, {{"__brand__", Value::from_str("Object")},
                                                {"keys", Value::new_intrinsic(IntrinsicId::ObjectKeys)},
                                                {"values", Value::new_intrinsic(IntrinsicId::ObjectValues)},
                                                {"entries", Value::new_intrinsic(IntrinsicId::ObjectEntries)},
                                                {"assign", Value::new_native(g_object_assign)},
                                                {"create", Value::new_native(g_object_create)},
                                                {"is", Value::new_native(g_object_is)},
                                                {"getPrototypeOf", Value::new_native(g_object_get_prototype_of)}});
  // Prototype objects: the primitive kinds' ones answer with their methods.
  set_property(g["Object"], "prototype", Value::object_from_pairs({}));
  set_property(g["Array"], "prototype", Value::object_from_pairs({{"__proto_kind__", Value::from_str("array")}}));
  set_property(g["String"], "prototype", Value::object_from_pairs({{"__proto_kind__", Value::from_str("string")}}));
  set_property(g["Number"], "prototype", Value::object_from_pairs({{"__proto_kind__", Value::from_str("number")}}));
  g["Function"] = Value::object_from_pairs(
      {{"__call__", Value::new_native(g_function_ctor)}, {"__construct__", Value::new_native(g_function_ctor)},
       {"__brand__", Value::from_str("Function")}, {"__fnctor__", Value::boolean(true)},
       {"prototype", Value::object_from_pairs({{"call", Value::new_intrinsic(IntrinsicId::FnCall)},
                                               {"apply", Value::new_intrinsic(IntrinsicId::FnApply)},
                                               {"bind", Value::new_intrinsic(IntrinsicId::FnBind)}})}});
  install_reflection(vm);
  install_promise(vm);
  install_typed_arrays(vm);
  install_weak_collections(vm);
  install_event_loop_globals(vm);
  for (const char* cls : {"Error", "TypeError", "RangeError", "ReferenceError", "SyntaxError", "EvalError", "URIError"})
    g[cls] = Value::object_from_pairs({{"__errctor__", Value::from_str(cls)}, {"name", Value::from_str(cls)}});
  if (vm.debugger_session) install_debugger_natives(vm);
}

}  // namespace js
