#pragma once
// The newest text of every visited page in the full-text table `page_text`,
// and the change report made when a revisited page's words changed enough.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/storage.h"

namespace storage {

struct ChangeSnippet {
  std::string removed, added, context_before, context_after;
  bool operator==(const ChangeSnippet&) const = default;
};

struct PageChange {
  uint64_t added_words = 0;
  uint64_t removed_words = 0;
  float changed_ratio = 0;
  int64_t previous_read_at = 0;
  std::vector<ChangeSnippet> snippets;
  // {"addedWords":…,"removedWords":…,"changedRatio":…,"previousReadAt":…,"snippets":[…]}
  std::string serialize() const;
};

// The first 200,000 Unicode scalar values of the body, never splitting a
// UTF-8 sequence.
std::string_view cut_page_body(std::string_view body);

// Stores the page's cut text in place of its previous read and reports the
// change from that read when at least 12 words and 2 % of the text changed.
// Database failures are absorbed: a failed lookup counts as no previous read.
std::optional<PageChange> index_page_text(const Storage& db, std::string_view url, std::string_view title,
                                          std::string_view body);

}  // namespace storage
