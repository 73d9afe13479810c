// Any text must parse without a crash, as a sheet, a query or a font face.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/container_query.h"
#include "css/font_face.h"
#include "css/length.h"
#include "css/media_query.h"
#include "css/stylesheet.h"
#include "css/selector.h"
#include "css/style_document.h"
#include "css/supports.h"
#include "dom/document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  css::parse_stylesheet(text, 800);
  css::parse_font_face(text);
  css::eval_media_query(text, 800);
  css::eval_supports(text);
  css::eval_container_condition(text, 500, 300, 16);
  css::parse_container_prelude(text);
  css::parse_length(text);
  css::parse_unicode_range(text);
  for (std::string_view piece : css::parse_declaration_block(text)) css::parse_declaration(piece);
  // The text as a selector against a small document, and as the page's sheet.
  static dom::Document doc = [] {
    dom::Document d;
    dom::NodeId html = d.create_element("html");
    (void)d.append_child(0, html);
    dom::NodeId div = d.create_element("div");
    d.set_attribute(div, "class", "a b");
    d.set_attribute(div, "id", "x");
    (void)d.append_child(html, div);
    dom::NodeId p = d.create_element("p");
    (void)d.append_child(div, p);
    return d;
  }();
  if (size < 4096) {
    for (dom::NodeId id = 0; id < doc.size(); ++id) css::matches_selector_text(doc, id, text);
    css::style_document(doc, text, 800);
  }
  return 0;
}
