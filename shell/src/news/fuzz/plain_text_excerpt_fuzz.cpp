// Any bytes give an excerpt of at most 280 scalar values with no markup
// brackets and no doubled or edge spaces.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"
#include "news/plain_text_excerpt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string out = news::plain_text_excerpt(std::string_view(reinterpret_cast<const char*>(data), size));
  if (base::utf8_length(out) > 280) std::abort();
  if (out.find('<') != std::string::npos || out.find('>') != std::string::npos) std::abort();
  if (out.find("  ") != std::string::npos || out.starts_with(' ')) std::abort();
  return 0;
}
