// The per-thread accessor bookkeeping behind the member inline caches.
#include <unordered_set>

#include "js/object.h"

namespace js {

constinit thread_local MemberCacheState t_member_cache_state;

namespace {

// Identities only: a freed list's address may stay, which merely costs a
// later list at that address its fast paths.
thread_local std::unordered_set<const PropList*> t_accessor_lists;

}  // namespace

bool is_accessor_or_proxy_key(std::string_view key) {
  return key.starts_with("__get_") || key.starts_with("__set_") || key.starts_with("__proxy_");
}

bool is_write_mark_key(std::string_view key) {
  return key == "__frozen__" || key == "__sealed__" || key.starts_with("__nonwritable_");
}

void bump_ic_epoch() {
  if (++t_member_cache_state.epoch == 0) t_member_cache_state.epoch = 1;
}

bool identity_in_accessor_set(const PropList* props) { return t_accessor_lists.count(props) != 0; }

void register_accessor_list(const PropList* props) {
  t_member_cache_state.accessor_flag = 1;
  props->accessor_listed = true;
  t_accessor_lists.insert(props);
}

}  // namespace js
