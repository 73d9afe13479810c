#pragma once
// Block types and block counts of one category (literals, commands or
// distances) of a compressed meta-block, RFC 7932 section 6.
#include <cstdint>

#include "brotli/bit_reader.h"
#include "brotli/errors.h"
#include "brotli/prefix_code.h"

namespace media {

struct BrotliBlockTypes {
  uint32_t count = 1;         // NBLTYPES, 1..256
  uint32_t current = 0;
  uint32_t previous = 1;
  uint32_t remaining = 0xFFFFFFFF;  // never reaches 0 when count is 1
  BrotliPrefixCode type_code;    // over count + 2 symbols
  BrotliPrefixCode count_code;   // over 26 symbols

  // Runs before each symbol of the category: switches the block type when the
  // current block is used up, then counts the symbol.
  brotli_errors::Status next(BrotliBitReader& br) {
    if (remaining == 0) [[unlikely]] {
      if (brotli_errors::Status s = switch_type(br)) return s;
    }
    --remaining;
    return nullptr;
  }
  brotli_errors::Status switch_type(BrotliBitReader& br);
};

// VarLenUint8 of RFC 7932 section 9.2 plus one: 1..256.
uint32_t brotli_read_type_count(BrotliBitReader& br);
brotli_errors::Status brotli_read_block_count(BrotliBitReader& br, const BrotliPrefixCode& code, uint32_t& count);
brotli_errors::Status brotli_read_block_types(BrotliBitReader& br, BrotliBlockTypes& types);

}  // namespace media
