// An element's keys, read once per element by the cascade.
#include "css/element_keys.h"

#include <algorithm>

#include "base/ascii.h"
#include "css/rule_index.h"
#include "lib/text_scan.h"

namespace css {

void ElementKeys::read(const dom::Document& doc, dom::NodeId node, std::string_view tag) {
  lower_tag = base::to_ascii_lower(tag);
  tag_and_id.clear();
  classes.clear();
  hashes.clear();
  tag_and_id.emplace_back(lower_tag);
  hashes.push_back(ancestor_hash(0, tag));
  if (auto id = doc.get_attribute_exact(node, "id")) {
    tag_and_id.emplace_back(*id);
    hashes.push_back(ancestor_hash(2, *id));
  }
  if (auto cls = doc.get_attribute_exact(node, "class"))
    for_each_word(*cls, [&](std::string_view word) {
      classes.emplace_back(word);
      hashes.push_back(ancestor_hash(1, word));
      return false;
    });
}

bool ElementKeys::contains(uint64_t hash) const { return std::find(hashes.begin(), hashes.end(), hash) != hashes.end(); }

}  // namespace css
