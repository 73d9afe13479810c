// The shields without a filter engine: the block-host list and request types.
#include "net/shields.h"

#include <array>

#include "base/ascii.h"
#include "base/env.h"
#include "base/split.h"
#include "base/unicode.h"

namespace net {
namespace {

constexpr std::array<std::string_view, 11> kRequestTypeNames = {
    "script", "image", "stylesheet", "xhr", "subdocument", "font", "media", "websocket", "ping", "document", "other"};

struct ExtensionType {
  std::string_view extension;
  RequestType type;
};

constexpr ExtensionType kExtensionTypes[] = {
    {"js", RequestType::kScript},     {"mjs", RequestType::kScript},    {"cjs", RequestType::kScript},
    {"png", RequestType::kImage},     {"jpg", RequestType::kImage},     {"gif", RequestType::kImage},
    {"svg", RequestType::kImage},     {"ico", RequestType::kImage},     {"bmp", RequestType::kImage},
    {"jpeg", RequestType::kImage},    {"webp", RequestType::kImage},    {"avif", RequestType::kImage},
    {"css", RequestType::kStylesheet}, {"ttf", RequestType::kFont},     {"otf", RequestType::kFont},
    {"eot", RequestType::kFont},      {"woff", RequestType::kFont},     {"woff2", RequestType::kFont},
    {"mp4", RequestType::kMedia},     {"ogg", RequestType::kMedia},     {"mp3", RequestType::kMedia},
    {"m4a", RequestType::kMedia},     {"wav", RequestType::kMedia},     {"webm", RequestType::kMedia},
    {"m3u8", RequestType::kMedia},    {"htm", RequestType::kDocument},  {"php", RequestType::kDocument},
    {"asp", RequestType::kDocument},  {"html", RequestType::kDocument}, {"aspx", RequestType::kDocument},
};

bool host_in_block_list(std::string_view host) {
  const auto& list = block_hosts();
  if (list.empty()) return false;
  const std::string lower = base::to_ascii_lower(host);
  for (const std::string& entry : list) {
    if (lower == entry) return true;
    if (lower.size() > entry.size() && lower.ends_with(entry) && lower[lower.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view request_type_name(RequestType type) {
  const auto index = static_cast<size_t>(type);
  return index < kRequestTypeNames.size() ? kRequestTypeNames[index] : "other";
}

RequestType guess_request_type(const url::Url& url, std::string_view accept) {
  const std::string path = base::to_ascii_lower(url.path_str());
  if (const size_t dot = path.rfind('.'); dot != std::string::npos) {
    const std::string_view extension = std::string_view(path).substr(dot + 1);
    for (const auto& entry : kExtensionTypes) {
      if (entry.extension == extension) return entry.type;
    }
  }
  if (accept.starts_with("image/")) return RequestType::kImage;
  if (accept.starts_with("text/html")) return RequestType::kDocument;
  return RequestType::kOther;
}

const std::vector<std::string>& block_hosts() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> hosts;
    const auto& value = base::env_value("OMBRIX_BLOCK_HOSTS");
    if (!value) return hosts;
    std::string_view rest = *value;
    for (;;) {
      const size_t comma = rest.find(',');
      std::string_view piece = base::trim_white_space(rest.substr(0, comma));
      while (piece.starts_with('.')) piece.remove_prefix(1);
      if (!piece.empty()) hosts.push_back(base::to_ascii_lower(piece));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return hosts;
  }();
  return list;
}

std::optional<std::string> shields_check(const url::Url& url, RequestType) {
  if (host_in_block_list(url.host_str())) return std::string("$OMBRIX_BLOCK_HOSTS");
  return std::nullopt;
}

}  // namespace net
