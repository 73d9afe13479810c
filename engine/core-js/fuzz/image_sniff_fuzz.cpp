// Feeds arbitrary image heads to the natural-size sniffer: it never reads
// past the bytes it has (the sanitizers see to that), and what lies beyond
// its 64 KiB window never changes its answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "js/page_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto size_of_all = js::sniff_image_size(input);
  if (size_of_all != js::sniff_image_size(input.substr(0, js::kImageSniffBytes))) __builtin_trap();
  return 0;
}
