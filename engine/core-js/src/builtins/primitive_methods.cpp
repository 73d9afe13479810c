// Methods of strings and numbers, handed out as natives by the member read.
#include <cmath>
#include <optional>

#include "base/utf8.h"
#include "builtins/regex_methods.h"
#include "js/builtins.h"
#include "method_table.h"

namespace js {

namespace {

// A string method's receiver as stored. The methods count positions in
// Unicode scalar values of the text read as UTF-8, each ill-formed sequence
// one U+FFFD: ill-formed text is worked on in its replaced form, which has
// the same scalars, so every position below is a byte offset of well-formed
// UTF-8 and no call widens the text.
class ReceiverText {
 public:
  explicit ReceiverText(const Value& self) {
    if (self.is_str() && self.str_data()->well_formed()) {
      data_ = self.str_data();
      return;
    }
    std::string text = self.to_string();
    own_ = make_rc<StrData>(base::utf8_valid(text) ? std::move(text) : base::utf8_lossy(text));
    data_ = own_.get();
  }
  std::string_view bytes() const { return data_->text; }
  size_t length() const { return data_->chars; }
  // The byte offset of scalar `index` (<= length()).
  size_t byte_at(size_t index) const {
    if (data_->ascii) return index;
    return index < data_->chars ? data_->byte_of_scalar(index) : data_->text.size();
  }
  // The scalar position of byte offset `at`, counted on from `from`, the
  // byte offset of scalar `from_index`.
  size_t index_at(size_t at, size_t from, size_t from_index) const {
    if (data_->ascii) return at;
    size_t n = from_index;
    for (size_t i = from; i < at; ++i) n += (static_cast<unsigned char>(data_->text[i]) & 0xC0) != 0x80;
    return n;
  }
  // The bytes of scalars [a, b).
  std::string_view scalars(size_t a, size_t b) const {
    size_t from = byte_at(a);
    return bytes().substr(from, byte_at(b) - from);
  }

 private:
  const StrData* data_ = nullptr;
  Rc<StrData> own_;
};

// A search text, in the replaced form when it is ill-formed. In well-formed
// text a byte match of well-formed UTF-8 starts and ends on scalar
// boundaries, so byte searches give the scalar results.
std::string search_text(const Value& v) {
  std::string text = v.to_string();
  return base::utf8_valid(text) ? text : base::utf8_lossy(text);
}

size_t clamp_index(const Value& v, size_t len, size_t fallback, bool relative) {
  if (v.is_undefined()) return fallback;
  double d = v.to_number();
  if (d != d) return 0;
  d = std::trunc(d);
  if (d < 0) d = relative ? std::max(0.0, static_cast<double>(len) + d) : 0;
  return static_cast<size_t>(std::min(d, static_cast<double>(len)));
}

// The scalar `at` names (truncated, NaN as 0), or none past either end.
std::optional<size_t> char_position(const Value& at, size_t len) {
  double d = std::trunc(at.to_number());
  if (d != d) d = 0;
  if (d < 0 || d >= static_cast<double>(len)) return std::nullopt;
  return static_cast<size_t>(d);
}

Completion str_index_of(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  std::string needle = search_text(arg_at(args, argc, 0));
  size_t from = clamp_index(arg_at(args, argc, 1), s.length(), 0, false);
  size_t start = s.byte_at(from);
  size_t at = s.bytes().find(needle, start);
  if (at == std::string_view::npos) return Completion::normal(Value::number(-1));
  return Completion::normal(Value::number(static_cast<double>(s.index_at(at, start, from))));
}
Completion str_last_index_of(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  size_t at = s.bytes().rfind(search_text(arg_at(args, argc, 0)));
  if (at == std::string_view::npos) return Completion::normal(Value::number(-1));
  return Completion::normal(Value::number(static_cast<double>(s.index_at(at, 0, 0))));
}
Completion str_includes(const Value& self, const Value* args, size_t argc) {
  std::string own;
  std::string_view text = self.is_str() ? self.str() : std::string_view(own = self.to_string());
  return Completion::normal(Value::boolean(text.find(arg_at(args, argc, 0).to_string()) != std::string_view::npos));
}
Completion str_starts_with(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  std::string needle = search_text(arg_at(args, argc, 0));
  size_t from = clamp_index(arg_at(args, argc, 1), s.length(), 0, false);
  return Completion::normal(Value::boolean(s.bytes().substr(s.byte_at(from)).starts_with(needle)));
}
Completion str_ends_with(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  std::string needle = search_text(arg_at(args, argc, 0));
  size_t end = clamp_index(arg_at(args, argc, 1), s.length(), s.length(), false);
  return Completion::normal(Value::boolean(s.bytes().substr(0, s.byte_at(end)).ends_with(needle)));
}
Completion str_slice(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  size_t a = clamp_index(arg_at(args, argc, 0), s.length(), 0, true);
  size_t b = clamp_index(arg_at(args, argc, 1), s.length(), s.length(), true);
  return Completion::normal(Value::from_str(a < b ? s.scalars(a, b) : std::string_view()));
}
Completion str_substring(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  size_t a = clamp_index(arg_at(args, argc, 0), s.length(), 0, false);
  size_t b = clamp_index(arg_at(args, argc, 1), s.length(), s.length(), false);
  if (a > b) std::swap(a, b);
  return Completion::normal(Value::from_str(s.scalars(a, b)));
}
Completion str_char_at(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  std::optional<size_t> at = char_position(arg_at(args, argc, 0), s.length());
  if (!at) return Completion::normal(Value::from_str(""));
  return Completion::normal(char_str(s.scalars(*at, *at + 1)));
}
Completion str_char_code_at(const Value& self, const Value* args, size_t argc) {
  ReceiverText s(self);
  std::optional<size_t> at = char_position(arg_at(args, argc, 0), s.length());
  if (!at) return Completion::normal(Value::number(NAN));
  size_t pos = s.byte_at(*at);
  return Completion::normal(Value::number(static_cast<double>(base::utf8_next(s.bytes(), pos))));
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
  if (args[0].is_heap_kind(HeapKind::Regex)) return string_regex_split(self, args[0], arg_at(args, argc, 1));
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
