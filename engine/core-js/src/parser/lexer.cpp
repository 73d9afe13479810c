// The lexer: the whole source text becomes a token list with a newline flag and
// a line number per token (ECMAScript §12). It never fails.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "js/token.h"
#include "parser/lexed_tokens.h"
#include "parser/lexer_literals.h"

namespace js {
namespace {

constexpr std::array<std::string_view, 37> kKeywords = {
    "var",   "let",    "const",   "function", "return",     "if",     "else",  "for",   "while",
    "do",    "break",  "continue", "true",    "false",      "null",   "new",   "typeof", "instanceof",
    "this",  "class",  "extends", "super",    "import",     "export", "default", "throw", "try",
    "catch", "finally", "switch", "case",     "void",       "delete", "in",    "yield", "async",
    "await"};

// Keywords grouped by first letter, so a word is compared with a few at most.
struct KeywordIndex {
  static constexpr size_t kMostPerFirst = 8;
  struct Group {
    uint8_t count = 0;
    std::array<uint8_t, kMostPerFirst> index{};
  };
  std::array<Group, 26> by_first{};
  // Bit n of entry c is set when some keyword of length n starts with 'a' + c:
  // most words are turned away by it before any comparison.
  std::array<uint16_t, 26> lengths{};
};

constexpr KeywordIndex kKeywordIndex = [] {
  KeywordIndex index;
  for (size_t i = 0; i < kKeywords.size(); ++i) {
    auto first = static_cast<size_t>(kKeywords[i][0] - 'a');
    auto& group = index.by_first[first];
    group.index[group.count++] = static_cast<uint8_t>(i);
    index.lengths[first] |= static_cast<uint16_t>(1u << kKeywords[i].size());
  }
  return index;
}();

bool is_contextual_keyword(std::string_view w) {
  return w == "of" || w == "get" || w == "set" || w == "static" || w == "target" || w == "meta" || w == "as" ||
         w == "from";
}

bool is_keyword(std::string_view word) {
  if (word.size() < 2 || word.size() > 10 || word[0] < 'a' || word[0] > 'z') return false;
  auto first = static_cast<size_t>(word[0] - 'a');
  if (!(kKeywordIndex.lengths[first] & (1u << word.size()))) return false;
  const KeywordIndex::Group& group = kKeywordIndex.by_first[first];
  for (size_t g = 0; g < group.count; ++g) {
    std::string_view k = kKeywords[group.index[g]];
    if (Lexeme::same_chars(k, word)) return true;
  }
  return false;
}

// ASCII characters that may start or continue an identifier, as a table
// built at compile time.
struct AsciiWordTable {
  std::array<bool, 128> start{}, part{};
  // The punctuator index of the characters that start exactly one
  // punctuator, one character long; else -1.
  std::array<int8_t, 128> lone_punct{};
};

constexpr AsciiWordTable kAsciiWords = [] {
  AsciiWordTable table;
  for (char32_t c = 0; c < 128; ++c) {
    table.start[c] = lex::is_ascii_ident_start(c);
    table.part[c] = lex::is_ascii_ident_part(c);
    int found = -1, count = 0;
    for (size_t i = 0; i < kPunctuators.size(); ++i) {
      if (static_cast<unsigned char>(kPunctuators[i][0]) != c) continue;
      ++count;
      if (kPunctuators[i].size() == 1) found = static_cast<int>(i);
    }
    table.lone_punct[c] = static_cast<int8_t>(count == 1 ? found : -1);
  }
  return table;
}();

const AsciiWordTable& ascii_words() { return kAsciiWords; }

// Punctuators grouped by first character, keeping the table order.
struct PunctIndex {
  static constexpr size_t kMostPerFirst = 8;
  struct Group {
    uint8_t count = 0;
    std::array<uint8_t, kMostPerFirst> index{};
  };
  std::array<Group, 128> by_first{};
};

constexpr PunctIndex kPunctIndex = [] {
  PunctIndex index;
  for (size_t i = 0; i < kPunctuators.size(); ++i) {
    auto& group = index.by_first[static_cast<unsigned char>(kPunctuators[i][0])];
    group.index[group.count++] = static_cast<uint8_t>(i);
  }
  return index;
}();

// Index of the punctuator at `p` in kPunctuators, or -1.
template <class S>
int match_punctuator(const S& s, size_t p) {
  char32_t c = s[p];
  if (c >= 128) return -1;
  const PunctIndex::Group& group = kPunctIndex.by_first[c];
  for (size_t g = 0; g < group.count; ++g) {
    uint8_t index = group.index[g];
    std::string_view cand = kPunctuators[index];
    if (p + cand.size() > s.size()) continue;
    bool ok = true;
    for (size_t i = 1; i < cand.size(); ++i) {
      if (s[p + i] != static_cast<char32_t>(cand[i])) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    if (cand == "?." && p + 2 < s.size() && base::is_ascii_digit(s[p + 2])) continue;
    return index;
  }
  return -1;
}

// For each character of more than one UTF-8 byte: its index and the extra
// bytes of all such characters up to and including it. Kept only while such
// characters are few (one in 32 bytes), so that the marks stay small beside
// the source; `complete` is false when they were given up.
struct WideMarks {
  std::vector<std::pair<size_t, size_t>> marks;
  bool complete = true;
};

// The source as code points, as base::utf8_to_utf32 decodes it, with ASCII
// bytes copied straight; `ascii` tells whether every byte was ASCII and
// `valid` whether the text is well-formed UTF-8 (the decoder gives U+FFFD for
// each ill-formed sequence, so a U+FFFD not spelled EF BF BD marks one).
// Whether none of the sixteen bytes at `p` has its high bit set.
bool sixteen_ascii(const unsigned char* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return ((a | b) & 0x8080808080808080ull) == 0;
}

// `out` is given room for one character per byte, left unset.
std::u32string_view decode_source(std::string_view source, std::unique_ptr<char32_t[]>& out, bool& ascii,
                                  bool& valid, WideMarks& wide) {
  out.reset(new char32_t[source.size() + 1]);
  char32_t* to = out.get();
  size_t extra = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(source.data());
  size_t size = source.size(), n = 0, i = 0;
  ascii = valid = true;
  while (i < size) {
    while (i + 16 <= size && sixteen_ascii(bytes + i)) {
      for (size_t k = 0; k < 16; ++k) to[n + k] = bytes[i + k];
      n += 16;
      i += 16;
    }
    if (i == size) break;
    if (bytes[i] < 0x80) {
      to[n++] = bytes[i++];
      continue;
    }
    ascii = false;
    size_t from = i;
    char32_t c = base::utf8_next(source, i);
    if (c == 0xFFFD && source.substr(from, i - from) != "\xEF\xBF\xBD") valid = false;
    extra += c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    if (wide.complete && wide.marks.size() < size / 32 + 16) {
      wide.marks.emplace_back(n, extra);
    } else if (wide.complete) {
      wide.complete = false;
      WideMarks().marks.swap(wide.marks);
    }
    to[n++] = c;
  }
  return {to, n};
}

bool is_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c != 0xFEFF && base::is_white_space(c);
}

// Whether the source is well-formed UTF-8, as decode_source would find it.
bool is_well_formed_source(std::string_view source) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(source.data());
  size_t size = source.size(), i = 0;
  while (i < size) {
    while (i + 16 <= size && sixteen_ascii(bytes + i)) i += 16;
    if (i == size) break;
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    size_t from = i;
    if (base::utf8_next(source, i) == 0xFFFD && source.substr(from, i - from) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// `S` is the unit type the source is read in (see parser/source_units.h).
template <class S>
class Lexer {
 public:
  // A well-formed source, read in its bytes.
  explicit Lexer(std::string_view source) : source_(source), s_{source}, ascii_(true), exact_(true) {}
  // A source with ill-formed sequences, read in its decoded characters.
  Lexer(std::string_view source, std::unique_ptr<char32_t[]> chars, std::u32string_view decoded, bool ascii,
        bool exact, WideMarks wide)
      : source_(source), chars_(std::move(chars)), s_{decoded}, ascii_(ascii), exact_(exact), wide_(std::move(wide)) {}

  LexedTokens run() {
    size_t n = s_.size();
    // A hashbang line at the very start is a comment (ECMAScript §12.5).
    if (n >= 2 && s_[0] == '#' && s_[1] == '!')
      while (p_ < n && !lex::line_break_at(s_, p_)) ++p_;
    Token t;
    while (p_ < n) {
      if (skip_space_and_comments()) continue;
      size_t start = p_;
      if (lex_one(t)) push(pack(t, start), line_at(start));
    }
    push(Lexeme{}, line_at(n));
    return std::move(out_);
  }

 private:
  [[gnu::always_inline]] void push(Lexeme t, uint32_t line) {
    if (w_) t.bits |= Lexeme::kNewlineBefore;
    w_ = 0;
    auto index = static_cast<uint32_t>(out_.tokens.size());
    if (out_.line_runs.empty() || out_.line_runs.back().second != line) out_.line_runs.emplace_back(index, line);
    out_.tokens.push_back(t);
  }

  // Byte offset in the source of the character at `target`; targets only grow.
  size_t byte_at(size_t target) {
    if (ascii_) return target;
    if (wide_.complete) {
      const auto& marks = wide_.marks;
      while (next_wide_ < marks.size() && marks[next_wide_].first < target) wide_extra_ = marks[next_wide_++].second;
      return target + wide_extra_;
    }
    for (; char_pos_ < target; ++char_pos_) {
      char32_t c = s_[char_pos_];
      byte_pos_ += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return byte_pos_;
  }

  // A view of `text` in the source at byte `at` when the source spells it so
  // there, else a copy in the store.
  const char* text_at(std::string_view text, size_t at) {
    if (at <= source_.size() && text.size() <= source_.size() - at && source_.compare(at, text.size(), text) == 0)
      return source_.data() + at;
    return out_.store->keep(text);
  }

  // One more than the byte offset of character `target`, for the records
  // that keep their place in `size`; 0 where the offset is not the source's
  // own (a source with ill-formed sequences) or does not fit.
  uint32_t place_of(size_t target) {
    if (!exact_) return 0;
    const size_t at = byte_at(target);
    return at < UINT32_MAX ? static_cast<uint32_t>(at + 1) : 0;
  }

  // The compact record of the token lexed into `t` from character `start`.
  [[gnu::always_inline]] Lexeme pack(Token& t, size_t start) {
    Lexeme out;
    out.kind = t.kind;
    out.bits = std::exchange(t.faults, 0);
    switch (t.kind) {
      case TokenKind::Identifier: case TokenKind::Keyword:
        if (plain_word_) {
          out.chars = source_.data() + byte_at(start);
          out.size = plain_word_;
          plain_word_ = 0;
          break;
        }
        out.chars = text_at(t.text, byte_at(start));
        out.size = static_cast<uint32_t>(t.text.size());
        break;
      case TokenKind::String:
        if (plain_string_end_) {
          size_t from = byte_at(start) + 1;
          out.chars = source_.data() + from;
          out.size = static_cast<uint32_t>(byte_at(plain_string_end_) - from);
          plain_string_end_ = 0;
          break;
        }
        out.chars = text_at(t.text, byte_at(start) + 1);
        out.size = static_cast<uint32_t>(t.text.size());
        break;
      case TokenKind::Regex: {
        std::string whole = t.text + "/" + t.flags();
        out.chars = text_at(whole, byte_at(start) + 1);
        out.size = static_cast<uint32_t>(t.text.size());
        out.aux = static_cast<uint16_t>(t.flags().size());
        break;
      }
      case TokenKind::Number:
        out.number = t.number;
        out.size = place_of(p_);
        break;
      case TokenKind::BigInt:
        out.big = out_.store->keep(t.bigint());
        if (t.bigint_overflow) out.bits |= Lexeme::kBigIntOverflow;
        out.size = place_of(p_);
        break;
      case TokenKind::Template:
        out.parts = out_.store->keep(t.template_parts());
        out.size = place_of(p_);
        break;
      case TokenKind::Punctuator:
        out.aux = punct_;
        if (out.is_bracket()) out.partner = -1;
        out.size = place_of(start);
        break;
      case TokenKind::Eof: break;
    }
    if (!t.text.empty()) t.text.clear();
    if (t.extra) t.extra.reset();
    t.bigint_overflow = false;
    return out;
  }

  // Line of the character at `target`: one more than the line breaks before it
  // (LF, CR not followed by LF, U+2028, U+2029). Targets only grow, so the
  // count moves forward from the previous one.
  uint32_t line_at(size_t target) {
    if constexpr (std::is_same_v<S, lex::Utf8Units>) {
      if (!breaks_found_) find_line_breaks();
      while (next_break_ < line_breaks_.size() && line_breaks_[next_break_] < target) ++next_break_;
      return static_cast<uint32_t>(1 + next_break_);
    }
    for (; line_pos_ < target; ++line_pos_) {
      char32_t c = s_[line_pos_];
      if (c > '\r' && c < 0x2028) continue;
      if (c == '\n' || c == 0x2028 || c == 0x2029 ||
          (c == '\r' && !(line_pos_ + 1 < s_.size() && s_[line_pos_ + 1] == '\n')))
        ++line_;
    }
    return line_;
  }

  // The offset of every line break of a source read in bytes (LF, CR not
  // followed by LF, U+2028, U+2029), found eight bytes at a time from the
  // places of LF, CR and the first byte of U+2028 and U+2029 among them.
  void find_line_breaks() {
    breaks_found_ = true;
    const char* bytes = s_.bytes.data();
    size_t n = s_.size(), i = 0;
    auto note_break_at = [&](size_t at) {
      char32_t c = s_[at];
      if (c == '\n' || (c == '\r' && !(at + 1 < n && s_[at + 1] == '\n')) || (c == 0xE2 && lex::line_break_at(s_, at)))
        line_breaks_.push_back(static_cast<uint32_t>(at));
    };
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      std::memcpy(&x, bytes + i, 8);
      for (uint64_t m = places_of(x, '\n') | places_of(x, '\r') | places_of(x, 0xE2); m != 0; m &= m - 1)
        note_break_at(i + static_cast<size_t>(__builtin_ctzll(m)) / 8);
    }
    for (; i < n; ++i) note_break_at(i);
  }

  // The high bit of each of the eight bytes of `x` (in memory order) that is `b`.
  static uint64_t places_of(uint64_t x, unsigned char b) {
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    uint64_t y = x ^ (0x0101010101010101ull * b);
    return ~(((y & kLow7) + kLow7) | y | kLow7);
  }

  // Skips one run of white space or one comment; gives false at a token start.
  bool skip_space_and_comments() {
    char32_t c = s_[p_];
    size_t n = s_.size();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      do {
        if (c == '\n' || c == '\r') w_ = 1;
        if (++p_ == n) break;
        c = s_[p_];
      } while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
      return true;
    }
    if (c >= 0x80 || c < ' ') {
      size_t units = 1;
      char32_t whole = lex::char_at(s_, p_, units);
      if (is_space(whole)) {
        if (lex::is_line_break(whole)) w_ = 1;
        p_ += units;
        return true;
      }
    }
    if (c == '/' && p_ + 1 < n) {
      if (s_[p_ + 1] == '*') {
        size_t q = p_ + 2;
        while (q < n && !(s_[q] == '*' && q + 1 < n && s_[q + 1] == '/')) {
          if (lex::is_line_break(s_[q])) w_ = 1;
          ++q;
        }
        // A comment the input ends inside is an error (ECMA-262 §12.4).
        if (q >= n) out_.stray_character = true;
        p_ = q < n ? q + 2 : n;
        return true;
      }
      if (s_[p_ + 1] == '/') {
        // A line comment ends at any line terminator (ECMAScript §12.4), which
        // is then skipped as white space.
        skip_to_line_end(p_ + 2);
        return true;
      }
    }
    if (html_like_comment_at(c)) {
      out_.html_like_comment = true;
      skip_to_line_end(p_ + 3);
      return true;
    }
    return false;
  }

  // A comment's rest of the line; the line terminator is then skipped as
  // white space.
  void skip_to_line_end(size_t q) {
    const size_t n = s_.size();
    while (q < n && !lex::line_break_at(s_, q)) ++q;
    p_ = q;
  }

  // ECMAScript §B.1.1 HTML-like comments of a classic script: "<!--"
  // anywhere, and "-->" first on a line (only white space and comments
  // before it since the line terminator, or the start of the source).
  bool html_like_comment_at(char32_t c) const {
    const size_t n = s_.size();
    if (c == '<')
      return p_ + 3 < n && s_[p_ + 1] == '!' && s_[p_ + 2] == '-' && s_[p_ + 3] == '-';
    if (c == '-')
      return (w_ || out_.tokens.empty()) && p_ + 2 < n && s_[p_ + 1] == '-' && s_[p_ + 2] == '>';
    return false;
  }

  bool slash_starts_regex() const {
    if (out_.tokens.empty()) return true;
    const Lexeme& last = out_.tokens.back();
    switch (last.kind) {
      case TokenKind::Identifier: case TokenKind::Number: case TokenKind::BigInt:
      case TokenKind::String: case TokenKind::Regex: case TokenKind::Template:
        return false;
      case TokenKind::Keyword:
        return last.text() != "this";
      case TokenKind::Punctuator: {
        if (last.is_punct("]") || last.is_punct("++") || last.is_punct("--")) return false;
        if (last.is_punct(")")) {
          // The "(" that matches this ")" was recorded when the ")" was lexed.
          int32_t open = last_close_match_;
          if (open <= 0) return false;
          const Lexeme& before = out_.tokens[static_cast<size_t>(open) - 1];
          return before.is_keyword("if") || before.is_keyword("for") || before.is_keyword("while") ||
                 before.is(TokenKind::Identifier, "with");
        }
        return true;
      }
      default:
        return true;
    }
  }

  bool lex_one(Token& t) {
    char32_t c = s_[p_];
    size_t n = s_.size();
    if (c == '/' && slash_starts_regex()) {
      size_t q = p_;
      std::string body;
      if (lex::scan_regex_body(s_, q, &body)) {
        t.kind = TokenKind::Regex;
        t.text = body.substr(1, body.size() - 2);
        std::string& flags = t.make_extra().flags;
        while (q < n && base::is_ascii_alpha(s_[q])) flags += static_cast<char>(s_[q++]);
        p_ = q;
        return true;
      }
    }
    if (c == '"' || c == '\'') {
      if (exact_) {
        // A string without escapes is a view of the source, as a word is.
        size_t q = p_ + 1;
        while (q < n && s_[q] != c && s_[q] != '\\' && s_[q] != '\n' && s_[q] != '\r') ++q;
        if (q < n && s_[q] == c) {
          t.kind = TokenKind::String;
          plain_string_end_ = q;
          p_ = q + 1;
          return true;
        }
      }
      lex::read_string(s_, p_, t);
      return true;
    }
    if (c == '`') {
      lex::read_template(s_, p_, t);
      return true;
    }
    if (base::is_ascii_digit(c) || (c == '.' && p_ + 1 < n && base::is_ascii_digit(s_[p_ + 1]))) {
      lex::read_number(s_, p_, t);
      return true;
    }
    if (c < 0x80 && c != '\\' && c != '#' && !words_.start[c]) return lex_punctuator(t);
    if (exact_ && c < 0x80 && c != '\\' && c != '#') {
      // An ASCII word with no escape is a view of the source: the text is
      // valid UTF-8, so character and byte offsets agree on it.
      const auto& part = words_.part;
      size_t q = p_ + 1;
      while (q < n && s_[q] < 0x80 && part[s_[q]]) ++q;
      if (q >= n || (s_[q] < 0x80 && s_[q] != '\\')) {
        std::string_view word(source_.data() + byte_at(p_), q - p_);
        t.kind = is_keyword(word) ? TokenKind::Keyword : TokenKind::Identifier;
        plain_word_ = static_cast<uint32_t>(q - p_);
        p_ = q;
        return true;
      }
    }
    char32_t escaped = 0;
    size_t escape_end = 0;
    size_t units = 1;
    c = lex::char_at(s_, p_, units);
    bool starts_escaped = ident_escape_at(p_, escaped, escape_end) && lex::is_ident_start(escaped);
    // A private name: "#" and an identifier, its first character possibly escaped.
    const bool private_name =
        c == '#' && p_ + 1 < n &&
        (lex::is_ident_start(lex::char_at(s_, p_ + 1, units)) ||
         (ident_escape_at(p_ + 1, escaped, escape_end) && lex::is_ident_start(escaped)));
    units = 1;
    c = lex::char_at(s_, p_, units);
    if (lex::is_ident_start(c) || starts_escaped || private_name) {
      std::string word;
      bool had_escape = false;
      size_t q = p_;
      for (bool first = true;; first = false) {
        char32_t d = q < n ? lex::char_at(s_, q, units) : 0;
        if (q < n && (first ? q == p_ : lex::is_ident_part(d)) && d != '\\') {
          if (d < 0x80) word += static_cast<char>(d);
          else base::utf8_append(word, d);
          q += units;
        } else if (ident_escape_at(q, escaped, escape_end) &&
                   (first ? lex::is_ident_start(escaped) : lex::is_ident_part(escaped))) {
          base::utf8_append(word, escaped);
          had_escape = true;
          q = escape_end;
        } else {
          break;
        }
      }
      p_ = q;
      // A word written with escapes names an identifier, never a keyword.
      t.kind = c != '#' && !had_escape && is_keyword(word) ? TokenKind::Keyword : TokenKind::Identifier;
      // So does one spelling a word that acts as a keyword in places (`of`,
      // `get`, `static`...): there it is refused (ECMA-262 §12.7.2).
      if (had_escape && (is_keyword(word) || is_contextual_keyword(word))) t.faults |= Token::kEscapedKeyword;
      t.text = std::move(word);
      return true;
    }
    return lex_punctuator(t);
  }

  // The punctuator at the cursor into punct_; false (skipping one character)
  // where none starts.
  [[gnu::always_inline]] bool lex_punctuator(Token& t) {
    char32_t c = s_[p_];
    int punct = c < 0x80 ? words_.lone_punct[c] : -1;
    if (punct < 0) punct = match_punctuator(s_, p_);
    if (punct < 0) {
      size_t units = 1;
      lex::char_at(s_, p_, units);
      p_ += units;  // starts nothing
      out_.stray_character = true;
      return false;
    }
    t.kind = TokenKind::Punctuator;
    punct_ = static_cast<uint16_t>(punct);
    p_ += kPunctuators[punct_].size();
    track_brackets();
    return true;
  }

  // A "\\u" escape in an identifier (ECMAScript §12.7): its code point and end.
  bool ident_escape_at(size_t q, char32_t& cp, size_t& end) const {
    size_t n = s_.size();
    if (q + 1 >= n || s_[q] != '\\' || s_[q + 1] != 'u') return false;
    uint32_t v = 0;
    size_t r = q + 2;
    if (r < n && s_[r] == '{') {
      size_t digits = 0;
      for (++r; r < n && s_[r] != '}'; ++r, ++digits) {
        int d = lex::hex_value(s_[r]);
        if (d < 0 || v > 0x10FFFF) return false;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      if (r >= n || digits == 0 || v > 0x10FFFF) return false;
      end = r + 1;
    } else {
      if (r + 4 > n) return false;
      for (size_t i = r; i < r + 4; ++i) {
        int d = lex::hex_value(s_[i]);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
      }
      end = r + 4;
    }
    if (v >= 0xD800 && v <= 0xDFFF) return false;
    cp = v;
    return true;
  }

  // Keeps the index of every open bracket, one stack per bracket kind, so
  // that a closing one finds its match at once (and a ")" the "(" before it).
  void track_brackets() {
    if (punct_ < Lexeme::kFirstBracket) return;
    auto index = static_cast<int32_t>(out_.tokens.size());
    size_t kind = (punct_ - Lexeme::kFirstBracket) / 2;
    std::vector<int32_t>& open = open_[kind];
    if ((punct_ - Lexeme::kFirstBracket) % 2 == 0) {
      open.push_back(index);
      return;
    }
    int32_t match = -1;
    if (!open.empty()) {
      match = open.back();
      open.pop_back();
      out_.tokens.at(static_cast<size_t>(match)).partner = index;
    }
    if (kind == 0) last_close_match_ = match;
  }

  std::string_view source_;
  std::unique_ptr<char32_t[]> chars_;  // the decoded characters of an ill-formed source
  S s_;
  const AsciiWordTable& words_ = ascii_words();
  bool ascii_;   // a unit's index is its byte offset in the source
  bool exact_;   // the source is valid UTF-8
  uint32_t plain_word_ = 0;   // length of the ASCII word just lexed as a view, else 0
  size_t plain_string_end_ = 0;  // the closing quote of the string just lexed as a view, else 0
  WideMarks wide_;
  size_t next_wide_ = 0, wide_extra_ = 0;
  size_t char_pos_ = 0, byte_pos_ = 0;
  uint16_t punct_ = 0;
  size_t line_pos_ = 0;
  std::vector<uint32_t> line_breaks_;  // in a source read in bytes: see find_line_breaks
  bool breaks_found_ = false;
  size_t next_break_ = 0;
  uint32_t line_ = 1;
  LexedTokens out_;
  size_t p_ = 0;
  uint8_t w_ = 0;
  std::vector<int32_t> open_[3];  // "(", "{", "["
  int32_t last_close_match_ = -1;
};

}  // namespace

LexedTokens lex_source(std::string_view source) {
  if (is_well_formed_source(source)) return Lexer<lex::Utf8Units>(source).run();
  std::unique_ptr<char32_t[]> chars;
  bool ascii = false, exact = false;
  WideMarks wide;
  std::u32string_view decoded = decode_source(source, chars, ascii, exact, wide);
  return Lexer<lex::WideUnits>(source, std::move(chars), decoded, ascii, exact, std::move(wide)).run();
}

TokenStream tokenize(std::string_view source) {
  LexedTokens lexed = lex_source(source);
  TokenStream out;
  size_t n = lexed.tokens.size();
  out.tokens.reserve(n);
  out.newline_before.reserve(n);
  out.lines.reserve(n);
  size_t run = 0;
  for (size_t i = 0; i < n; ++i) {
    const Lexeme& t = lexed.tokens[i];
    out.tokens.push_back(unpack_token(t));
    out.newline_before.push_back(t.newline_before() ? 1 : 0);
    while (run + 1 < lexed.line_runs.size() && lexed.line_runs[run + 1].first <= i) ++run;
    out.lines.push_back(lexed.line_runs[run].second);
  }
  return out;
}

std::vector<Token> lex_tokens(std::string_view source) { return tokenize(source).tokens; }

Token unpack_token(const Lexeme& t) {
  Token out;
  out.kind = t.kind;
  out.bigint_overflow = t.bigint_overflow();
  switch (t.kind) {
    case TokenKind::Number: out.number = t.number; break;
    case TokenKind::BigInt: out.make_extra().bigint = t.bigint(); break;
    case TokenKind::Template: out.make_extra().parts = t.template_parts(); break;
    case TokenKind::Regex:
      out.text = t.text();
      out.make_extra().flags = t.flags();
      break;
    default: out.text = t.text(); break;
  }
  return out;
}

size_t line_run_of_token(const LineRuns& runs, size_t index) {
  auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                [](size_t i, const std::pair<uint32_t, uint32_t>& run) { return i < run.first; });
  return after == runs.begin() ? 0 : static_cast<size_t>(after - runs.begin()) - 1;
}

uint32_t line_of_token(const LineRuns& runs, size_t index) {
  if (runs.empty() || index < runs.front().first) return 1;
  return runs[line_run_of_token(runs, index)].second;
}

const char* LexemeStore::keep(std::string_view text) {
  // An empty text (a literal cut off by the end of the source) needs no room,
  // and there may be no block yet to point into.
  if (text.empty()) return "";
  if (text.size() > capacity_ - used_) {
    size_t size = std::max<size_t>(text.size(), kBlockSize);
    blocks_.emplace_back(new char[size]);
    used_ = 0;
    capacity_ = size;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(text.begin(), text.end(), at);
  used_ += text.size();
  return at;
}

namespace {
const TokenExtra& empty_extra() {
  static const TokenExtra empty{0, "", TemplateParts{{""}, {""}, {}}};
  return empty;
}
}  // namespace

const TemplateParts& Lexeme::template_parts() const { return kind == TokenKind::Template ? *parts : empty_extra().parts; }
const TemplateParts& Token::template_parts() const { return (extra ? *extra : empty_extra()).parts; }
const std::string& Token::flags() const { return (extra ? *extra : empty_extra()).flags; }

TokenExtra& Token::make_extra() {
  auto fresh = std::make_shared<TokenExtra>();
  TokenExtra& ref = *fresh;
  extra = std::move(fresh);
  return ref;
}

}  // namespace js
