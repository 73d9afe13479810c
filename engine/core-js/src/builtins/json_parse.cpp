// The JSON parser (ECMA-404; JSON.parse, ECMA-262 §25.5.1): one pass over
// the UTF-8 bytes with an explicit stack of open containers, so nesting is
// bounded by kJsonMaxDepth and never by the native stack.
#include <unordered_map>

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/json.h"
#include "js/object.h"

namespace js {

namespace {

// Turns JSON text into a script value, or into a thrown error built from one of these messages.
// JsonParser::parse loops over values: a leaf is read at once, while a non-empty array or object
// pushes an OpenContainer and the loop goes on to its first member. A finished value goes to the
// innermost open container, and a closing bracket makes that container the next finished value,
// until the stack is empty. The read_ helpers share the cursor pos_ and return false after storing
// a message in error_, which parse then throws. A caller that passes a JsonSourceNode also gets a
// tree of source records shaped like the value.
constexpr std::string_view kEndOfInput = "SyntaxError: Unexpected end of JSON input";
constexpr std::string_view kUnexpectedToken = "SyntaxError: Unexpected token in JSON";
constexpr std::string_view kTrailing = "SyntaxError: Unexpected non-whitespace character after JSON";
constexpr std::string_view kUnterminated = "SyntaxError: Unterminated string in JSON";
constexpr std::string_view kBadEscape = "SyntaxError: Bad JSON escape";
constexpr std::string_view kBadUnicodeEscape = "SyntaxError: Bad JSON \\u escape";
constexpr std::string_view kBadControl = "SyntaxError: Bad control character in string literal in JSON";
constexpr std::string_view kArraySeparator = "SyntaxError: Expected ',' or ']' in JSON array";
constexpr std::string_view kObjectSeparator = "SyntaxError: Expected ',' or '}' in JSON object";
constexpr std::string_view kStringKey = "SyntaxError: Expected string key in JSON object";
constexpr std::string_view kColon = "SyntaxError: Expected ':' in JSON object";
constexpr std::string_view kBadNumber = "SyntaxError: Invalid number in JSON";
constexpr std::string_view kParseTooDeep = "SyntaxError: JSON nesting too deep";

// Past this many members an object finds repeated keys through a map.
constexpr size_t kLinearKeyScan = 24;

bool is_json_digit(char c) { return c >= '0' && c <= '9'; }

// Answers 0 to 15 for either letter case, so 'b' gives 1 + 10 = 11; -1 marks any other character,
// which read_hex4 turns into an error.
int json_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An array or object being read, with the members read so far.
struct OpenContainer {
  bool is_array = false;
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;
  // Must survive until add_member uses it; a nested object has its own OpenContainer, so reading
  // one does not overwrite this key.
  std::string key;  // the member whose value is being read (stored form)
  std::unordered_map<std::string, size_t> positions;  // filled past kLinearKeyScan members

  // Runs parallel to items or members: nodes[i] describes the value at position i.
  std::vector<JsonSourceNode> nodes;  // the members' source records, when recorded

  // A repeated key keeps its first place and takes the later value; answers
  // the member's position.
  size_t add_member(Value v) {
    if (members.size() < kLinearKeyScan) {
      for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == key) {
          members[i].second = std::move(v);
          return i;
        }
      }
    } else {
      // The map is built once, on the first add that finds 24 members; from then on the emplace
      // below keeps it in step with members.
      if (positions.empty())
        for (size_t i = 0; i < members.size(); ++i) positions.emplace(members[i].first, i);
      // One call both looks the key up and records it. The index stored for a new key is the place
      // the emplace_back below gives it, and the key is copied here because it is moved only
      // there.
      auto [it, fresh] = positions.emplace(key, members.size());
      if (!fresh) {
        members[it->second].second = std::move(v);
        return it->second;
      }
    }
    members.emplace_back(std::move(key), std::move(v));
    return members.size() - 1;
  }
};

class JsonParser {
 public:
  // The text is held as a view and must outlive the parser; a null sources turns recording off.
  JsonParser(std::string_view text, JsonSourceNode* sources) : s_(text), sources_(sources) {}

  Completion parse() {
    std::vector<OpenContainer> open;
    for (;;) {
      // One value: a leaf, or the start of a container.
      Value v;
      JsonSourceNode node;
      skip_space();
      size_t start = pos_;
      if (at_end()) return fail(kEndOfInput);
      char c = s_[pos_];
      if (c == '[' || c == '{') {
        // An empty container counts too, although it is never pushed: with kJsonMaxDepth
        // containers open, even "[]" fails.
        if (open.size() >= kJsonMaxDepth) return fail(kParseTooDeep);
        ++pos_;
        skip_space();
        if (c == '[') {
          // Only here may ']' stand where a value is expected. In "[1,]" the bracket after the
          // comma reaches read_leaf instead and is an unexpected token.
          if (!at_end() && s_[pos_] == ']') {
            ++pos_;
            v = Value::new_array({});
          } else {
            open.emplace_back().is_array = true;
            continue;
          }
        } else if (!at_end() && s_[pos_] == '}') {
          ++pos_;
          v = Value::new_object();
        } else {
          OpenContainer& o = open.emplace_back();
          // The first key is read here and later ones after their comma, so the outer loop always
          // starts at a value.
          if (!read_key(o.key)) return failure();
          continue;
        }
      } else if (!read_leaf(c, v)) {
        return failure();
      } else if (sources_) {
        // Only leaves keep their text, without the whitespace around it: "1.0" is recorded as
        // written although the number is 1.
        node.source.assign(s_.substr(start, pos_ - start));
      }
      // Hand the value to the containers it completes.
      for (;;) {
        if (open.empty()) {
          skip_space();
          if (!at_end()) return fail(kTrailing);
          if (sources_) {
            node.value = v;
            *sources_ = std::move(node);
          }
          return Completion::normal(std::move(v));
        }
        OpenContainer& top = open.back();
        // Has to come before v is moved into the container below.
        if (sources_) node.value = v;
        size_t at = top.items.size();
        if (top.is_array) top.items.push_back(std::move(v));
        else at = top.add_member(std::move(v));
        if (sources_) {
          // A repeated key answers an earlier position, so its record is replaced along with its
          // value: in {"a":1,"a":2} the second member gets position 0 while one node exists. Array
          // elements always append.
          if (at < top.nodes.size()) top.nodes[at] = std::move(node);
          else top.nodes.push_back(std::move(node));
        }
        skip_space();
        // At the end of the text '\0' matches neither separator, so "[1" reports the missing ','
        // or ']' and not the end of input.
        char sep = at_end() ? '\0' : s_[pos_];
        char close = top.is_array ? ']' : '}';
        if (sep != ',' && sep != close) return fail(top.is_array ? kArraySeparator : kObjectSeparator);
        ++pos_;
        if (sep == ',') {
          if (!top.is_array) {
            skip_space();
            if (!read_key(top.key)) return failure();
          }
          break;
        }
        if (sources_) {
          // The old node was moved into top.nodes, so the container starts a fresh one. Its keys
          // are copied before the members are moved out below, in the same order as its children.
          node = JsonSourceNode();
          node.children = std::move(top.nodes);
          if (!top.is_array)
            for (const auto& m : top.members) node.keys.push_back(m.first);
        }
        // The closed container becomes v and the inner loop runs again for its parent. In "[[1]]"
        // the first ']' makes [1] and hands it to the outer array, the second makes [[1]], and the
        // empty stack then ends the parse.
        v = top.is_array ? Value::new_array(std::move(top.items)) : Value::object_from_plain_pairs(std::move(top.members));
        open.pop_back();
      }
    }
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }

  // JSON whitespace is exactly tab, line feed, carriage return and space.
  void skip_space() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }

  // Keeps only a view, so messages must be constants that outlive the parser; the false result
  // lets callers return it directly.
  bool set_error(std::string_view message) {
    error_ = message;
    return false;
  }
  Completion fail(std::string_view message) { return Completion::thrown_value(error_from_message(message)); }
  Completion failure() { return fail(error_); }

  // A member's key and its colon; the key is stored as a script key, so
  // "__proto__" and engine-looking names stay plain own properties.
  bool read_key(std::string& key) {
    if (at_end() || s_[pos_] != '"') return set_error(kStringKey);
    std::string text;
    if (!read_string(text)) return false;
    key = script_key(text);
    skip_space();
    if (at_end() || s_[pos_] != ':') return set_error(kColon);
    ++pos_;
    return true;
  }

  bool read_leaf(char c, Value& out) {
    if (c == '"') {
      std::string text;
      if (!read_string(text)) return false;
      out = Value::from_string(std::move(text));
      return true;
    }
    if (c == '-' || is_json_digit(c)) return read_number(out);
    for (auto [word, value] : {std::pair{std::string_view("true"), Value::boolean(true)},
                               std::pair{std::string_view("false"), Value::boolean(false)},
                               std::pair{std::string_view("null"), Value::null()}}) {
      if (c == word[0]) {
        // substr stops at the end of the text, so "tru" simply compares unequal. "nullx" passes
        // here, and the 'x' is refused by the separator or trailing check in parse.
        if (s_.substr(pos_, word.size()) != word) return set_error(kUnexpectedToken);
        pos_ += word.size();
        out = value;
        return true;
      }
    }
    return set_error(kUnexpectedToken);
  }

  // Four hexadecimal digits after "\u".
  bool read_hex4(uint32_t& unit) {
    // pos_ never passes the end of the text, so the subtraction cannot wrap.
    if (s_.size() - pos_ < 4) return set_error(kBadUnicodeEscape);
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      int h = json_hex_digit(s_[pos_ + i]);
      if (h < 0) return set_error(kBadUnicodeEscape);
      unit = unit * 16 + static_cast<uint32_t>(h);
    }
    pos_ += 4;
    return true;
  }

  // A "\u" escape (the backslash and "u" read): a surrogate pair written as
  // two escapes is one character; a lone surrogate becomes U+FFFD.
  bool read_unicode_escape(std::string& out) {
    uint32_t unit;
    if (!read_hex4(unit)) return false;
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && s_.size() - pos_ >= 6 && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
      size_t saved = pos_;
      pos_ += 2;
      uint32_t low;
      if (!read_hex4(low)) return false;
      if (low >= 0xDC00 && low <= 0xDFFF) cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      else pos_ = saved;  // the next escape is read on its own
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = base::kReplacementChar;
    base::utf8_append(out, cp);
    return true;
  }

  // Expects pos_ on the opening quotation mark and leaves it just past the closing one.
  bool read_string(std::string& out) {
    ++pos_;  // the opening quotation mark
    bool non_ascii = false;
    for (;;) {
      size_t run = pos_;
      while (pos_ < s_.size()) {
        auto b = static_cast<unsigned char>(s_[pos_]);
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they never look like a
        // quotation mark or backslash and the scan can go byte by byte.
        if (b == '"' || b == '\\' || b < 0x20) break;
        non_ascii |= b >= 0x80;
        ++pos_;
      }
      out.append(s_.substr(run, pos_ - run));
      if (at_end()) return set_error(kUnterminated);
      char c = s_[pos_++];
      if (c == '"') break;
      // The run stops only at a quotation mark, a backslash or a byte below 0x20, so what is left
      // here is a raw control character.
      if (c != '\\') return set_error(kBadControl);
      if (at_end()) return set_error(kBadEscape);
      switch (s_[pos_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!read_unicode_escape(out)) return false;
          break;
        default: return set_error(kBadEscape);
      }
    }
    // Only raw bytes can be malformed, since escapes append whole characters with surrogates
    // already replaced; pure ASCII input skips the check.
    if (non_ascii && !base::utf8_valid(out)) out = base::utf8_lossy(out);
    return true;
  }

  // ECMA-404 numbers: an integer part of "0" or digits without a leading zero.
  bool read_number(Value& out) {
    size_t start = pos_;
    // Takes every character a number could contain and checks the grammar afterwards, so "1-2" is
    // collected whole and fails because i stops at 1.
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (!(is_json_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) break;
      ++pos_;
    }
    std::string_view t = s_.substr(start, pos_ - start);
    size_t i = 0;
    auto digits = [&] {
      size_t from = i;
      while (i < t.size() && is_json_digit(t[i])) ++i;
      return i > from;
    };
    bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    const size_t integer_start = i;
    if (!digits()) return set_error(kBadNumber);
    // "-012" has three integer digits starting with '0' and is refused; "0" and "-0.5" have one
    // and pass.
    if (t[integer_start] == '0' && i - integer_start > 1) return set_error(kBadNumber);
    bool whole = true;
    if (i < t.size() && t[i] == '.') {
      ++i;
      whole = false;
      if (!digits()) return set_error(kBadNumber);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      ++i;
      whole = false;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
      if (!digits()) return set_error(kBadNumber);
    }
    if (i != t.size()) return set_error(kBadNumber);
    // Up to 15 digits are exact in a double.
    if (whole && t.size() - negative <= 15) {
      int64_t n = 0;
      for (size_t k = negative; k < t.size(); ++k) n = n * 10 + (t[k] - '0');
      // An integer has no negative zero, so "-0" needs its own case to keep its sign.
      out = Value::number(negative ? (n == 0 ? -0.0 : -static_cast<double>(n)) : static_cast<double>(n));
      return true;
    }
    double d = 0;
    // Reached by fractions, exponents and integers of 16 digits or more, with the grammar already
    // checked.
    if (!parse_number_text(t, d)) return set_error(kBadNumber);
    out = Value::number(d);
    return true;
  }

  std::string_view s_;
  JsonSourceNode* sources_;
  size_t pos_ = 0;
  std::string_view error_;
};

}  // namespace

// Each call has its own parser, and *sources is assigned only on success, so a failed parse leaves
// it untouched.
Completion json_parse(std::string_view text, JsonSourceNode* sources) { return JsonParser(text, sources).parse(); }

}  // namespace js
