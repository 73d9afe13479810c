// Floats, clearance and positioned boxes: every input byte pair opens, closes
// or fills an element whose inline style the bytes pick from floats, clears,
// positions, insets, sizes and formatting-context triggers (with NaN, huge,
// negative and percentage values); the page is laid out at 0, 320 and 1280.
#include <cstddef>
#include <cstdint>
#include <string>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

namespace {

constexpr const char* kDeclarations[] = {
    "float:left",       "float:right",         "clear:both",          "clear:left",
    "clear:right",      "position:absolute",   "position:fixed",      "position:relative",
    "left:10px",        "right:-5px",          "top:50%",             "bottom:0",
    "width:50px",       "width:1e30px",        "width:NaNpx",         "width:40%",
    "height:20px",      "height:1e30px",       "min-width:200px",     "max-width:10px",
    "margin:7px",       "margin-top:-30px",    "padding:3px",         "border:2px solid",
    "overflow:hidden",  "display:flow-root",   "display:inline-block", "transform:scale(2)",
    "will-change:transform", "contain:paint",  "box-sizing:border-box", "display:flex",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string html = "<body>";
  int depth = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i] & 3;
    const uint8_t pick = data[i + 1];
    if (op == 0 && depth > 0) {
      html += "</div>";
      --depth;
    } else if (op == 1) {
      html += "xx yy ";
    } else {
      html += "<div style=\"";
      html += kDeclarations[pick % std::size(kDeclarations)];
      html += ';';
      html += kDeclarations[(pick / 8 + op) % std::size(kDeclarations)];
      html += "\">";
      if (op == 3) html += "<img width=30 height=20 style=float:right>";
      ++depth;
    }
  }
  dom::Document doc = html::parse_document(html);
  const layout::AhemTextMeasure measure;
  for (float width : {0.0f, 320.0f, 1280.0f}) (void)layout::style_and_layout(doc, "", width, measure);
  return 0;
}
