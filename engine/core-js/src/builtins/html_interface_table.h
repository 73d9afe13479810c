#pragma once
// The generated rows of the HTML interface-name table, sorted by tag.
#include <cstddef>

namespace js {

struct HtmlInterfaceRow {
  const char* tag;
  const char* name;
};
extern const HtmlInterfaceRow kHtmlInterfaceRows[];
extern const size_t kHtmlInterfaceRowCount;

}  // namespace js
