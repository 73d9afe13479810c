#pragma once
// Runs one script over a page (a document, or markup parsed afresh) through
// the page entry, on an engine-sized stack, and gives the console lines it
// wrote (the page's jobs and timers settled first).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace js_test {

inline std::vector<std::string> page_console_lines(const dom::SharedDocument& doc, const std::string& text) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts = {{std::nullopt, text}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    vm.reset();
  });
  return lines;
}

inline std::vector<std::string> page_console_lines(std::string_view page, const std::string& text) {
  return page_console_lines(dom::make_shared_document(html::parse_document(page)), text);
}

// One line per expression: its value as a string, or "threw NAME", after
// the prelude ran (in one script).
inline std::vector<std::string> expression_lines(std::string_view page, const std::string& prelude,
                                                 const std::vector<std::string>& expressions) {
  std::string script = prelude;
  for (const std::string& e : expressions)
    script += "try { console.log(String(" + e + ")); } catch (e) { console.log('threw ' + e.name); }\n";
  return page_console_lines(page, script);
}

// The first line, or "(no line)".
inline std::string first_console_line(std::string_view page, const std::string& text) {
  const std::vector<std::string> lines = page_console_lines(page, text);
  return lines.empty() ? std::string("(no line)") : lines.front();
}

}  // namespace js_test
