// Arbitrary input split into HTML and CSS (at the first NUL byte), laid out
// at widths 0, 320 and 1280.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view html = input.substr(0, split);
  std::string_view sheet = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  dom::Document doc = html::parse_document(html);
  doc.attach_declarative_shadow_roots();
  const layout::AhemTextMeasure measure;
  for (float width : {0.0f, 320.0f, 1280.0f}) (void)layout::style_and_layout(doc, sheet, width, measure);
  return 0;
}
