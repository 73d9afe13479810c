// Arbitrary HTML styled with a small fixed sheet, then its box tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/style_document.h"
#include "html/parser.h"
#include "layout/box_tree.h"

// Parses the input as HTML, styles it with a constant sheet and builds the box tree without laying
// it out. Shadow roots are attached before styling, so the style table and the tree are both made
// from the finished document. Only the markup varies, so the input steers which sheet rules match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  dom::Document doc = html::parse_document(text);
  doc.attach_declarative_shadow_roots();
  static constexpr std::string_view kSheet =
      "span{display:contents} b{white-space:pre-line} i{float:left} q::before{content:open-quote counter(n) attr(x)}"
      " ol{counter-reset:n} li{counter-increment:n} li::after{content:counters(n,'.')} div{display:flex}"
      " em{position:absolute;top:0} u{position:fixed;left:1px} s{display:inline-block} p::first-letter{color:red}"
      " input::placeholder{color:red}";
  css::StyleTable styles = css::style_document(doc, kSheet, 800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  return root.box_id == 1 ? 0 : 0;
}
