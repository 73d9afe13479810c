// The page loader's document step without network: arbitrary bytes as a
// response body with a Content-Type (the input's first line, the first byte
// choosing the status), through charset sniffing and decoding, the parse,
// the base URL and the pre-pass walks. The decoded text is always UTF-8 and
// every listed URL parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "shot/document_charset.h"
#include "shot/html_prepass.h"
#include "shot/load_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint16_t status = data[0] & 1 ? 404 : 200;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t line_end = rest.find('\n');
  const std::optional<std::string_view> content_type =
      line_end == std::string_view::npos ? std::nullopt : std::optional(rest.substr(0, std::min<size_t>(line_end, 256)));
  const std::string_view body_text = line_end == std::string_view::npos ? rest : rest.substr(line_end + 1);
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(body_text.data()), body_text.size());

  if (!base::utf8_valid(shot::decode_document(body, content_type).text)) std::abort();
  static const url::Url response_url = *url::parse("https://fuzz.test/dir/page.html");
  shot::ParsedDocument parsed = shot::parse_loaded_document(body, content_type, status, response_url);
  if (!url::parse(parsed.base_url.serialize())) std::abort();
  auto doc = parsed.document->borrow();
  std::vector<std::string> sheets;
  shot::collect_stylesheet_links(*doc, doc->root(), sheets);
  for (const std::string& href : sheets) (void)url::parse(href, &parsed.base_url);
  std::vector<std::pair<dom::NodeId, url::Url>> images, videos;
  shot::resolve_lazy_images(*doc, doc->root(), parsed.base_url, images);
  shot::collect_video_sources(*doc, doc->root(), parsed.base_url, videos);
  std::vector<std::pair<dom::NodeId, shot::FrameSource>> frames;
  shot::collect_frames(*doc, doc->root(), parsed.base_url, frames);
  for (const auto& list : {images, videos})
    for (const auto& [node, u] : list)
      if (!doc->contains(node) || !url::parse(u.serialize())) std::abort();
  return 0;
}
