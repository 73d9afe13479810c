// libFuzzer target: the input is "style text \n property name \n value".
// The text becomes an element's style attribute, the property is set to the
// value, and the attribute written must read back as the same declarations
// and serialise to itself again (a refused name or value writes nothing);
// where the name and value are plain, the property's declarations hold the
// value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "base/unicode.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/inline_style.h"

namespace {

std::string serialize(const std::vector<std::pair<std::string, std::string>>& list) {
  std::string out;
  for (const auto& [name, value] : list) {
    if (!out.empty()) out += ' ';
    out += name + ": " + value + ';';
  }
  return out;
}

std::string_view take_line(std::string_view& input) {
  const size_t nl = input.find('\n');
  std::string_view line = input.substr(0, nl);
  input.remove_prefix(nl == std::string_view::npos ? input.size() : nl + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view text = take_line(input);
  const std::string_view name = take_line(input);
  const std::string_view value = input;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(""));
    size_t node = 0;
    {
      auto d = doc->borrow_mut();
      node = d->create_element("div");
      d->set_attribute(node, "style", text);
    }
    if (!js::set_inline_style_property(doc, node, name, value)) return;
    std::string written;
    {
      auto d = doc->borrow();
      written = std::string(d->get_attribute(node, "style").value_or(""));
    }
    const auto declarations = js::style_declarations(written);
    if (serialize(declarations) != written) __builtin_trap();
    if (js::style_declarations(serialize(declarations)) != declarations) __builtin_trap();
    // A plain value (no quote, bracket, backslash or semicolon) is stored
    // as trimmed, under a name of letters and hyphens.
    const std::string_view plain = base::trim_white_space(value);
    const bool simple_name =
        !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string_view::npos;
    if (simple_name && !plain.empty() && plain.find_first_of(";\"'()[]\\") == std::string_view::npos) {
      bool found = false;
      for (const auto& [n, v] : declarations)
        if (n == name) {
          if (v != plain) __builtin_trap();
          found = true;
        }
      if (!found) __builtin_trap();
    }
  });
  return 0;
}
