// regex: runs the script engine's regular expressions.
//   regex --jsonl [FILE]           one {"pattern","flags","subject","start"} object per line
//   regex PATTERN FLAGS SUBJECT    one search from --start N (default 0)
// Each search prints one line: {"index":I,"end":E,"groups":[[S,E] or null,...]},
// null for no match, or {"error":TEXT}. Positions count code points; a lone
// surrogate escaped in the subject counts as one.
#include <charconv>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "command.h"
#include "js/regex.h"

namespace {

// --- A reader for one flat JSON object whose values are strings, numbers, true, false or null.
struct JsonValue {
  enum Kind { String, Number, Literal } kind = Literal;
  std::u16string text;  // String: UTF-16 code units, lone surrogates kept
  std::string raw;      // Number and Literal: the token
};

class FlatJsonReader {
 public:
  explicit FlatJsonReader(std::string_view s) : s_(s) {}

  base::Result<std::vector<std::pair<std::string, JsonValue>>> read_object() {
    std::vector<std::pair<std::string, JsonValue>> fields;
    skip_space();
    if (!eat('{')) return base::fail("expected '{'");
    skip_space();
    if (eat('}')) return finish(std::move(fields));
    for (;;) {
      skip_space();
      auto key = read_string();
      if (!key) return std::unexpected(key.error());
      skip_space();
      if (!eat(':')) return base::fail("expected ':'");
      skip_space();
      auto value = read_value();
      if (!value) return std::unexpected(value.error());
      fields.emplace_back(base::utf16_to_utf8(*key), std::move(*value));
      skip_space();
      if (eat('}')) return finish(std::move(fields));
      if (!eat(',')) return base::fail("expected ',' or '}'");
    }
  }

 private:
  base::Result<std::vector<std::pair<std::string, JsonValue>>> finish(
      std::vector<std::pair<std::string, JsonValue>> fields) {
    skip_space();
    if (pos_ != s_.size()) return base::fail("text after the object");
    return fields;
  }

  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
      ++pos_;
  }
  bool eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  base::Result<JsonValue> read_value() {
    if (pos_ < s_.size() && s_[pos_] == '"') {
      auto text = read_string();
      if (!text) return std::unexpected(text.error());
      return JsonValue{JsonValue::String, std::move(*text), {}};
    }
    size_t start = pos_;
    while (pos_ < s_.size() && (base::is_ascii_alnum(s_[pos_]) || s_[pos_] == '-' || s_[pos_] == '+' ||
                                s_[pos_] == '.'))
      ++pos_;
    std::string token(s_.substr(start, pos_ - start));
    if (token == "true" || token == "false" || token == "null") return JsonValue{JsonValue::Literal, {}, token};
    if (!token.empty() && (base::is_ascii_digit(token[0]) || token[0] == '-'))
      return JsonValue{JsonValue::Number, {}, token};
    return base::fail("unsupported value");
  }

  base::Result<std::u16string> read_string() {
    if (!eat('"')) return base::fail("expected a string");
    std::u16string out;
    for (;;) {
      if (pos_ >= s_.size()) return base::fail("unterminated string");
      char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) return base::fail("control character in string");
      if (c != '\\') {
        // Copy one UTF-8 character as UTF-16.
        char32_t cp = base::utf8_next(s_, pos_);
        append_utf16(out, cp);
        continue;
      }
      if (++pos_ >= s_.size()) return base::fail("unterminated string");
      char e = s_[pos_++];
      switch (e) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          if (pos_ + 4 > s_.size()) return base::fail("bad \\u escape");
          unsigned unit = 0;
          auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, unit, 16);
          if (ec != std::errc() || end != s_.data() + pos_ + 4) return base::fail("bad \\u escape");
          pos_ += 4;
          out += static_cast<char16_t>(unit);
          break;
        }
        default: return base::fail("bad escape");
      }
    }
  }

  static void append_utf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// UTF-16 to code points: pairs join, lone surrogates stay as they are.
std::u32string code_points(std::u16string_view units) {
  std::u32string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else {
      out += u;
    }
  }
  return out;
}

std::string json_quoted(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string search_line(std::string_view pattern, std::string_view flags, std::u32string_view subject, size_t start) {
  auto re = js::Regex::compile(pattern, flags);
  if (!re) return "{\"error\":" + json_quoted(re.error()) + "}";
  auto found = re->exec_at(subject, start);
  if (!found) return "{\"error\":" + json_quoted(found.error()) + "}";
  if (!*found) return "null";
  const js::RegexMatch& m = **found;
  std::string out = "{\"index\":" + std::to_string(m.start) + ",\"end\":" + std::to_string(m.end) + ",\"groups\":[";
  for (size_t i = 0; i < m.captures.size(); ++i) {
    if (i) out += ',';
    const auto& g = m.captures[i];
    out += g ? "[" + std::to_string(g->first) + "," + std::to_string(g->second) + "]" : "null";
  }
  return out + "]}";
}

base::Result<size_t> parse_start(std::string_view text) {
  size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return base::fail("bad start: " + std::string(text));
  return value;
}

base::Result<std::string> search_json_line(std::string_view line) {
  auto fields = FlatJsonReader(line).read_object();
  if (!fields) return std::unexpected(fields.error());
  std::u16string pattern, flags, subject;
  bool has_pattern = false, has_subject = false;
  size_t start = 0;
  for (auto& [key, value] : *fields) {
    bool is_string = value.kind == JsonValue::String;
    if (key == "pattern" && is_string) {
      pattern = value.text;
      has_pattern = true;
    } else if (key == "flags" && is_string) {
      flags = value.text;
    } else if (key == "subject" && is_string) {
      subject = value.text;
      has_subject = true;
    } else if (key == "start" && value.kind == JsonValue::Number) {
      auto n = parse_start(value.raw);
      if (!n) return std::unexpected(n.error());
      start = *n;
    } else if (key == "pattern" || key == "flags" || key == "subject" || key == "start") {
      return base::fail("bad value for \"" + key + "\"");
    }
  }
  if (!has_pattern || !has_subject) return base::fail("a line needs \"pattern\" and \"subject\"");
  return search_line(base::utf16_to_utf8(pattern), base::utf16_to_utf8(flags), code_points(subject), start);
}

int run_regex(cli::Args args) {
  auto parsed = cli::parse_args(args, {"start"}, {"jsonl"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->has_flag("jsonl")) {
    if (parsed->positional.size() > 1) return cli::fail("usage: regex --jsonl [FILE]");
    auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!input) return cli::fail(input.error());
    std::string_view rest = *input;
    size_t line_number = 0;
    std::string out;
    while (!rest.empty()) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      ++line_number;
      if (base::trim_ascii_space(line).empty()) continue;
      auto result = search_json_line(line);
      if (!result) {
        cli::write_stdout(out);
        return cli::fail("line " + std::to_string(line_number) + ": " + result.error());
      }
      out += *result;
      out += '\n';
    }
    cli::write_stdout(out);
    return 0;
  }
  if (parsed->positional.size() != 3) return cli::fail("usage: regex PATTERN FLAGS SUBJECT [--start N]");
  size_t start = 0;
  if (const std::string* s = parsed->option("start")) {
    auto n = parse_start(*s);
    if (!n) return cli::fail(n.error());
    start = *n;
  }
  const auto& pos = parsed->positional;
  cli::write_stdout(search_line(pos[0], pos[1], base::utf8_to_utf32(pos[2]), start) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("regex", "regex --jsonl [FILE] | regex PATTERN FLAGS SUBJECT [--start N]",
                   "run regular expressions; one JSON result line per search", run_regex);
