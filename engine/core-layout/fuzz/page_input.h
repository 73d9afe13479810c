#pragma once
// Fuzz input read as a page: HTML, then after the first NUL byte its CSS.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/parser.h"

namespace layout_fuzz {

struct PageInput {
  dom::Document doc;
  std::string_view sheet;
};

// The HTML parsed with its declarative shadow roots attached; the sheet
// views `data`.
inline PageInput read_page_input(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  PageInput page;
  page.doc = html::parse_document(input.substr(0, split));
  page.doc.attach_declarative_shadow_roots();
  if (split != std::string_view::npos) page.sheet = input.substr(split + 1);
  return page;
}

}  // namespace layout_fuzz
