// The image sources of a page's <img> and <video poster> elements, lazy
// loading's data- attributes included.
#include "base/unicode.h"
#include "base/utf8.h"
#include "page/element_walk.h"
#include "shot/html_prepass.h"

namespace shot {

namespace {

// The bound is inclusive: a data: source of 199 bytes still counts as a placeholder, one of 200 is
// taken for the real picture.
constexpr size_t kPlaceholderDataUrlMax = 199;

bool is_placeholder(std::string_view src) {
  if (src.size() >= 5 && src.starts_with("data:") && src.size() <= kPlaceholderDataUrlMax) return true;
  // Case-sensitive substring tests anywhere in the source; the dot in "blank." lets "blanket.png"
  // through while "blank.gif" matches.
  return src.find("spacer") != std::string_view::npos || src.find("blank.") != std::string_view::npos;
}

// The first white-space-separated word of a srcset's first candidate.
std::string_view first_srcset_url(std::string_view srcset) {
  std::string_view candidate = base::trim_white_space(srcset.substr(0, srcset.find(',')));
  size_t end = 0;
  while (end < candidate.size()) {
    // `next` runs ahead while `end` stays at the character's first byte, so the white space that
    // stops the loop is left out and no multi-byte character is cut. "a.jpg 1x, b.jpg 2x" gives
    // "a.jpg".
    size_t next = end;
    const char32_t c = static_cast<unsigned char>(candidate[end]) < 0x80 ? static_cast<unsigned char>(candidate[next++])
                                                                          : base::utf8_next(candidate, next);
    if (base::is_white_space(c)) break;
    end = next;
  }
  return candidate.substr(0, end);
}

std::optional<std::string_view> image_source(const dom::Document& doc, dom::NodeId img) {
  const std::optional<std::string_view> raw_src = doc.get_attribute(img, "src");
  const std::optional<std::string_view> src =
      raw_src && !base::trim_white_space(*raw_src).empty() ? std::optional(base::trim_white_space(*raw_src))
                                                            : std::nullopt;
  if (src && !is_placeholder(*src)) return src;
  // The first non-blank data- attribute wins without the placeholder test, and outranks any
  // srcset.
  for (std::string_view name : {"data-src", "data-lazy-src", "data-original"})
    if (auto v = doc.get_attribute(img, name); v && !base::trim_white_space(*v).empty())
      return base::trim_white_space(*v);
  for (std::string_view name : {"srcset", "data-srcset"})
    if (auto v = doc.get_attribute(img, name))
      if (std::string_view word = first_srcset_url(*v); !word.empty()) return word;
  return src;  // the placeholder itself, or nothing
}

}  // namespace

// Appends to `out` in document order, at most one pair per element; a source that does not parse
// against `base` is dropped without trying the element's other attributes.
void resolve_lazy_images(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                         std::vector<std::pair<dom::NodeId, url::Url>>& out) {
  for_each_element(doc, start, [&](dom::NodeId n, const dom::ElementData& e) {
    std::optional<std::string_view> text;
    if (e.tag == "img") text = image_source(doc, n);
    else if (e.tag == "video") text = doc.get_attribute(n, "poster");
    if (text)
      if (std::optional<url::Url> u = url::parse(*text, &base)) out.emplace_back(n, std::move(*u));
  });
}

}  // namespace shot
