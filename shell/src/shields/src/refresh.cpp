/*
 * Turns the outcome of each filter list's refresh into one line of text and collects the lines in
 * a JSON array, "[]" when there are no lists.
 */
#include "shields/refresh.h"

#include "base/json.h"

namespace shields {

std::string refresh_line(const shot::FilterListRefresh& outcome) {
  // An error replaces the size, whatever the byte count holds.
  if (outcome.error) return outcome.name + ": " + *outcome.error;
  return outcome.name + ": " + std::to_string(outcome.bytes / 1024) + " KB";
}

std::string shields_refresh(const std::optional<std::filesystem::path>& dir) {
  std::string out = "[";
  bool first = true;
  for (const shot::FilterListRefresh& outcome : shot::refresh_filter_lists(dir)) {
    if (!first) out += ',';
    first = false;
    base::append_json_string(out, refresh_line(outcome));
  }
  return out + "]";
}

}  // namespace shields
