#pragma once
// The lexer's output as the parser reads it: token, newline flag and line
// lists in fixed blocks, never copied into one contiguous list.
#include <cstdint>
#include <string_view>

#include "js/token.h"
#include "parser/block_list.h"

namespace js {

struct LexedTokens {
  BlockList<Token> tokens;  // ends with exactly one Eof
  BlockList<uint8_t> newline_before;
  BlockList<uint32_t> lines;
};

LexedTokens lex_source(std::string_view source);

}  // namespace js
