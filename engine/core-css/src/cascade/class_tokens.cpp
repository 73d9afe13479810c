// The class attribute of an element as hashed tokens, cached per thread by
// node id. Each slot remembers the attribute text it was built from, so a
// changed class attribute, or another document with the same address and
// size, never reads stale tokens.
#include <bit>

#include "base/ascii.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/selector.h"
#include "lib/text_scan.h"

namespace css {

namespace {

struct ClassSlot {
  std::string source;
  std::shared_ptr<const ClassTokens> tokens;
};

struct ClassTokenCache {
  std::vector<ClassSlot> slots;
  const dom::Document* document = nullptr;
  size_t node_count = 0;
};

thread_local base::ThreadCell<ClassTokenCache> class_cache;

constexpr uint64_t kClassHashSeed = 0x5ec22ba56ef5cb87ULL;

}  // namespace

uint64_t class_hash(std::string_view name) {
  uint64_t h = kClassHashSeed;
  for (char b : name) h = base::fx_add(h, static_cast<uint8_t>(base::ascii_lower(b)));
  return base::fx_add(h, 1);
}

std::vector<std::pair<uint64_t, std::string>> class_tokens_with_hashes(std::string_view class_attribute) {
  std::vector<std::pair<uint64_t, std::string>> out;
  for_each_word(class_attribute, [&](std::string_view t) {
    out.emplace_back(class_hash(t), std::string(t));
    return false;
  });
  return out;
}

std::shared_ptr<const ClassTokens> class_tokens(const dom::Document& doc, dom::NodeId node) {
  std::string_view source = doc.get_attribute_exact(node, "class").value_or(std::string_view());
  {
    auto cache = class_cache.borrow();
    if (node < cache->slots.size()) {
      const ClassSlot& slot = cache->slots[node];
      if (slot.tokens && slot.source == source) return slot.tokens;
    }
  }
  auto tokens = std::make_shared<ClassTokens>();
  for_each_word(source, [&](std::string_view t) {
    tokens->push_back({class_hash(t), std::string(t)});
    return false;
  });
  auto cache = class_cache.borrow_mut();
  if (doc.contains(node)) {
    if (node >= cache->slots.size()) cache->slots.resize(node + 1);
    cache->slots[node] = {std::string(source), tokens};
  }
  return tokens;
}

void reset_class_token_cache() { class_cache.borrow_mut()->slots.clear(); }

void stamp_query_document(const dom::Document& doc) {
  auto cache = class_cache.borrow_mut();
  if (cache->document != &doc || cache->node_count != doc.size()) {
    cache->slots.clear();
    cache->document = &doc;
    cache->node_count = doc.size();
  }
}

}  // namespace css
