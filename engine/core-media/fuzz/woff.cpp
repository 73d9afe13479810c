// Converts arbitrary bytes as WOFF 1.0 and WOFF 2.0 fonts, and a glyf table as
// transformed WOFF 2.0 glyph data: each must fail cleanly or succeed.
#include <cstddef>
#include <cstdint>

#include "media/woff.h"
#include "woff/glyf_reconstruction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  (void)media::woff1_to_sfnt(bytes);
  (void)media::woff2_to_sfnt(bytes);
  (void)media::reconstruct_glyf_loca(bytes);
  return 0;
}
