// The pre-pass walks over style-sheet links, frames and video sources.
#include "base/ascii.h"
#include "base/unicode.h"
#include "css/media_query.h"
#include "page/element_walk.h"
#include "shot/html_prepass.h"
#include "shot/page_style_text.h"

namespace shot {

namespace {

// Treats rel as a list of words separated by white space, ignoring case. "alternate StyleSheet"
// matches, while "stylesheets" does not, because whole words are compared.
bool rel_has_stylesheet(std::string_view rel) {
  const std::string lower = base::to_ascii_lower(rel);
  size_t i = 0;
  while (i < lower.size()) {
    while (i < lower.size() && base::is_ascii_space(lower[i])) ++i;
    size_t end = i;
    while (end < lower.size() && !base::is_ascii_space(lower[end])) ++end;
    if (std::string_view(lower).substr(i, end - i) == "stylesheet") return true;
    i = end;
  }
  return false;
}

// Trimming and lowercasing come first, so " JavaScript:void(0)" is skipped too. about:blank must
// be the entire value, while javascript: need only be the start.
bool is_skipped_frame_src(std::string_view src) {
  const std::string lower = base::to_ascii_lower(base::trim_white_space(src));
  return lower == "about:blank" || lower.starts_with("javascript:");
}

// A src on the video itself wins outright. Otherwise the first source child that looks like WebM
// is taken, by file ending or type, and failing that the first child with a src: a.mp4 followed by
// b.webm gives b.webm, a.mp4 alone gives a.mp4.
std::optional<std::string_view> chosen_video_source(const dom::Document& doc, dom::NodeId video) {
  if (auto src = doc.get_attribute(video, "src")) return src;
  std::optional<std::string_view> first;
  for (dom::NodeId child : doc.node(video).children) {
    const dom::ElementData* e = doc.node(child).element();
    if (!e || e->tag != "source") continue;
    const std::optional<std::string_view> src = doc.get_attribute(child, "src");
    if (!src) continue;
    if (!first) first = src;
    const std::optional<std::string_view> type = doc.get_attribute(child, "type");
    if (base::to_ascii_lower(*src).ends_with(".webm") || (type && type->find("webm") != std::string_view::npos))
      return src;
  }
  return first;
}

}  // namespace

// Hands out the href text as written; resolving it against a base is left to the caller, and
// repeated links stay repeated.
void collect_stylesheet_links(const dom::Document& doc, dom::NodeId start, std::vector<std::string>& out) {
  for_each_element(doc, start, [&](dom::NodeId n, const dom::ElementData& e) {
    if (e.tag != "link") return;
    const std::optional<std::string_view> rel = doc.get_attribute(n, "rel");
    if (!rel || !rel_has_stylesheet(*rel)) return;
    // A blank media attribute counts as none. Others are tested at the fixed kStyleMediaWidth.
    if (auto media = doc.get_attribute(n, "media"); media && !base::trim_white_space(*media).empty())
      if (!css::media_query_matches(*media, kStyleMediaWidth)) return;
    if (auto href = doc.get_attribute(n, "href")) out.emplace_back(*href);
  });
}

void collect_frames(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                    std::vector<std::pair<dom::NodeId, FrameSource>>& out) {
  for_each_element(doc, start, [&](dom::NodeId n, const dom::ElementData& e) {
    if (e.tag != "iframe") return;
    // srcdoc takes precedence over src, even when it is empty.
    if (auto srcdoc = doc.get_attribute(n, "srcdoc")) {
      out.emplace_back(n, FrameSource(std::string(*srcdoc)));
      return;
    }
    const std::optional<std::string_view> src = doc.get_attribute(n, "src");
    if (!src || is_skipped_frame_src(*src)) return;
    std::optional<url::Url> u = url::parse(*src, &base);
    if (!u) return;
    const std::string text = u->serialize();
    // The test runs on the resolved address, so a relative src passes on an http or https page,
    // while data: and file: frames are dropped.
    if (text.size() > 3 && text.starts_with("http")) out.emplace_back(n, FrameSource(std::move(*u)));
  });
}

// Just the one chosen source is tried: if it does not parse, the video is left out and no other
// source child is considered.
void collect_video_sources(const dom::Document& doc, dom::NodeId start, const url::Url& base,
                           std::vector<std::pair<dom::NodeId, url::Url>>& out) {
  for_each_element(doc, start, [&](dom::NodeId n, const dom::ElementData& e) {
    if (e.tag != "video") return;
    if (auto text = chosen_video_source(doc, n))
      if (std::optional<url::Url> u = url::parse(*text, &base)) out.emplace_back(n, std::move(*u));
  });
}

}  // namespace shot
