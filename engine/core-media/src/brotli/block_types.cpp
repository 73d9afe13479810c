/*
 * Reads the header of one category's block types (type count, two prefix codes, first block
 * length), then uses the same two codes for each later block switch.
 */
#include "brotli/block_types.h"

#include "brotli/tables.h"

namespace media {

using namespace brotli_errors;

uint32_t brotli_read_type_count(BrotliBitReader& br) {
  if (br.read(1) == 0) return 1;
  uint32_t n = br.read(3);
  if (n == 0) return 2;
  // Here n is 1 to 7: n = 3 gives 9 to 16, and n = 7 gives 129 to 256.
  return (1u << n) + br.read(n) + 1;
}

Status brotli_read_block_count(BrotliBitReader& br, const BrotliPrefixCode& code, uint32_t& count) {
  uint32_t symbol = code.read(br);
  if (br.overrun()) return kEndOfInput;
  if (symbol > 25) return kBadBlockCountSymbol;
  const auto& c = brotli_tables::kBlockCountCodes[symbol];
  count = c.base + br.read(c.extra);
  if (br.overrun()) return kEndOfInput;
  return nullptr;
}

Status brotli_read_block_types(BrotliBitReader& br, BrotliBlockTypes& types) {
  types = BrotliBlockTypes{};
  types.count = brotli_read_type_count(br);
  if (br.overrun()) return kEndOfInput;
  // With one type the stream holds no codes or length, so the defaults stay in force.
  if (types.count < 2) return nullptr;
  if (Status s = brotli_read_prefix_code(br, types.count + 2, types.type_code)) return s;
  if (Status s = brotli_read_prefix_code(br, 26, types.count_code)) return s;
  return brotli_read_block_count(br, types.count_code, types.remaining);
}

Status BrotliBlockTypes::switch_type(BrotliBitReader& br) {
  uint32_t symbol = type_code.read(br);
  if (br.overrun()) return kEndOfInput;
  // Symbol 0 returns to the previous type and 1 steps to the next, wrapping: with count 3 and
  // current 2 it gives 0.
  uint32_t type = symbol == 0 ? previous : symbol == 1 ? (current + 1) % count : symbol - 2;
  if (type >= count) return kBlockTypeOutOfRange;
  previous = current;
  current = type;
  return brotli_read_block_count(br, count_code, remaining);
}

}  // namespace media
