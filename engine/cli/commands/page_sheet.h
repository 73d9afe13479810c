#pragma once
// The author CSS of a parsed page as the tools assemble it: the text of its
// <style> elements, then the file given with --css.
#include <string>

#include "base/file.h"
#include "base/result.h"
#include "css/style_document.h"
#include "dom/document.h"

namespace cli {

inline base::Result<std::string> page_sheet(const dom::Document& doc, const std::string* css_path) {
  std::string sheet;
  css::style_text_under(doc, doc.root(), sheet);
  if (css_path) {
    auto extra = base::read_file(*css_path);
    if (!extra) return base::fail(extra.error());
    sheet += *extra;
  }
  return sheet;
}

}  // namespace cli
