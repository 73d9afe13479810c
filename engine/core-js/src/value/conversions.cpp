// Text, number and truth forms of values, strict equality and property keys.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/debug_quote.h"
#include "base/env.h"
#include "base/float_text.h"
#include "base/utf8.h"
#include "js/bytecode.h"
#include "js/regex.h"
#include "js/dom_wrappers.h"
#include "js/env.h"
#include "js/number_text.h"
#include "js/object.h"
#include "js/value.h"

namespace js {

namespace {

// Conversions that follow hidden slots or nested elements ("__primitive__",
// "__proxy_target__", arrays in arrays) recurse; past this depth they stop
// with the plain answer instead of exhausting the native stack.
constexpr int kMaxConversionDepth = 2000;
thread_local int t_conversion_depth = 0;

struct ConversionDepth {
  bool ok;
  ConversionDepth() : ok(++t_conversion_depth <= kMaxConversionDepth) {}
  ~ConversionDepth() { --t_conversion_depth; }
};

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The decimal grammar of string-to-number conversion on a trimmed text.
bool parse_decimal_text(std::string_view t, double& out) {
  std::string_view body = t;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // ECMA-262 StrDecimalLiteral: "Infinity", exactly, is the only infinity text
  // ("inf", "INF" and "nan" are no numbers).
  if (body == "Infinity") {
    out = negative ? -INFINITY : INFINITY;
    return true;
  }
  size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    size_t exp_digits = 0;
    while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++exp_digits;
    if (exp_digits == 0) return false;
    i = j;
  }
  if (i != body.size()) return false;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset past the range; strtod gives the
    // overflow infinity or the underflow zero.
    std::string text(body);
    out = std::strtod(text.c_str(), nullptr);
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return false;
  }
  if (negative) out = -out;
  return true;
}

double string_to_number(std::string_view s) {
  std::string_view t = trim_string_space(s);
  if (t.empty()) return 0;
  if (t.size() >= 2 && t[0] == '0') {
    int radix = 0;
    char p = t[1];
    if (p == 'x' || p == 'X') radix = 16;
    if (p == 'o' || p == 'O') radix = 8;
    if (p == 'b' || p == 'B') radix = 2;
    if (radix) {
      // ECMA-262 §7.1.4.1.1: a radix literal has no sign, before or after its prefix.
      std::string_view rest = t.substr(2);
      if (rest.empty()) return NAN;
      unsigned __int128 acc = 0;
      for (char ch : rest) {
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        if (d < 0 || d >= radix) return NAN;
        acc = acc * radix + d;
        if (acc > (static_cast<unsigned __int128>(1) << 63)) return NAN;
      }
      if (acc == (static_cast<unsigned __int128>(1) << 63)) return NAN;
      return static_cast<double>(acc);
    }
  }
  if (t == "Infinity" || t == "+Infinity") return INFINITY;
  if (t == "-Infinity") return -INFINITY;
  double out = 0;
  return parse_decimal_text(t, out) ? out : NAN;
}

std::string bigint_text(i128 v) {
  if (v == 0) return "0";
  bool neg = v < 0;
  auto u = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  std::string digits;
  while (u) {
    digits.push_back(static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  if (neg) digits.push_back('-');
  return {digits.rbegin(), digits.rend()};
}

void object_to_string(const Value& v, std::string& out) {
  ConversionDepth depth;
  if (!depth.ok) return;
  if (auto prim = get_own(v, "__primitive__")) {
    prim->to_string(out);
    return;
  }
  if (has_own(v, "__errname__") || has_own(v, "stack")) {
    // An error of a derived class names itself through its prototype.
    auto name = get_own_slot(v, "name");
    if (!name || name->is_undefined()) name = get_own(v, "__errname__");
    auto message = get_own(v, "message");
    std::string n = name && !name->is_undefined() ? name->to_string() : "Error";
    std::string m = message && !message->is_undefined() ? message->to_string() : "";
    out += n;
    if (!m.empty()) out += ": " + m;
    return;
  }
  if (auto ts = get_own(v, "toString"); ts && ts->is_heap_kind(HeapKind::Native)) {
    Completion r = ts->native_fn()(v, nullptr, 0);
    if (!r.thrown && !r.value.is_array() && !r.value.is_object()) {
      r.value.to_string(out);
      return;
    }
  }
  std::string tag = class_name_of(v);
  if (tag == "Object" && base::env_value_now("OMBRIX_TRACE_OPAQUE")) {
    std::vector<std::string> keys;
    for (const auto& [k, _] : v.props()->entries) {
      if (keys.size() == 12) break;
      keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    std::string ctor = "?";
    if (auto proto = get_own(v, "__proto_override__"); proto && proto->is_object()) {
      if (auto c = get_own(*proto, "constructor"); c && c->is_object()) {
        if (auto n = get_own(*c, "name")) ctor = n->to_string();
      }
    }
    std::string line = "[opaque] ctor=" + ctor + " keys: ";
    for (size_t i = 0; i < keys.size(); ++i) line += (i ? "," : "") + keys[i];
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  out += "[object ";
  out += tag;
  out += "]";
}

// The arrays whose text or number form is being worked out on this thread: an
// array met again inside its own conversion gives the empty text or NaN,
// so an array that contains itself converts without unbounded recursion.
thread_local std::vector<const ArrayData*> t_arrays_in_text;
thread_local std::vector<const ArrayData*> t_arrays_in_number;

struct ArrayInProgress {
  std::vector<const ArrayData*>& set;
  bool entered = false;
  ArrayInProgress(std::vector<const ArrayData*>& s, const ArrayData* data) : set(s) {
    for (const ArrayData* seen : set)
      if (seen == data) return;
    set.push_back(data);
    entered = true;
  }
  ~ArrayInProgress() {
    if (entered) set.pop_back();
  }
};

}  // namespace

std::string_view trim_string_space(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t p = start;
    char32_t c = base::utf8_next(s, p);
    if (!is_unicode_space(c)) break;
    start = p;
  }
  size_t end = s.size();
  while (end > start) {
    size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80) --back;
    size_t p = back;
    char32_t c = base::utf8_next(s, p);
    if (!is_unicode_space(c)) break;
    end = back;
  }
  return s.substr(start, end - start);
}

// Keys of symbols: "@@sym:N:description" for Symbol(), "@@for:key" for
// Symbol.for, "@@name" for the well-known symbols (ECMA-262 §6.1.5.1).
std::string symbol_description(std::string_view key) {
  if (key.starts_with("@@")) key.remove_prefix(2);
  if (key.starts_with("sym:")) {
    size_t colon = key.find(':', 4);
    return colon == std::string_view::npos ? std::string() : std::string(key.substr(colon + 1));
  }
  if (key.starts_with("for:")) return std::string(key.substr(4));
  return "Symbol." + std::string(key);
}

std::string class_name_of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Undefined: return "Undefined";
    case ValueKind::Null: return "Null";
    case ValueKind::Number: return "Number";
    case ValueKind::Bool: return "Boolean";
    case ValueKind::Str: return "String";
    case ValueKind::Symbol: return "Symbol";
    case ValueKind::BigInt: return "BigInt";
    case ValueKind::Regex: return "RegExp";
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic: return "Function";
    case ValueKind::Array: return "Array";
    case ValueKind::Dom: {
      if (v.is_window()) return "Window";
      auto reading = v.dom_document()->borrow();
      return std::string(dom_node_class_name(*reading, v.dom_node()));
    }
    case ValueKind::DomStyle: return "CSSStyleDeclaration";
    case ValueKind::DomClassList: return "DOMTokenList";
    case ValueKind::DomDataset: return "DOMStringMap";
    case ValueKind::CanvasCtx: return "CanvasRenderingContext2D";
    case ValueKind::Object: break;
  }
  // An ordinary object: an explicit tag (Symbol.toStringTag), the class
  // its constructor stored, then what its engine slots say it is.
  const PropList& p = *v.props();
  ReadBorrow borrow(p.borrow);
  auto text_of = [&](std::string_view key) -> std::optional<std::string> {
    auto at = find_own_property(p, key);
    if (!at || !p.entries[*at].second.is_str()) return std::nullopt;
    return std::string(p.entries[*at].second.str());
  };
  if (auto tag = text_of("@@toStringTag")) return *tag;
  // An inherited tag as Get(O, @@toStringTag) finds it (ECMA-262
  // §20.1.3.6): a text data property of an object on the chain.
  std::optional<Value> link = get_prototype(v);
  for (int depth = 0; link && link->is_object() && link->props() != v.props() && depth < 64; ++depth) {
    const PropList& lp = *link->props();
    ReadBorrow link_borrow(lp.borrow);
    if (auto at = find_own_property(lp, "@@toStringTag"))
      if (lp.entries[*at].second.is_str()) return std::string(lp.entries[*at].second.str());
    link = get_prototype(*link);
  }
  if (auto tag = text_of("__class__")) return *tag;
  if (find_own_property(p, "__mapdata__")) return "Map";
  if (find_own_property(p, "__setdata__")) return "Set";
  if (p.promise) return "Promise";
  if (auto tag = text_of("__ta")) return *tag;
  // Dates and errors keep their state in slots of their own (ECMA-262
  // §20.1.3.6 gives them the builtin tags "Date" and "Error").
  if (find_own_property(p, "__time__")) return "Date";
  if (find_own_property(p, "__errname__")) return "Error";
  return "Object";
}

bool parse_number_text(std::string_view text, double& out) {
  std::string_view t = trim_string_space(text);
  if (t.empty()) return false;
  return parse_decimal_text(t, out);
}

void Value::to_string(std::string& out) const {
  switch (kind()) {
    case ValueKind::Number: {
      char buf[kNumberTextMax];
      out.append(buf, number_to_chars(as_number(), buf));
      return;
    }
    case ValueKind::Undefined: out += "undefined"; return;
    case ValueKind::Null: out += "null"; return;
    case ValueKind::Bool: out += as_bool() ? "true" : "false"; return;
    case ValueKind::Str: out += str(); return;
    case ValueKind::Symbol: out += "Symbol(" + symbol_description(str()) + ")"; return;
    case ValueKind::BigInt: out += bigint_text(bigint()); return;
    case ValueKind::Regex: out += "/" + regexp_source_text(regex()->source) + "/" + regex()->flags; return;
    case ValueKind::Function: {
      const FnDef* def = fn_def();
      // The text it was written as (ECMA-262 §20.2.3.5); what the front end
      // made shows its name and parameters.
      if (def->written && *def->written) {
        out += def->written->view();
        return;
      }
      out += "function ";
      if (def->name) out += def->name->text;
      out += "(";
      for (size_t i = 0; i < def->params->size(); ++i) {
        if (i) out += ", ";
        out += (*def->params)[i];
      }
      out += ") { }";
      return;
    }
    case ValueKind::Native:
    case ValueKind::Intrinsic: out += "function"; return;
    case ValueKind::Array: {
      const ArrayData* data = array_data();
      ConversionDepth depth;
      if (!depth.ok) return;
      ArrayInProgress guard(t_arrays_in_text, data);
      if (!guard.entered) return;
      std::vector<Value> items = data->items;  // no borrow across element conversions
      for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        if (!items[i].is_nullish()) items[i].to_string(out);
      }
      return;
    }
    case ValueKind::Object: object_to_string(*this, out); return;
    case ValueKind::DomStyle: out += "[object CSSStyleDeclaration]"; return;
    case ValueKind::DomDataset: out += "[object DOMStringMap]"; return;
    case ValueKind::CanvasCtx: out += "[object CanvasRenderingContext2D]"; return;
    case ValueKind::Dom:
      if (is_window()) {
        out += "[object Window]";
        return;
      }
      dom_node_text(dom_document(), dom_node(), out);
      return;
    case ValueKind::DomClassList: {
      std::vector<std::string> tokens;
      {
        auto reading = dom_document()->borrow();
        tokens = class_tokens(*reading, dom_node());
      }
      for (size_t i = 0; i < tokens.size(); ++i) {
        if (i) out += " ";
        out += tokens[i];
      }
      return;
    }
  }
}

std::string Value::to_string_consuming() && {
  std::string out;
  to_string(out);
  Value released(std::move(*this));
  return out;
}

std::string Value::to_string_and_release(Value other) const {
  std::string out;
  to_string(out);
  return out;  // `other` goes with the return
}

double Value::to_number() const {
  switch (kind()) {
    case ValueKind::Number: return as_number();
    case ValueKind::Undefined: return NAN;
    case ValueKind::Null: return 0;
    case ValueKind::Bool: return as_bool() ? 1 : 0;
    case ValueKind::Str: return string_to_number(str());
    case ValueKind::BigInt: return static_cast<double>(bigint());
    case ValueKind::Array: {
      ConversionDepth depth;
      if (!depth.ok) return NAN;
      ArrayInProgress guard(t_arrays_in_number, array_data());
      if (!guard.entered) return NAN;
      const auto& items = array_data()->items;
      if (items.empty()) return 0;
      if (items.size() == 1) return Value(items[0]).to_number();
      return NAN;
    }
    case ValueKind::Object: {
      ConversionDepth depth;
      if (!depth.ok) return NAN;
      if (auto p = get_own(*this, "__primitive__")) return p->to_number();
      if (auto t = get_own(*this, "__time__")) return t->to_number();
      return NAN;
    }
    default: return NAN;
  }
}

bool Value::to_boolean() const {
  switch (kind()) {
    case ValueKind::Number: {
      double d = as_number();
      return !(d == 0 || d != d);
    }
    case ValueKind::Str: return !str().empty();
    case ValueKind::BigInt: return bigint() != 0;
    case ValueKind::Undefined:
    case ValueKind::Null: return false;
    case ValueKind::Bool: return as_bool();
    default: return true;
  }
}

bool strict_equals(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  if (ka != kb) return false;
  switch (ka) {
    case ValueKind::Number: return a.as_number() == b.as_number();
    case ValueKind::Undefined:
    case ValueKind::Null: return true;
    case ValueKind::Bool: return a.bits() == b.bits();
    case ValueKind::Str:
    case ValueKind::Symbol: return a.str() == b.str();
    case ValueKind::BigInt: return a.bigint() == b.bigint();
    case ValueKind::Regex:
    case ValueKind::Array:
    case ValueKind::Object:
    case ValueKind::Native: return a.cell()->a == b.cell()->a;
    case ValueKind::Function: return a.fn_def() == b.fn_def() && a.fn_env() == b.fn_env();
    // One built-in per id, except those made with words (an exported
    // WebAssembly function names its instance and function in them).
    case ValueKind::Intrinsic:
      return a.intrinsic_id() == b.intrinsic_id() && a.intrinsic_first_word() == b.intrinsic_first_word() &&
             a.intrinsic_second_word() == b.intrinsic_second_word();
    // Node id, document, and whether it is the window.
    default:
      (void)a.dom_node();  // a moved node's wrappers name its new place first
      (void)b.dom_node();
      return a.cell()->a == b.cell()->a && a.cell()->c == b.cell()->c && a.cell()->intrinsic == b.cell()->intrinsic;
  }
}

std::string to_property_key(const Value& v) {
  if (v.is_heap_kind(HeapKind::Symbol)) return std::string(v.str());
  return v.to_string();
}

std::string Value::debug_listing() const {
  switch (kind()) {
    case ValueKind::Number: {
      double d = as_number();
      if (d != d) return "Number(NaN)";
      if (d == INFINITY) return "Number(inf)";
      if (d == -INFINITY) return "Number(-inf)";
      return "Number(" + number_to_string(d) + ")";
    }
    case ValueKind::Undefined: return "Undefined";
    case ValueKind::Null: return "Null";
    case ValueKind::Bool: return as_bool() ? "Bool(true)" : "Bool(false)";
    case ValueKind::Str: return "Str(" + base::debug_quoted(str()) + ")";
    case ValueKind::Symbol: return "Symbol(" + base::debug_quoted(str()) + ")";
    case ValueKind::BigInt: return "BigInt(" + bigint_text(bigint()) + ")";
    case ValueKind::Regex: return "RegexV(/" + regex()->source + "/" + regex()->flags + ")";
    case ValueKind::Function: return "Function";
    case ValueKind::Native: return "Native";
    case ValueKind::Intrinsic: return std::string("Intrinsic(") + intrinsic_name(intrinsic_id()) + ")";
    case ValueKind::Array: return "Array(len=" + std::to_string(array_data()->items.size()) + ")";
    case ValueKind::Object: return "Object(len=" + std::to_string(props()->entries.size()) + ")";
    default: return std::string(value_kind_name(kind())) + "(" + std::to_string(dom_node()) + ")";
  }
}

const char* type_of(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Number: return "number";
    case ValueKind::Undefined: return "undefined";
    case ValueKind::Null: return "object";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Str: return "string";
    case ValueKind::Symbol: return "symbol";
    case ValueKind::BigInt: return "bigint";
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic: return "function";
    case ValueKind::Object: {
      ConversionDepth depth;
      if (!depth.ok) return "object";
      // A list that never took a callable slot answers at once.
      if (!v.props()->entries.may_be_callable()) return "object";
      // A proxy is a function exactly when it was made over one.
      for (const char* key :
           {"__proxy_call__", "__call__", "__construct__", "__errctor__", "__promise_ctor__", "__bound_target__", "__dom_iface__"})
        if (has_own(v, key)) return "function";
      return "object";
    }
    default: return "object";
  }
}

bool is_callable(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic: return true;
    case ValueKind::Object: {
      // A list that never took a callable slot answers at once.
      if (!v.props()->entries.may_be_callable()) return false;
      Value cur = v;
      for (int depth = 0; depth < 64; ++depth) {
        if (has_own(cur, "__proxy_call__") || has_own(cur, "__call__") || has_own(cur, "__errctor__") || has_own(cur, "__construct__") ||
            has_own(cur, "__strctor__") || has_own(cur, "__fnctor__"))
          return true;
        auto target = get_own(cur, "__bound_target__");
        if (!target) return false;
        if (!target->is_object()) return is_callable(*target);
        cur = *target;
      }
      return false;
    }
    default: return false;
  }
}

}  // namespace js
