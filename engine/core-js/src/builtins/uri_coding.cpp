// Percent-encoding and decoding of text: the four URI globals (ECMA-262
// §19.2.6) and the lenient decoder URL parameters use. Strings are UTF-8
// scalar values, so a lone surrogate never reaches the encoder and the
// encoder cannot fail.
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "builtins/argument_conversions.h"
#include "js/builtins.h"

namespace js {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// ECMA-262 §19.2.6.5: the unreserved marks beside letters and digits, and
// the reserved set (with "#") that encodeURI keeps and decodeURI leaves encoded.
constexpr std::string_view kUriMarks = "-_.!~*'()";
constexpr std::string_view kUriReserved = ";/?:@&=+$,#";

bool uri_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int uri_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at text[i] ("%" and two hex digits), or -1.
int uri_escape_at(std::string_view text, size_t i) {
  if (i + 2 >= text.size() || text[i] != '%') return -1;
  const int hi = uri_hex_value(text[i + 1]), lo = uri_hex_value(text[i + 2]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}


Completion uri_malformed() { return throw_error("URIError: URI malformed"); }

// ECMA-262 §19.2.6.1 Decode: each escape sequence must spell one
// well-formed UTF-8 character (no overlong form, no surrogate, nothing past
// U+10FFFF); an escaped character of `preserved` stays as written.
Completion uri_decode_strict(std::string_view text, std::string_view preserved) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      out += text[i++];
      continue;
    }
    const int first = uri_escape_at(text, i);
    if (first < 0) return uri_malformed();
    if (first < 0x80) {
      const char c = static_cast<char>(first);
      if (preserved.find(c) != std::string_view::npos) out.append(text.substr(i, 3));
      else out += c;
      i += 3;
      continue;
    }
    size_t n = 0;
    if ((first & 0xE0) == 0xC0) n = 2;
    else if ((first & 0xF0) == 0xE0) n = 3;
    else if ((first & 0xF8) == 0xF0) n = 4;
    else return uri_malformed();
    std::string bytes(1, static_cast<char>(first));
    size_t at = i + 3;
    for (size_t k = 1; k < n; ++k, at += 3) {
      const int b = uri_escape_at(text, at);
      if (b < 0 || (b & 0xC0) != 0x80) return uri_malformed();
      bytes += static_cast<char>(b);
    }
    // utf8_valid refuses overlong forms, surrogates and values past U+10FFFF.
    if (!base::utf8_valid(bytes)) return uri_malformed();
    out += bytes;
    i = at;
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

}  // namespace

std::string uri_encode(std::string_view text, bool keep_reserved) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (uri_alnum(c) || kUriMarks.find(ch) != std::string_view::npos ||
        (keep_reserved && kUriReserved.find(ch) != std::string_view::npos)) {
      out += ch;
    } else {
      out += '%';
      out += kUpperHex[c >> 4];
      out += kUpperHex[c & 15];
    }
  }
  return out;
}

std::string uri_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const int b = uri_escape_at(text, i);
    if (b >= 0) {
      bytes += static_cast<char>(b);
      i += 3;
    } else {
      bytes += text[i++];
    }
  }
  // Ill-formed sequences become U+FFFD, one per maximal ill-formed part.
  return base::utf8_valid(bytes) ? bytes : base::utf8_lossy(bytes);
}

Completion encode_uri_component_native(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (auto thrown = text_of_arg(arg_at(args, argc, 0), text)) return std::move(*thrown);
  return Completion::normal(Value::from_string(uri_encode(text, false)));
}
Completion encode_uri_native(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (auto thrown = text_of_arg(arg_at(args, argc, 0), text)) return std::move(*thrown);
  return Completion::normal(Value::from_string(uri_encode(text, true)));
}
Completion decode_uri_component_native(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (auto thrown = text_of_arg(arg_at(args, argc, 0), text)) return std::move(*thrown);
  return uri_decode_strict(text, "");
}
Completion decode_uri_native(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (auto thrown = text_of_arg(arg_at(args, argc, 0), text)) return std::move(*thrown);
  return uri_decode_strict(text, kUriReserved);
}


}  // namespace js
