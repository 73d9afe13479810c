#pragma once
// A small JSON reader for the conformance data the tests load. Strings come
// back as UTF-8; a lone surrogate escape is kept in the generalised (3-byte)
// form so that a test can recognise and skip it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace html_test {

// Declared ahead because the two container types name it before it is complete.
struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

struct JsonValue {
  // Arrays and objects are held by pointer since they contain this same type. Copying a value
  // therefore shares its container instead of duplicating it.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
      v;
  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
  bool is_string() const { return std::holds_alternative<std::string>(v); }
  bool is_array() const { return std::holds_alternative<std::shared_ptr<JsonArray>>(v); }
  bool is_object() const { return std::holds_alternative<std::shared_ptr<JsonObject>>(v); }
  bool is_bool() const { return std::holds_alternative<bool>(v); }
  // The accessors throw std::bad_variant_access when the value is of another kind, so test the
  // kind first.
  const std::string& str() const { return std::get<std::string>(v); }
  bool boolean() const { return std::get<bool>(v); }
  const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(v); }
  const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(v); }
  // Scans the members in order: the first of duplicate keys wins and a missing key gives null. The
  // pointer refers into this object's storage, and calling this on a non-object throws.
  const JsonValue* get(std::string_view key) const {
    for (const auto& [k, value] : object())
      if (k == key) return &value;
    return nullptr;
  }
};

// Appends a code point (surrogates included, in generalised UTF-8).
inline void append_wtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Example: U+20AC becomes E2 82 AC. A surrogate such as U+D800 also takes this branch and
    // becomes ED A0 80.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline bool has_surrogate(std::string_view s) {
  // U+D800 to U+DFFF encode as ED followed by A0 or above, while U+D7FF, the last character before
  // them, is ED 9F BF. The bound i + 1 also copes with an empty string, where size() - 1 would
  // wrap around.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
  return false;
}

// Replaces \uHHHH sequences (pairs combined) by their characters.
inline std::string unescape_u(std::string_view s) {
  std::string out;
  // Reads one escape at a position without moving the caller's index; v is meaningful only when
  // this returns true.
  auto hex4 = [&](size_t at, uint32_t& v) {
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return false;
    v = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
      char c = s[k];
      // Setting bit 0x20 folds upper-case letters to lower case, so both spellings of a hex digit
      // are accepted.
      int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
  };
  for (size_t i = 0; i < s.size();) {
    uint32_t v;
    if (hex4(i, v)) {
      i += 6;
      uint32_t low;
      // The second escape is consumed only if it is a low surrogate; otherwise the next round
      // handles it by itself. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (v >= 0xD800 && v <= 0xDBFF && hex4(i, low) && low >= 0xDC00 && low <= 0xDFFF) {
        v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      append_wtf8(out, v);
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : s_(text) {}

  std::optional<JsonValue> parse() {
    auto v = value();
    skip_space();
    // Anything but whitespace after the first value makes the whole parse fail.
    if (!v || pos_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) ++pos_;
  }
  // Leading whitespace stays consumed even when the character does not match.
  bool eat(char c) {
    skip_space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::optional<std::string> string() {
    if (!eat('"')) return std::nullopt;
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) return std::nullopt;
      char e = s_[pos_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
          // The prefix is put back because unescape_u expects a whole escape. Near the end of the
          // text the substring is shorter and the cursor may pass the end, which the check after
          // the loop reports as an unterminated string.
          std::string esc = "\\u" + std::string(s_.substr(pos_, 4));
          pos_ += 4;
          // Combine a following low surrogate escape.
          if (pos_ + 6 <= s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
            std::string low = "\\u" + std::string(s_.substr(pos_ + 2, 4));
            std::string both = unescape_u(esc + low);
            if (!has_surrogate(both) && both.size() == 4) {
              out += both;
              pos_ += 6;
              break;
            }
          }
          out += unescape_u(esc);
          break;
        }
        // Covers the quote, backslash and slash, which stand for themselves.
        default: out.push_back(e); break;
      }
    }
    if (pos_ >= s_.size()) return std::nullopt;
    ++pos_;
    return out;
  }
  std::optional<JsonValue> value() {
    skip_space();
    if (pos_ >= s_.size()) return std::nullopt;
    char c = s_[pos_];
    if (c == '"') {
      auto s = string();
      if (!s) return std::nullopt;
      return JsonValue{std::move(*s)};
    }
    if (c == '[') {
      ++pos_;
      auto arr = std::make_shared<JsonArray>();
      if (!eat(']')) {
        // A value must follow each comma, so [1,] fails: the closing bracket starts no value.
        do {
          auto v = value();
          if (!v) return std::nullopt;
          arr->push_back(std::move(*v));
        } while (eat(','));
        if (!eat(']')) return std::nullopt;
      }
      return JsonValue{arr};
    }
    if (c == '{') {
      ++pos_;
      auto obj = std::make_shared<JsonObject>();
      if (!eat('}')) {
        do {
          skip_space();
          auto k = string();
          if (!k || !eat(':')) return std::nullopt;
          auto v = value();
          if (!v) return std::nullopt;
          // Members keep their source order, and duplicate keys are all stored.
          obj->emplace_back(std::move(*k), std::move(*v));
        } while (eat(','));
        if (!eat('}')) return std::nullopt;
      }
      return JsonValue{obj};
    }
    if (s_.substr(pos_, 4) == "true") { pos_ += 4; return JsonValue{true}; }
    if (s_.substr(pos_, 5) == "false") { pos_ += 5; return JsonValue{false}; }
    if (s_.substr(pos_, 4) == "null") { pos_ += 4; return JsonValue{nullptr}; }
    size_t start = pos_;
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '-' ||
                                s_[pos_] == '+' || s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E'))
      ++pos_;
    // No number character was found, so nothing known starts here; without this check std::stod
    // would throw on an empty string.
    if (start == pos_) return std::nullopt;
    return JsonValue{std::stod(std::string(s_.substr(start, pos_ - start)))};
  }

  // Not owned: the text must outlive the parser, though parsed strings are copies.
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace html_test
