#pragma once
// How the page tools load and lay out a page: parse it, assemble its sheet
// (page_sheet.h) and run style and layout on a layout thread, at --width W
// with the --measure approx|ahem text measurer.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "command.h"
#include "dom/document.h"
#include "layout/driver.h"

namespace cli {

struct PageLayoutArgs {
  float width = 0;
  bool ahem = false;
};

// --width (required; `usage` when absent) and --measure.
base::Result<PageLayoutArgs> page_layout_args(const ParsedArgs& parsed, std::string_view usage);

// Parses the page and assembles its sheet on a layout thread, then runs
// `body`; the error text of either, or empty.
std::string run_on_page(const std::string& page, const std::string* css_path,
                        const std::function<std::string(const dom::Document&, const std::string&)>& body);

// run_on_page, then style and layout of `prefix` and the sheet, then `body`.
std::string run_on_laid_out_page(
    const std::string& page, const std::string* css_path, const PageLayoutArgs& args, std::string_view prefix,
    const std::function<std::string(const dom::Document&, const layout::StyledLayout&)>& body);

}  // namespace cli
