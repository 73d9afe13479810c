/*
 * Decodes a context map from run-length coded zeros and tree indices, optionally undoes a
 * move-to-front step, and accepts the result only if every entry is below the tree count.
 */
#include "brotli/context_map.h"

#include <numeric>

#include "brotli/prefix_code.h"

namespace media {

using namespace brotli_errors;

namespace {

// Each entry is a position in a list whose chosen value then moves to the front, so 2, 2, 0
// becomes 2, 1, 1.
void inverse_move_to_front(std::vector<uint8_t>& map) {
  uint8_t list[256];
  std::iota(list, list + 256, 0);
  for (uint8_t& v : map) {
    uint8_t index = v;
    uint8_t value = list[index];
    v = value;
    for (unsigned i = index; i > 0; --i) list[i] = list[i - 1];
    list[0] = value;
  }
}

}  // namespace

Status brotli_read_context_map(BrotliBitReader& br, uint32_t size, uint32_t ntrees, std::vector<uint8_t>& map) {
  map.assign(size, 0);
  if (ntrees < 2) return nullptr;
  uint32_t rlemax = br.read(1) ? br.read(4) + 1 : 0;
  if (br.overrun()) return kEndOfInput;
  BrotliPrefixCode code;
  if (Status s = brotli_read_prefix_code(br, ntrees + rlemax, code)) return s;
  uint32_t i = 0;
  while (i < size) {
    uint32_t symbol = code.read(br);
    if (br.overrun()) return kEndOfInput;
    if (symbol == 0) {
      map[i++] = 0;
    } else if (symbol <= rlemax) {
      // Symbol 3 stands for 8 to 15 zeros, the low three bits read from the stream.
      uint32_t run = (1u << symbol) + br.read(symbol);
      if (br.overrun()) return kEndOfInput;
      if (run > size - i) return kContextMapRunOverflow;
      i += run;  // already zero
    } else {
      // Symbols above rlemax are shifted down: with rlemax 4, symbol 5 stores 1.
      map[i++] = static_cast<uint8_t>(symbol - rlemax);
    }
  }
  bool imtf = br.read(1);
  if (br.overrun()) return kEndOfInput;
  if (imtf) inverse_move_to_front(map);
  for (uint8_t v : map)
    if (v >= ntrees) return kContextMapValueOutOfRange;
  return nullptr;
}

}  // namespace media
