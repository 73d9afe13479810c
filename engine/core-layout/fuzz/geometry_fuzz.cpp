// Arbitrary input split into HTML and CSS (at the first NUL byte), laid out
// at 800 px, then every geometry query: element rects (which must be
// finite), hit tests at fixed and hostile points, and the links resolved.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "layout/driver.h"
#include "layout/geometry.h"
#include "layout/hit_test.h"
#include "layout/links.h"
#include "layout/text_measure.h"
#include "page_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const layout_fuzz::PageInput page = layout_fuzz::read_page_input(data, size);
  const dom::Document& doc = page.doc;
  const layout::AhemTextMeasure measure;
  auto laid = layout::style_and_layout(doc, page.sheet, 800, measure);
  if (!laid) return 0;
  for (const auto& [node, r] : layout::collect_geometry(laid->root, laid->styles))
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) std::abort();
  const float inf = std::numeric_limits<float>::infinity();
  const float points[][2] = {{0, 0}, {10, 10}, {400, 30}, {NAN, 0}, {inf, -inf}, {1e30f, 1e30f}};
  for (const auto& p : points) {
    if (auto hit = layout::hit_test(laid->root, p[0], p[1])) (void)layout::node_element(doc, *hit);
    (void)layout::element_href_at(laid->root, doc, p[0], p[1]);
  }
  const url::Url document_url = *url::parse("https://fuzz.test/dir/page.html");
  (void)layout::collect_resolved_links(laid->root, doc, document_url);
  return 0;
}
