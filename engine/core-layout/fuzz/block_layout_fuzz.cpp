// Arbitrary input split into HTML and CSS (at the first NUL byte), laid out
// at widths 0, 320 and 1280.
#include <cstddef>
#include <cstdint>

#include "layout/driver.h"
#include "layout/text_measure.h"
#include "page_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const layout_fuzz::PageInput page = layout_fuzz::read_page_input(data, size);
  const layout::AhemTextMeasure measure;
  for (float width : {0.0f, 320.0f, 1280.0f}) (void)layout::style_and_layout(page.doc, page.sheet, width, measure);
  return 0;
}
