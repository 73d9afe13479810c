/*
 * Tests each element it is given against a filter text taken from the environment, and writes a
 * diagnostic line on a match. With no filter, a call ends before it reads the element. The element
 * and the document are only read, not changed.
 */
#include "removal_trace.h"

#include <optional>
#include <string>

#include "base/debug_quote.h"
#include "base/diag.h"
#include "base/env.h"

namespace dom {

namespace {

// The filter, or none when the switch is absent, not UTF-8 or empty.
const std::optional<std::string>& removal_filter() {
  // Read once, at the first call, and kept for the whole process; later changes to the environment
  // have no effect.
  static const std::optional<std::string> filter = [] {
    const std::optional<std::string>& value = base::env_value("OMBRIX_TRACE_REMOVE");
    return value && !value->empty() ? value : std::nullopt;
  }();
  return filter;
}

}  // namespace

void trace_removal(const Document& doc, NodeId element) {
  const std::optional<std::string>& filter = removal_filter();
  if (!filter) return;
  std::string_view tag = doc.tag(element);
  // A missing attribute becomes empty text, which cannot match because the filter is never empty.
  std::string_view id = doc.get_attribute_exact(element, "id").value_or("");
  std::string_view cls = doc.get_attribute_exact(element, "class").value_or("");
  // Plain case-sensitive substring search: the filter "ad" also matches the class "header".
  if (tag.find(*filter) == std::string_view::npos && id.find(*filter) == std::string_view::npos &&
      cls.find(*filter) == std::string_view::npos)
    return;
  std::string line = "<";
  line += tag;
  line += "> id=";
  line += base::debug_quoted(id);
  line += " class=";
  line += base::debug_quoted(cls);
  base::diag("remove", line);
}

}  // namespace dom
