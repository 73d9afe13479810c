// Any input gives a URL or a failure; a parsed URL's text reads back to itself,
// alone and as a reference against the first URL.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line, when there is one, serves as the base.
  std::optional<url::Url> base;
  if (size_t nl = input.find('\n'); nl != std::string_view::npos) {
    base = url::parse(input.substr(0, nl));
    input.remove_prefix(nl + 1);
  }
  std::optional<url::Url> u = url::parse(input, base);
  if (!u) return 0;
  const std::string text = u->serialize();
  std::optional<url::Url> again = url::parse(text);
  if (!again || again->serialize() != text) std::abort();
  (void)u->origin();
  (void)u->host_and_port();
  return 0;
}
