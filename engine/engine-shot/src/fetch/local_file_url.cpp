/*
 * Converts between file URLs and local paths: one function decodes a URL to a path, the other
 * escapes a path, made absolute first, into a URL.
 */
#include "shot/local_file_url.h"

#include <unistd.h>

#include <climits>

#include "url/host.h"

namespace shot {

std::optional<std::string> local_path_of_file_url(std::string_view url_text) {
  if (!url_text.starts_with("file://")) return std::nullopt;
  std::string_view rest = url_text.substr(7);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view path = rest.substr(slash);
  // The query and fragment are cut before decoding, so an escaped "%3F" stays in the name:
  // "/a%3Fb?x" gives "/a?b".
  path = path.substr(0, path.find_first_of("?#"));
  std::string decoded = url::percent_decode(path);
  // C file calls stop at a NUL byte and would open a shorter path than the one checked.
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

std::optional<std::string> file_url_of_path(std::string_view path) {
  std::string absolute(path);
  if (!path.starts_with('/')) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
    absolute = std::string(cwd) + "/" + absolute;
  }
  // Bytes that a URL parser would read as delimiters or drop are escaped;
  // the rest the parser itself encodes.
  std::string out = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : absolute) {
    // Escaping "%" itself keeps a name such as "a%20b" from being decoded to "a b" later.
    if (c == '%' || c == '?' || c == '#' || c == '\\' || c <= 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace shot
