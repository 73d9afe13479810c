// Arbitrary Set-Cookie values into one jar, then the Cookie line of a few
// requests. The input is cut into values at each newline.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/cookie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const url::Url kUrls[] = {*url::parse("http://w.example.com/a/b"), *url::parse("https://example.com/"),
                                   *url::parse("http://127.0.0.1/x"), *url::parse("http://co.uk/")};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> values;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    values.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  net::CookieJar jar;
  for (const url::Url& u : kUrls) net::store_set_cookies(jar, u, values);
  for (const url::Url& u : kUrls) (void)net::cookie_header(jar, u);
  return 0;
}
