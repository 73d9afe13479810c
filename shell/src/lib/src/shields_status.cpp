/*
 * Writes the blocking status as one JSON object. The recent entries are first joined into an array
 * text, one record each, and then inserted with raw(), since string() would quote the array.
 */
#include "shell/shields_status.h"

#include "shell/json_record.h"

namespace shell {

std::string ShieldsStatus::to_json() const {
  std::string list = "[";
  for (const BlockedEntry& e : recent) {
    if (list.size() > 1) list += ',';
    list += JsonRecord().string("url", e.url).string("rule", e.rule).string("type", e.type).finish();
  }
  list += ']';
  return JsonRecord()
      .boolean("enabled", enabled)
      .u64("network_rules", network_rules)
      .u64("hiding_rules", hiding_rules)
      .u64("lists", lists)
      .u64("blocked", blocked)
      .u64("allowed", allowed)
      .raw("recent", list)
      .finish();
}

}  // namespace shell
