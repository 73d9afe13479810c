// The page loading and layout the page tools share.
#if __has_include("html/parser.h") && __has_include("layout/driver.h")
#include "page_layout.h"

#include "css/length.h"
#include "html/parser.h"
#include "layout/text_measure.h"
#include "page_sheet.h"

namespace cli {

// Failures are reported in order: a missing --width returns the usage text, a width that does not
// parse or is negative names the bad value, and only then is --measure looked at. A width of 0
// passes, -1 does not. Without --measure, `ahem` ends up false, which selects the approximate
// measurer.
base::Result<PageLayoutArgs> page_layout_args(const ParsedArgs& parsed, std::string_view usage) {
  PageLayoutArgs out;
  const std::string* width_text = parsed.option("width");
  if (!width_text) return base::fail(std::string(usage));
  auto width = css::parse_number(*width_text, false);
  if (!width || *width < 0) return base::fail("bad width: " + *width_text);
  out.width = *width;
  const std::string* measure_name = parsed.option("measure");
  if (measure_name && *measure_name != "approx" && *measure_name != "ahem")
    return base::fail("bad measure: " + *measure_name);
  out.ahem = measure_name && *measure_name == "ahem";
  return out;
}

std::string run_on_page(const std::string& page, const std::string* css_path,
                        const std::function<std::string(const dom::Document&, const std::string&)>& body) {
  // Lives outside the callback, which fills it by reference; this relies on run_on_layout_thread
  // returning only after the callback has run.
  std::string error;
  layout::run_on_layout_thread([&] {
    dom::Document doc = html::parse_document(page);
    doc.attach_declarative_shadow_roots();
    auto sheet = page_sheet(doc, css_path);
    error = sheet ? body(doc, *sheet) : sheet.error();
  });
  return error;
}

std::string run_on_laid_out_page(
    const std::string& page, const std::string* css_path, const PageLayoutArgs& args, std::string_view prefix,
    const std::function<std::string(const dom::Document&, const layout::StyledLayout&)>& body) {
  return run_on_page(page, css_path, [&](const dom::Document& doc, const std::string& sheet) {
    // Both measurers live until the callback ends, so `measure` can refer to either. The cast
    // gives the two arms of the conditional a common base type.
    const layout::ApproxTextMeasure approx;
    const layout::AhemTextMeasure ahem;
    const layout::TextMeasure& measure = args.ahem ? static_cast<const layout::TextMeasure&>(ahem) : approx;
    // The prefix comes first, so at equal specificity and importance a rule of the page's own
    // sheet wins over one in the prefix.
    auto result = layout::style_and_layout(doc, std::string(prefix) + sheet, args.width, measure);
    if (!result) return result.error();
    return body(doc, *result);
  });
}

}  // namespace cli
#endif
