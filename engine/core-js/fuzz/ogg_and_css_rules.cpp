// libFuzzer target over two readers of hostile bytes: the Ogg FLAC page
// reader and the style sheet rule splitter. Neither may crash; the unwrapped
// stream is never longer than the input, the rules never hold more bytes
// than the text, and every rule is trimmed and non-empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dom/cssom.h"
#include "js/web_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (std::optional<std::vector<uint8_t>> flac = js::ogg_read_packets(data, size)) {
    if (flac->size() > size || flac->size() < 4) std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& rule : js::split_css_rules(text)) {
    if (rule.empty() || rule.front() == ' ' || rule.back() == ' ' || rule.back() == '\n') std::abort();
    total += rule.size();
  }
  if (total > size) std::abort();
  return 0;
}
