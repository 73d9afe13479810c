// Image element loads: a source written by script is fetched through the
// page's fetch host (no CORS read check: an image is not given to script,
// only its size), and its natural size is read from the file's first bytes
// without decoding it. "complete", "naturalWidth" and "naturalHeight" live
// in the node's expandos; "load" or "error" reaches the node's listeners
// through the event loop's element-event queue.
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/page_fetch.h"
#include "url/url.h"

namespace js {

namespace {

uint32_t be32(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
         uint8_t(b[at + 3]);
}
uint32_t be16(std::string_view b, size_t at) { return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]); }
uint32_t le16(std::string_view b, size_t at) { return (uint32_t(uint8_t(b[at + 1])) << 8) | uint8_t(b[at]); }
uint32_t le24(std::string_view b, size_t at) { return le16(b, at) | (uint32_t(uint8_t(b[at + 2])) << 16); }
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

using Size = std::optional<std::pair<uint32_t, uint32_t>>;

// JPEG: the first start-of-frame marker's height and width (ITU T.81 B.2.2).
Size jpeg_size(std::string_view b) {
  size_t at = 2;
  while (at + 9 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) return std::pair{be16(b, at + 7), be16(b, at + 5)};
    at += 2 + be16(b, at + 2);
  }
  return std::nullopt;
}

// WebP: the lossy frame header, the lossless bit-packed size or the extended header.
Size webp_size(std::string_view b) {
  if (b.size() < 30) return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") return std::pair{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  if (chunk == "VP8L") {
    const uint32_t bits = le32(b, 21);
    return std::pair{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8X") return std::pair{le24(b, 24) + 1, le24(b, 27) + 1};
  return std::nullopt;
}

bool starts_like_svg(std::string_view b) {
  const size_t first = b.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || b[first] != '<') return false;
  return b.substr(0, 1024).find("<svg") != std::string_view::npos;
}

// The image element's record of the node, its host target.
void image_done(const Value& record, const ScriptFetchResult& result) {
  const size_t node = static_cast<size_t>(get_member(record, "node").to_number());
  Size size;
  if (result.error.empty() && result.status < 400) size = image_natural_size(result.body);
  if (size) {
    set_node_expando(node, "naturalWidth", Value::number(size->first));
    set_node_expando(node, "naturalHeight", Value::number(size->second));
  }
  set_node_expando(node, "complete", Value::boolean(true));
  queue_media_event(node, size ? "load" : "error");
}

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> image_natural_size(std::string_view b) {
  if (b.size() >= 24 && b.starts_with("\x89PNG\r\n\x1a\n") && b.substr(12, 4) == "IHDR")
    return std::pair{be32(b, 16), be32(b, 20)};
  if (b.size() >= 10 && (b.starts_with("GIF87a") || b.starts_with("GIF89a"))) return std::pair{le16(b, 6), le16(b, 8)};
  if (b.size() >= 26 && b.starts_with("BM")) {
    const int32_t height = static_cast<int32_t>(le32(b, 22));
    return std::pair{le32(b, 18), static_cast<uint32_t>(height < 0 ? -int64_t(height) : height)};
  }
  if (b.size() >= 4 && b.starts_with("\xFF\xD8\xFF")) return jpeg_size(b);
  if (b.size() >= 16 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return webp_size(b);
  if (starts_like_svg(b)) return std::pair{300u, 150u};
  return std::nullopt;
}

void start_image_load(size_t node, std::string_view source) {
  if (source.find_first_not_of(" \t\r\n\f") == std::string_view::npos) return;
  set_node_expando(node, "complete", Value::boolean(false));
  std::optional<url::Url> page = url::parse(document_url());
  std::optional<url::Url> target = url::parse(source, page ? &*page : nullptr);
  ScriptFetchRequest request;
  request.url = target ? target->serialize() : std::string(source);
  request.method = "GET";
  request.no_cors = true;
  fetch_host_start(std::move(request), Value::object_from_pairs({{"node", Value::number(double(node))}}), image_done);
}

}  // namespace js
