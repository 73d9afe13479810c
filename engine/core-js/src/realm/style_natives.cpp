// The page's style as script asks for it: CSS.escape, CSS.supports,
// matchMedia and getComputedStyle. Each converts its arguments and hands
// over to the CSS engine; the objects they answer are snapshots.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "css/media_query.h"
#include "css/style_document.h"
#include "css/supports.h"
#include "dom/computed_style.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

namespace {

void append_code_point_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  if (c >= 16) out += kHex[c >> 4];
  out += kHex[c & 15];
  out += ' ';
}

bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// CSSOM §2.1 "serialize an identifier". Bytes of 0x80 and above (every
// non-ASCII character) are copied as they are, so the walk needs no decoding.
std::string css_escape_identifier(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
    } else if (c < 0x20 || c == 0x7F || (i == 0 && is_ascii_digit(c)) ||
               (i == 1 && is_ascii_digit(c) && text[0] == '-')) {
      append_code_point_escape(out, c);
    } else if (i == 0 && c == '-' && text.size() == 1) {
      out += "\\-";
    } else if (c >= 0x80 || c == '-' || c == '_' || is_ascii_digit(c) || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z')) {
      out += static_cast<char>(c);
    } else {
      out += '\\';
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The condition CSS.supports tests: one argument is a condition (wrapped in
// parentheses unless it starts with one), two are a property and a value.
std::string css_supports_condition(const Value* args, size_t argc) {
  if (argc >= 2) {
    std::string property = args[0].to_string();
    std::string value = args[1].to_string();
    return "(" + std::string(base::trim_white_space(property)) + ": " + std::string(base::trim_white_space(value)) +
           ")";
  }
  std::string text = args[0].to_string();
  std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.starts_with('(')) return std::string(trimmed);
  return "(" + std::string(trimmed) + ")";
}

Completion css_escape_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::from_string(css_escape_identifier(arg_at(args, argc, 0).to_string())));
}

Completion css_supports_native(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(css::supports(css_supports_condition(args, argc))));
}

Completion false_native(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }

}  // namespace

// The media-query list: "matches" as the query evaluates now, never updated,
// and listener methods that accept and ignore their callbacks.
Completion match_media_native(const Value&, const Value* args, size_t argc) {
  std::string query = arg_at(args, argc, 0).to_string();
  bool matches = css::media_query_matches(query, viewport_size().width);
  Value ignore = Value::new_native(noop_native);
  return Completion::normal(Value::object_from_pairs({{"matches", Value::boolean(matches)},
                                                      {"media", Value::from_string(std::move(query))},
                                                      {"addListener", ignore},
                                                      {"removeListener", ignore},
                                                      {"addEventListener", ignore},
                                                      {"removeEventListener", ignore},
                                                      {"dispatchEvent", Value::new_native(false_native)}}));
}

Completion get_computed_style_native(const Value&, const Value* args, size_t argc) {
  const Value& element = arg_at(args, argc, 0);
  if (!element.is_heap_kind(HeapKind::Dom) || !element.dom_document()) return Completion::normal(Value::new_object());
  return Completion::normal(make_computed_style(element.dom_document(), element.dom_node()));
}

Value make_css_object(const GlobalBindings&) {
  return Value::object_from_pairs(
      {{"supports", Value::new_native(css_supports_native)}, {"escape", Value::new_native(css_escape_native)}});
}

}  // namespace js
