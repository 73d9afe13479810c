// JSON reading and writing (RFC 8259).
#include "base/json.h"

#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "base/float_text.h"
#include "base/utf8.h"

namespace base {

namespace {

// A recursive-descent reader over one cursor, `pos_`. read_value looks at the next character and
// hands over to the reader for that kind, which on success leaves `pos_` just after the text it
// used. The first error is passed up unchanged and ends the whole read.
class JsonReader {
 public:
  JsonReader(std::string_view text, size_t max_depth) : text_(text), max_depth_(max_depth) {}

  Result<JsonValue> read_document() {
    JsonValue value;
    if (auto ok = read_value(value, 0); !ok) return std::unexpected(ok.error());
    skip_space();
    // Without this test "1 2" would be read as 1.
    if (pos_ != text_.size()) return fail("json: trailing characters");
    return value;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r'))
      ++pos_;
  }
  // Moves `pos_` only on a full match; substr shortens at the end of the text, so "nul" is simply
  // unequal to "null". No word boundary is checked: in "nullx" the x is left for the caller to
  // reject.
  bool consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  Result<void> read_value(JsonValue& out, size_t depth) {
    // Bounds the recursion, and so the stack used. With `max_depth_` 1, "[]" is accepted but "[1]"
    // fails, because its element is at depth 1.
    if (depth >= max_depth_) return fail("json: nesting too deep");
    skip_space();
    if (pos_ >= text_.size()) return fail("json: unexpected end");
    char c = text_[pos_];
    if (c == '{') return read_object(out, depth);
    if (c == '[') return read_array(out, depth);
    if (c == '"') {
      out.kind = JsonValue::Kind::String;
      return read_string(out.string);
    }
    if (consume("null")) {
      out.kind = JsonValue::Kind::Null;
      return {};
    }
    if (consume("true") || consume("false")) {
      out.kind = JsonValue::Kind::Bool;
      // `c` was taken before consume moved `pos_`, so it still tells the two words apart.
      out.boolean = c == 't';
      return {};
    }
    return read_number(out);
  }

  Result<void> read_object(JsonValue& out, size_t depth) {
    out.kind = JsonValue::Kind::Object;
    ++pos_;
    skip_space();
    if (consume("}")) return {};
    while (true) {
      skip_space();
      // Also rejects a comma before the closing brace, since a name must follow each comma.
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("json: expected a member name");
      std::string key;
      if (auto ok = read_string(key); !ok) return ok;
      skip_space();
      if (!consume(":")) return fail("json: expected ':'");
      JsonValue member;
      if (auto ok = read_value(member, depth + 1); !ok) return ok;
      // Repeated names are all kept; find returns the first.
      out.object.emplace_back(std::move(key), std::move(member));
      skip_space();
      if (consume("}")) return {};
      if (!consume(",")) return fail("json: expected ',' or '}'");
    }
  }

  Result<void> read_array(JsonValue& out, size_t depth) {
    out.kind = JsonValue::Kind::Array;
    ++pos_;
    skip_space();
    if (consume("]")) return {};
    while (true) {
      JsonValue element;
      // For "[1,]" this meets the "]" and fails in read_number.
      if (auto ok = read_value(element, depth + 1); !ok) return ok;
      out.array.push_back(std::move(element));
      skip_space();
      if (consume("]")) return {};
      if (!consume(",")) return fail("json: expected ',' or ']'");
    }
  }

  // Reads four hex digits. On failure `pos_` may have moved part of the way, so a caller that
  // carries on must restore it.
  bool read_hex4(uint32_t& value) {
    if (pos_ + 4 > text_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      char h = text_[pos_++];
      if (!is_ascii_hex(h)) return false;
      // Setting bit 0x20 lower-cases a letter: "C" becomes "c", which gives 12.
      value = value * 16 + static_cast<uint32_t>(is_ascii_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
    }
    return true;
  }

  // Appends the unescaped text to `out`, so callers pass an empty string.
  Result<void> read_string(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= text_.size()) return fail("json: unterminated string");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return {};
      }
      if (c < 0x20) return fail("json: control character in string");
      if (c != '\\') {
        size_t start = pos_;
        char32_t cp = utf8_next(text_, pos_);
        // utf8_next returns U+FFFD both for ill-formed bytes and for a genuine U+FFFD in the text.
        // Only the first case needs a replacement written; otherwise the source bytes are copied
        // as they stand.
        if (cp == kReplacementChar && text_.substr(start, 3) != "\xEF\xBF\xBD") utf8_append(out, cp);
        else out.append(text_.substr(start, pos_ - start));
        continue;
      }
      ++pos_;
      if (pos_ >= text_.size()) return fail("json: unterminated string");
      char e = text_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          uint32_t unit;
          if (!read_hex4(unit)) return fail("json: bad \\u escape");
          if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            size_t save = pos_;
            pos_ += 2;
            uint32_t low;
            if (read_hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              utf8_append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            pos_ = save;  // a lone high surrogate; the next escape is read on its own
          }
          utf8_append(out, unit);  // lone surrogates become U+FFFD
          break;
        }
        default:
          return fail("json: bad escape");
      }
    }
  }

  // Walks the characters itself before converting, because from_chars alone would also accept
  // forms such as "inf" and "nan".
  Result<void> read_number(JsonValue& out) {
    size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      size_t from = pos_;
      while (pos_ < text_.size() && is_ascii_digit(text_[pos_])) ++pos_;
      return pos_ > from;
    };
    if (!digits()) return fail("json: unexpected character");
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return fail("json: bad number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return fail("json: bad number");
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (ec == std::errc::result_out_of_range) value = text_[start] == '-' ? -HUGE_VAL : HUGE_VAL;
    else if (ec != std::errc()) return fail("json: bad number");
    out.kind = JsonValue::Kind::Number;
    out.number = value;
    // Keeps digits that a double cannot: 9007199254740993 becomes 9007199254740992 in `number`.
    out.number_text.assign(text_.substr(start, pos_ - start));
    return {};
  }

  // Borrowed, so the text must outlive the reader; strings in the parsed value are copies.
  std::string_view text_;
  size_t pos_ = 0;
  size_t max_depth_;
};

// `kind` alone decides which field is written. Numbers come from the double, not from
// `number_text`, so long integers may come back rounded.
void write_value(std::string& out, const JsonValue& v, size_t depth) {
  switch (v.kind) {
    case JsonValue::Kind::Null: out += "null"; return;
    case JsonValue::Kind::Bool: out += v.boolean ? "true" : "false"; return;
    case JsonValue::Kind::Number:
      // JSON has no infinity or NaN, and format_f64 would give "inf" or "NaN".
      out += std::isfinite(v.number) ? format_f64(v.number) : "null";
      return;
    case JsonValue::Kind::String: append_json_string(out, v.string); return;
    case JsonValue::Kind::Array:
      out.push_back('[');
      for (size_t i = 0; i < v.array.size(); ++i) {
        if (i) out.push_back(',');
        write_value(out, v.array[i], depth + 1);
      }
      out.push_back(']');
      return;
    case JsonValue::Kind::Object:
      out.push_back('{');
      for (size_t i = 0; i < v.object.size(); ++i) {
        if (i) out.push_back(',');
        append_json_string(out, v.object[i].first);
        out.push_back(':');
        write_value(out, v.object[i].second, depth + 1);
      }
      out.push_back('}');
      return;
  }
}

}  // namespace

// A linear search. The pointer refers into `object` and is invalid once that vector is reallocated
// or destroyed.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [name, value] : object)
    if (name == key) return &value;
  return nullptr;
}

Result<JsonValue> parse_json(std::string_view text, size_t max_depth) {
  return JsonReader(text, max_depth).read_document();
}

void append_json_string(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Left empty when the input is already valid, which avoids a copy. Repaired text is never empty,
  // since ill-formed input yields at least one U+FFFD, so empty can stand for "use the input"
  // below.
  const std::string valid = utf8_valid(utf8) ? std::string() : utf8_lossy(utf8);
  std::string_view text = valid.empty() ? utf8 : std::string_view(valid);
  out.push_back('"');
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 sequence are all 0x80 or above,
  // so they match no case and are copied.
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

std::string json_string(std::string_view utf8) {
  std::string out;
  append_json_string(out, utf8);
  return out;
}

std::string write_json(const JsonValue& value) {
  std::string out;
  write_value(out, value, 0);
  return out;
}

}  // namespace base
