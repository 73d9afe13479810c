// Per-thread caches of selector token lists and compound parts, keyed by
// exact text. Each map is emptied as a whole when an insertion finds it full,
// which bounds memory on pages that generate many distinct selectors.
#include <unordered_map>

#include "base/hash.h"
#include "base/thread_cell.h"
#include "css/selector.h"

namespace css {

namespace {

constexpr size_t kTextCacheLimit = 32768;

template <class Value>
using TextMap = std::unordered_map<std::string, Value, base::FxHash, base::StringEq>;

thread_local base::ThreadCell<TextMap<SelectorTokens>> token_cache;
thread_local base::ThreadCell<TextMap<CompoundParts>> compound_cache;
thread_local base::ThreadCell<TextMap<std::shared_ptr<const CompiledSelector>>> compiled_cache;

// Looks up, releases, makes, then inserts: making may use the caches itself.
template <class Value, class Make>
Value get_or_make(base::ThreadCell<TextMap<Value>>& cell, std::string_view text, Make make) {
  {
    auto map = cell.borrow();
    if (auto it = map->find(text); it != map->end()) return it->second;
  }
  Value value = make();
  auto map = cell.borrow_mut();
  if (map->size() >= kTextCacheLimit) map->clear();
  map->emplace(std::string(text), value);
  return value;
}

}  // namespace

SelectorTokens make_selector_tokens(std::string_view selector) {
  std::vector<std::string_view> views = selector_tokens(selector);
  auto tokens = std::make_shared<std::vector<std::string>>(views.begin(), views.end());
  return tokens;
}

SelectorTokens cached_selector_tokens(std::string_view selector) {
  return get_or_make(token_cache, selector, [&] { return make_selector_tokens(selector); });
}

CompoundParts cached_compound_parts(std::string_view compound) {
  return get_or_make(compound_cache, compound, [&] {
    return CompoundParts(std::make_shared<std::vector<std::string>>(split_compound(compound)));
  });
}

std::shared_ptr<const CompiledSelector> cached_compiled_selector(std::string_view selector) {
  return get_or_make(compiled_cache, selector, [&] { return compile_selector(selector); });
}

}  // namespace css
