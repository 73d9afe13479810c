// Arbitrary input split into HTML and CSS (at the first NUL byte), laid out
// inside a grid container, a multi-column block and a vertical-rl block, so
// that item measuring, placement with its occupancy, row sizing, self
// alignment, column dealing and the side-by-side placement all see the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view body = input.substr(0, split);
  std::string html = "<div class=g>";
  html += body;
  html += "</div><div class=m>";
  html += body;
  html += "</div><div class=v>";
  html += body;
  html += "</div>";
  std::string sheet =
      ".g{display:grid;grid-template-columns:repeat(3,1fr);grid-auto-rows:minmax(10px,auto);gap:4px}"
      ".m{column-count:3}.v{writing-mode:vertical-rl}.g div{display:grid}";
  if (split != std::string_view::npos) sheet += input.substr(split + 1);
  dom::Document doc = html::parse_document(html);
  const layout::AhemTextMeasure measure;
  for (float width : {0.0f, 612.5f}) (void)layout::style_and_layout(doc, sheet, width, measure);
  return 0;
}
