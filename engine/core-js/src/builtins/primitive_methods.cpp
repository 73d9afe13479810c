// Methods of strings and numbers, handed out as natives by the member read.
#include <cmath>

#include "base/utf8.h"
#include "js/builtins.h"
#include "method_table.h"

namespace js {

namespace {

std::u32string scalars(const Value& self) { return base::utf8_to_utf32(self.to_string()); }
Value from_scalars(std::u32string_view s) { return Value::from_string(base::utf32_to_utf8(s)); }

size_t clamp_index(const Value& v, size_t len, size_t fallback, bool relative) {
  if (v.is_undefined()) return fallback;
  double d = v.to_number();
  if (d != d) return 0;
  d = std::trunc(d);
  if (d < 0) d = relative ? std::max(0.0, static_cast<double>(len) + d) : 0;
  return static_cast<size_t>(std::min(d, static_cast<double>(len)));
}

Completion str_index_of(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self), needle = base::utf8_to_utf32(arg_at(args, argc, 0).to_string());
  size_t at = s.find(needle, clamp_index(arg_at(args, argc, 1), s.size(), 0, false));
  return Completion::normal(Value::number(at == std::u32string::npos ? -1 : static_cast<double>(at)));
}
Completion str_last_index_of(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self), needle = base::utf8_to_utf32(arg_at(args, argc, 0).to_string());
  size_t at = s.rfind(needle);
  return Completion::normal(Value::number(at == std::u32string::npos ? -1 : static_cast<double>(at)));
}
Completion str_includes(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(self.to_string().find(arg_at(args, argc, 0).to_string()) != std::string::npos));
}
Completion str_starts_with(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self), needle = base::utf8_to_utf32(arg_at(args, argc, 0).to_string());
  size_t from = clamp_index(arg_at(args, argc, 1), s.size(), 0, false);
  return Completion::normal(Value::boolean(s.substr(from).starts_with(needle)));
}
Completion str_ends_with(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self), needle = base::utf8_to_utf32(arg_at(args, argc, 0).to_string());
  size_t end = clamp_index(arg_at(args, argc, 1), s.size(), s.size(), false);
  return Completion::normal(Value::boolean(s.substr(0, end).ends_with(needle)));
}
Completion str_slice(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self);
  size_t a = clamp_index(arg_at(args, argc, 0), s.size(), 0, true);
  size_t b = clamp_index(arg_at(args, argc, 1), s.size(), s.size(), true);
  return Completion::normal(from_scalars(a < b ? std::u32string_view(s).substr(a, b - a) : U""));
}
Completion str_substring(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self);
  size_t a = clamp_index(arg_at(args, argc, 0), s.size(), 0, false);
  size_t b = clamp_index(arg_at(args, argc, 1), s.size(), s.size(), false);
  if (a > b) std::swap(a, b);
  return Completion::normal(from_scalars(std::u32string_view(s).substr(a, b - a)));
}
Completion str_char_at(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self);
  double d = std::trunc(arg_at(args, argc, 0).to_number());
  if (d != d) d = 0;
  if (d < 0 || d >= static_cast<double>(s.size())) return Completion::normal(Value::from_str(""));
  return Completion::normal(from_scalars(std::u32string_view(s).substr(static_cast<size_t>(d), 1)));
}
Completion str_char_code_at(const Value& self, const Value* args, size_t argc) {
  std::u32string s = scalars(self);
  double d = std::trunc(arg_at(args, argc, 0).to_number());
  if (d != d) d = 0;
  if (d < 0 || d >= static_cast<double>(s.size())) return Completion::normal(Value::number(NAN));
  return Completion::normal(Value::number(static_cast<double>(s[static_cast<size_t>(d)])));
}
Completion str_upper(const Value& self, const Value*, size_t) {
  std::string s = self.to_string();
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return Completion::normal(Value::from_string(std::move(s)));
}
Completion str_lower(const Value& self, const Value*, size_t) {
  std::string s = self.to_string();
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return Completion::normal(Value::from_string(std::move(s)));
}
Completion str_trim(const Value& self, const Value*, size_t) {
  std::string s = self.to_string();
  size_t a = s.find_first_not_of(" \t\n\r\v\f");
  if (a == std::string::npos) return Completion::normal(Value::from_str(""));
  size_t b = s.find_last_not_of(" \t\n\r\v\f");
  return Completion::normal(Value::from_string(s.substr(a, b - a + 1)));
}
Completion str_repeat(const Value& self, const Value* args, size_t argc) {
  double n = arg_at(args, argc, 0).to_number();
  std::string s = self.to_string();
  if (n != n) n = 0;
  if (n < 0 || n == INFINITY) return throw_error("Invalid count value: " + number_to_string(n));
  if (s.size() * n > (1 << 28)) return throw_error("Invalid string length");
  std::string out;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) out += s;
  return Completion::normal(Value::from_string(std::move(out)));
}
Completion str_concat(const Value& self, const Value* args, size_t argc) {
  std::string s = self.to_string();
  for (size_t i = 0; i < argc; ++i) args[i].to_string(s);
  return Completion::normal(Value::from_string(std::move(s)));
}
Completion str_split(const Value& self, const Value* args, size_t argc) {
  std::string s = self.to_string();
  std::vector<Value> out;
  if (arg_at(args, argc, 0).is_undefined()) {
    out.push_back(Value::from_string(std::move(s)));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  std::string sep = args[0].to_string();
  if (sep.empty()) {
    for (char32_t c : base::utf8_to_utf32(s)) out.push_back(Value::from_char(c));
    return Completion::normal(Value::new_array(std::move(out)));
  }
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string::npos) break;
    out.push_back(Value::from_string(s.substr(start, at - start)));
    start = at + sep.size();
  }
  out.push_back(Value::from_string(s.substr(start)));
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion fn_to_string(const Value& self, const Value*, size_t) {
  if (self.is_function()) return Completion::normal(Value::from_string(self.to_string()));
  return Completion::normal(Value::from_str("function () { [native code] }"));
}

}  // namespace

Value function_to_string_native() { return shared_native(fn_to_string); }

Value string_method_native(std::string_view name) {
  static constexpr std::pair<std::string_view, NativeFn> kTable[] = {
      {"indexOf", str_index_of},   {"lastIndexOf", str_last_index_of}, {"includes", str_includes},
      {"startsWith", str_starts_with}, {"endsWith", str_ends_with},   {"slice", str_slice},
      {"substring", str_substring}, {"charAt", str_char_at},         {"charCodeAt", str_char_code_at},
      {"toUpperCase", str_upper},  {"toLowerCase", str_lower},         {"trim", str_trim},
      {"repeat", str_repeat},      {"concat", str_concat},             {"split", str_split}};
  if (const NativeFn* fn = find_method_entry(kTable, name)) return shared_native(*fn);
  return Value();
}

Value number_method_native(std::string_view name) {
  if (Value v = number_format_native(name); !v.is_undefined()) return v;
  if (name == "toLocaleString") return shared_native(native_this_to_string);
  return Value();
}

}  // namespace js
