// Tokens of patterns and URLs, the tokens that may index a rule, and the
// rarest-token choice that files each rule under one of them.
#include "adblock/rule.h"

namespace adblock {

namespace {

bool is_token_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A pattern byte that ends every URL token it faces: a literal byte a token
// never holds, or "^" (a separator or the URL's end). "*" faces anything.
bool is_pattern_delimiter(unsigned char c) { return c != '*' && c != '%' && !is_token_start(c); }

}  // namespace

std::vector<std::string_view> tokenize(std::string_view text) {
  std::vector<std::string_view> tokens;
  tokenize_into(text, tokens);
  return tokens;
}

void tokenize_into(std::string_view text, std::vector<std::string_view>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (!is_token_start(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && (is_token_start(static_cast<unsigned char>(text[i])) || text[i] == '%')) ++i;
    if (i - start >= 3) tokens.push_back(text.substr(start, i - start));
  }
}

void index_tokens_into(const NetworkRule& rule, std::vector<std::string_view>& tokens) {
  tokenize_into(rule.pattern, tokens);
  const std::string_view pattern = rule.pattern;
  std::erase_if(tokens, [&](std::string_view token) {
    const size_t start = static_cast<size_t>(token.data() - pattern.data());
    const size_t end = start + token.size();
    const bool left = start == 0 ? rule.anchor != RuleAnchor::NoAnchor
                                 : is_pattern_delimiter(static_cast<unsigned char>(pattern[start - 1]));
    const bool right = end == pattern.size() ? rule.end_anchor
                                             : is_pattern_delimiter(static_cast<unsigned char>(pattern[end]));
    return !(left && right);
  });
}

std::string_view best_token(const std::vector<std::string_view>& tokens, const TokenCounts& counts) {
  std::string_view best;
  uint64_t best_count = UINT64_MAX;
  for (std::string_view token : tokens) {
    auto it = counts.find(token);
    const uint64_t count = it == counts.end() ? 0 : it->second;
    if (count < best_count) {
      best = token;
      best_count = count;
    }
  }
  return best;
}

}  // namespace adblock
