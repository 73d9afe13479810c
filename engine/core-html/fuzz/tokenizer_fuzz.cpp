// Any byte sequence tokenizes to a token run ending in one end-of-file token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the initial state and the flags, as fragments and tests use them.
  auto state = static_cast<html::TokenizerState>(size ? data[0] % 5 : 0);
  bool tracking = size > 1 && (data[1] & 1);
  auto tokens = html::HtmlTokenizer(text, state, std::nullopt, tracking, true).run();
  if (tokens.empty() || !std::holds_alternative<html::EofToken>(tokens.back())) std::abort();
  for (size_t i = 1; i < tokens.size(); ++i)
    if (std::holds_alternative<html::CharactersToken>(tokens[i]) &&
        std::holds_alternative<html::CharactersToken>(tokens[i - 1]))
      std::abort();
  return 0;
}
