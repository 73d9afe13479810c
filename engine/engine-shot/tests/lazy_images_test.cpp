// Which source each <img> and <video poster> gives.
#include <gtest/gtest.h>

#include "html/parser.h"
#include "shot/html_prepass.h"

namespace shot {
namespace {

// Gives the chosen URLs in the order they were found. The base ends in a slash, so "a.png"
// resolves to /p/a.png, while "/img/spacer.gif" starts again from the host.
std::vector<std::string> sources(const std::string& html) {
  const dom::Document doc = html::parse_document(html);
  std::vector<std::pair<dom::NodeId, url::Url>> found;
  resolve_lazy_images(doc, doc.root(), *url::parse("https://site.test/p/"), found);
  std::vector<std::string> out;
  for (const auto& [node, u] : found) out.push_back(u.serialize());
  return out;
}

TEST(LazyImages, RealSourcesWinPlaceholdersGiveWay) {
  // The prefix "data:image/gif;base64," is 22 characters, so the two URLs are exactly 150 and 250
  // long. They lie on either side of the length at which a data: source stops counting as a
  // placeholder.
  const std::string short_data = "data:image/gif;base64," + std::string(150 - 22, 'A');
  const std::string long_data = "data:image/gif;base64," + std::string(250 - 22, 'A');
  struct Case {
    const char* name;
    std::string html;
    std::vector<std::string> want;
  };
  // A placeholder gives way just when a lazy attribute offers something else: the spacer, alone on
  // its image, is kept. Blank sources add no entry at all, and the srcset cut applies to data:
  // URLs too, which leaves "data:image/png;base64" without its payload.
  const Case cases[] = {
      {"src and data-src", "<img src=a.png data-src=b.png>", {"https://site.test/p/a.png"}},
      {"short data: src", "<img src='" + short_data + "' data-src=lazy.png>", {"https://site.test/p/lazy.png"}},
      {"long data: src", "<img src='" + long_data + "' data-src=lazy.png>", {long_data}},
      {"spacer kept", "<img src=/img/spacer.gif>", {"https://site.test/img/spacer.gif"}},
      {"blank. gives way", "<img src=blank.gif data-lazy-src=' c.png '>", {"https://site.test/p/c.png"}},
      {"srcset first candidate", "<img srcset='one.png 1x, two.png 2x'>", {"https://site.test/p/one.png"}},
      {"srcset cut at the first comma", "<img srcset='data:image/png;base64,AAAA 1x'>", {"data:image/png;base64"}},
      {"data-srcset", "<img data-srcset='  d.png 300w'>", {"https://site.test/p/d.png"}},
      {"nothing", "<img alt=x><img src='  '>", {}},
      {"poster", "<video poster=frame.jpg src=v.webm></video>", {"https://site.test/p/frame.jpg"}},
      {"document order", "<div><img src=1.png><p><img src=2.png></p></div><img src=3.png>",
       {"https://site.test/p/1.png", "https://site.test/p/2.png", "https://site.test/p/3.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sources(c.html), c.want) << c.name;
}

}  // namespace
}  // namespace shot
