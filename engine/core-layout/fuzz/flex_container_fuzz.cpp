// Arbitrary input split into HTML and CSS (at the first NUL byte), laid out
// inside flex containers: every div is one, nested ones alternate between
// row and wrapping column, so the item measuring, the probe and its memo,
// the rerun of wrapped rows and the out-of-flow children all see the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string html = "<div style='flex-wrap:wrap'>";
  html += input.substr(0, split);
  html += "</div>";
  std::string sheet = "div{display:flex}div div{flex-direction:column}div div div{flex-direction:row}";
  if (split != std::string_view::npos) sheet += input.substr(split + 1);
  dom::Document doc = html::parse_document(html);
  const layout::AhemTextMeasure measure;
  for (float width : {0.0f, 333.5f}) (void)layout::style_and_layout(doc, sheet, width, measure);
  return 0;
}
