// The legacy escape/unescape globals (ECMA-262 §B.2.1) and the form
// encoding of names and values. The engine's strings are UTF-8, so escape
// writes a character beyond U+FFFF as its two UTF-16 code units and unescape
// joins a %u surrogate pair back into one character; a lone surrogate,
// which no engine string can hold, stays as the literal text that spelled it.
#include <string>

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool is_ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The characters escape copies (ECMA-262 §B.2.1.1: alphanumerics and "@*_+-./").
bool escape_keeps(char32_t c) {
  return is_ascii_alnum(c) || c == '@' || c == '*' || c == '_' || c == '+' || c == '-' || c == '.' || c == '/';
}

// The characters component-mode URI encoding copies (ECMA-262 §19.2.6.5
// uriUnreserved: alphanumerics and "-_.!~*'()").
bool component_keeps(unsigned char c) {
  return is_ascii_alnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' ||
         c == '(' || c == ')';
}

void append_percent_byte(std::string& out, unsigned value) {
  out += '%';
  out += kHexDigits[(value >> 4) & 0xF];
  out += kHexDigits[value & 0xF];
}

void append_unit(std::string& out, unsigned unit) {
  out += "%u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The number `count` hexadecimal digits from `at` spell, or -1.
long hex_run(const std::u32string& chars, size_t at, size_t count) {
  if (at + count > chars.size()) return -1;
  long v = 0;
  for (size_t i = 0; i < count; ++i) {
    int d = hex_value(chars[at + i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The text of the argument, as ToString gives it (an object's own
// conversion methods run inside a script).
Completion argument_text(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (Vm* vm = current_vm(); vm && v.is_object()) return coerce_to_string(*vm, v);
  if (v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  if (v.is_str()) return Completion::normal(v);
  return Completion::normal(Value::from_string(v.to_string()));
}

}  // namespace

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::utf8_next(text, pos);
    if (escape_keeps(c)) out += static_cast<char>(c);
    else if (c <= 0xFF) append_percent_byte(out, static_cast<unsigned>(c));
    else if (c <= 0xFFFF) append_unit(out, static_cast<unsigned>(c));
    else {
      append_unit(out, 0xD800 + ((static_cast<unsigned>(c) - 0x10000) >> 10));
      append_unit(out, 0xDC00 + ((static_cast<unsigned>(c) - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string unescape_text(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) chars.push_back(base::utf8_next(text, pos));
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < chars.size();) {
    if (chars[i] == '%') {
      if (i + 1 < chars.size() && chars[i + 1] == 'u') {
        const long unit = hex_run(chars, i + 2, 4);
        if (unit >= 0 && (unit < 0xD800 || unit > 0xDFFF)) {
          base::utf8_append(out, static_cast<char32_t>(unit));
          i += 6;
          continue;
        }
        // A high surrogate followed by a %u low surrogate is one character.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 7 < chars.size() && chars[i + 6] == '%' && chars[i + 7] == 'u') {
          const long low = hex_run(chars, i + 8, 4);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            base::utf8_append(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
            i += 12;
            continue;
          }
        }
      }
      if (const long byte = hex_run(chars, i + 1, 2); byte >= 0) {
        base::utf8_append(out, static_cast<char32_t>(byte));
        i += 3;
        continue;
      }
    }
    base::utf8_append(out, chars[i]);
    ++i;
  }
  return out;
}

std::string form_urlencode(std::string_view text) {
  // Component-mode percent-encoding of the UTF-8 bytes with each "%20" then
  // written "+": a space is the only byte that encodes as "%20".
  std::string out;
  out.reserve(text.size());
  for (unsigned char byte : text) {
    if (byte == ' ') out += '+';
    else if (component_keeps(byte)) out += static_cast<char>(byte);
    else append_percent_byte(out, byte);
  }
  return out;
}

Completion escape_native(const Value&, const Value* args, size_t argc) {
  Completion text = argument_text(args, argc);
  if (text.thrown) return text;
  return Completion::normal(Value::from_string(escape_text(text.value.str())));
}

Completion unescape_native(const Value&, const Value* args, size_t argc) {
  Completion text = argument_text(args, argc);
  if (text.thrown) return text;
  return Completion::normal(Value::from_string(unescape_text(text.value.str())));
}

}  // namespace js
