#include "memory_search/normalize_host.h"

#include "base/ascii.h"

namespace memory_search {

std::string normalize_host(std::string_view url) {
  std::string_view rest = url;
  if (size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("#/?"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  rest = rest.substr(0, rest.find(':'));
  // The "www." labels go before lower-casing, so a capitalised "WWW." stays part of the key.
  while (rest.starts_with("www.")) rest.remove_prefix(4);
  std::string key(rest);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace memory_search
