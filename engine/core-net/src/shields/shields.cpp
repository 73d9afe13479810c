// The block-host list and request types.
#include <array>

#include "base/ascii.h"
#include "base/env.h"
#include "base/split.h"
#include "base/unicode.h"
#include "net/shields.h"
#include "shields/block_list.h"

namespace net {
namespace {

// Answers two questions about a request: whether its host is blocked by the environment list, and
// which request type it probably has. block_hosts parses OMBRIX_BLOCK_HOSTS once into trimmed,
// lower-case names without leading dots, and host_in_block_list relies on that form when it
// compares endings. guess_request_type works apart from both, from the path's extension first and
// the Accept value second.
struct ExtensionType {
  std::string_view extension;
  RequestType type;
};

constexpr ExtensionType kExtensionTypes[] = {
    {"js", RequestType::Script},     {"mjs", RequestType::Script},    {"cjs", RequestType::Script},
    {"png", RequestType::Image},     {"jpg", RequestType::Image},     {"gif", RequestType::Image},
    {"svg", RequestType::Image},     {"ico", RequestType::Image},     {"bmp", RequestType::Image},
    {"jpeg", RequestType::Image},    {"webp", RequestType::Image},    {"avif", RequestType::Image},
    {"css", RequestType::Stylesheet}, {"ttf", RequestType::Font},     {"otf", RequestType::Font},
    {"eot", RequestType::Font},      {"woff", RequestType::Font},     {"woff2", RequestType::Font},
    {"mp4", RequestType::Media},     {"ogg", RequestType::Media},     {"mp3", RequestType::Media},
    {"m4a", RequestType::Media},     {"wav", RequestType::Media},     {"webm", RequestType::Media},
    {"m3u8", RequestType::Media},    {"htm", RequestType::Document},  {"php", RequestType::Document},
    {"asp", RequestType::Document},  {"html", RequestType::Document}, {"aspx", RequestType::Document},
};

}  // namespace

bool host_in_block_list(std::string_view host) {
  const auto& list = block_hosts();
  if (list.empty()) return false;
  const std::string lower = base::to_ascii_lower(host);
  for (const std::string& entry : list) {
    if (lower == entry) return true;
    // The dot test keeps matches on label boundaries. For the entry ads.com (7), x.ads.com (9) has
    // its dot at index 9 - 7 - 1 = 1 and matches, while bads.com has 'b' at index 0 and does not.
    // The strict size test keeps that index from wrapping below zero.
    if (lower.size() > entry.size() && lower.ends_with(entry) && lower[lower.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

RequestType guess_request_type(const url::Url& url, std::string_view accept) {
  const std::string path = base::to_ascii_lower(url.path_str());
  // The last dot of the whole path counts, even one in a directory: /v1.2/app yields "2/app",
  // which equals no table entry, so the Accept value decides.
  if (const size_t dot = path.rfind('.'); dot != std::string::npos) {
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    for (const auto& entry : kExtensionTypes) {
      if (entry.extension == extension) return entry.type;
    }
  }
  if (accept.starts_with("image/")) return RequestType::Image;
  if (accept.starts_with("text/html")) return RequestType::Document;
  return RequestType::Other;
}

const std::vector<std::string>& block_hosts() {
  // Parsed on the first call and kept for the life of the process, so the returned reference stays
  // valid and needs no lock.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> hosts;
    const auto& value = base::env_value("OMBRIX_BLOCK_HOSTS");
    if (!value) return hosts;
    std::string_view rest = *value;
    for (;;) {
      const size_t comma = rest.find(',');
      std::string_view piece = base::trim_white_space(rest.substr(0, comma));
      while (piece.starts_with('.')) piece.remove_prefix(1);
      // Empty pieces are dropped, since an empty entry would equal an empty host. "a.com,, .B.com"
      // gives a.com and b.com.
      if (!piece.empty()) hosts.push_back(base::to_ascii_lower(piece));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return hosts;
  }();
  return list;
}


}  // namespace net
