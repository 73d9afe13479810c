#pragma once
// A small JSON reader and writer (RFC 8259) for tools, tests and test data.
// Objects keep their members in document order; nesting is bounded.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace base {

struct JsonMember;

struct JsonValue {
  enum class Kind : unsigned char { Null, Bool, Number, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string number_text;  // a number as written in the document, for exact integer reads
  std::string string;  // UTF-8; lone surrogate escapes read as U+FFFD
  std::vector<JsonValue> array;
  std::vector<JsonMember> object;  // members in document order

  bool is_null() const { return kind == Kind::Null; }
  bool is_string() const { return kind == Kind::String; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  // The first member named `key` of an object, or nullptr.
  const JsonValue* find(std::string_view key) const;
};

// One object member (named like a pair, which cannot hold the incomplete JsonValue).
struct JsonMember {
  std::string first;
  JsonValue second;
};

inline constexpr size_t kJsonMaxDepth = 256;

// Reads one JSON text (surrounding white space allowed). Errors: "json: ..." texts.
Result<JsonValue> parse_json(std::string_view text, size_t max_depth = kJsonMaxDepth);

// Appends the text as a JSON string literal: quotes, backslash and control
// characters escaped, other UTF-8 kept (ill-formed bytes become U+FFFD).
void append_json_string(std::string& out, std::string_view utf8);
std::string json_string(std::string_view utf8);

// Writes a value back as compact JSON text.
std::string write_json(const JsonValue& value);

}  // namespace base
