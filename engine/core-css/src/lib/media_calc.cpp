// calc() inside media and container queries (CSS Values 4 §10.1): + - * / and
// parentheses over px, em and rem values (em and rem count 16 px).
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/media_query.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Recursive descent over one token list: expression() handles sums, term() products, factor()
// values and parentheses, all moving the same `pos_`. A nullopt at any level fails the whole
// calculation. The tokens are views, so the source text must outlive the parser.
class MediaCalcParser {
 public:
  explicit MediaCalcParser(std::vector<std::string_view> tokens) : tokens_(std::move(tokens)) {}

  std::optional<float> parse() {
    auto v = expression(0);
    // Tokens left over are an error, as in "1px 2px".
    if (!v || pos_ != tokens_.size()) return std::nullopt;
    return v;
  }

 private:
  bool take(std::string_view op) {
    if (pos_ < tokens_.size() && tokens_[pos_] == op) {
      ++pos_;
      return true;
    }
    return false;
  }

  // Folding in a loop makes the operators group from the left: 10px - 4px - 3px is 3, not 9.
  std::optional<float> expression(int depth) {
    auto left = term(depth);
    while (left) {
      if (take("+")) {
        auto right = term(depth);
        if (!right) return std::nullopt;
        *left += *right;
      } else if (take("-")) {
        auto right = term(depth);
        if (!right) return std::nullopt;
        *left -= *right;
      } else {
        break;
      }
    }
    return left;
  }

  // Runs below expression(), so products bind first: 2px + 3 * 4px is 14. Division by zero fails
  // instead of giving infinity.
  std::optional<float> term(int depth) {
    auto left = factor(depth);
    while (left) {
      if (take("*")) {
        auto right = factor(depth);
        if (!right) return std::nullopt;
        *left *= *right;
      } else if (take("/")) {
        auto right = factor(depth);
        if (!right || *right == 0.0f) return std::nullopt;
        *left /= *right;
      } else {
        break;
      }
    }
    return left;
  }

  std::optional<float> factor(int depth) {
    if (pos_ >= tokens_.size()) return std::nullopt;
    if (take("(")) {
      // Only parentheses deepen the recursion, so this limit bounds the stack used by nested
      // input.
      if (depth >= kMaxNesting) return std::nullopt;
      auto v = expression(depth + 1);
      if (!v || !take(")")) return std::nullopt;
      return v;
    }
    std::string_view token = tokens_[pos_];
    // An operator or ")" where a value is due, as in "2px * / 3".
    if (token.size() == 1 && std::string_view("()*+-/").find(token[0]) != std::string_view::npos)
      return std::nullopt;
    ++pos_;
    return parse_media_length(token);
  }

  std::vector<std::string_view> tokens_;
  size_t pos_ = 0;
};

std::vector<std::string_view> calc_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  // npos means that no token is open.
  size_t start = std::string_view::npos;
  size_t i = 0;
  while (i < text.size()) {
    // The decoder moves `i` past the character, so its first byte is kept for the cuts.
    size_t at = i;
    char32_t cp = base::utf8_next(text, i);
    bool space = base::is_white_space(cp);
    // The range test must come before the cast: U+012B cut to one byte would be 0x2B, a "+".
    bool op = cp < 0x80 && std::string_view("()*+-/").find(static_cast<char>(cp)) != std::string_view::npos;
    if (space || op) {
      if (start != std::string_view::npos) tokens.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
      if (op) tokens.push_back(text.substr(at, 1));
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) tokens.push_back(text.substr(start));
  return tokens;
}

}  // namespace

// Blank text has no tokens, so factor() fails and the result is nullopt.
std::optional<float> media_calc(std::string_view inside) { return MediaCalcParser(calc_tokens(inside)).parse(); }

}  // namespace css
