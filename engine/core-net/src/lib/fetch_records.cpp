// Fetch records: header lookup, the body as text, the Set-Cookie values.
#include "base/ascii.h"
#include "base/utf8.h"
#include "net/fetch.h"

namespace net {

// The first field with the name wins. The returned view points into the list, so it must not
// outlive the list or a change to it.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [header_name, value] : headers) {
    if (base::equals_ignore_ascii_case(header_name, name)) return std::string_view(value);
  }
  return std::nullopt;
}

std::string FetchResponse::text() const {
  return base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

// Each field stays a separate value in its received order, because cookie dates contain commas and
// a joined list could not be split again.
std::vector<std::string> set_cookie_values(const FetchResponse& response) {
  std::vector<std::string> values;
  for (const auto& [name, value] : response.headers) {
    if (base::equals_ignore_ascii_case(name, "set-cookie")) values.push_back(value);
  }
  return values;
}

}  // namespace net
