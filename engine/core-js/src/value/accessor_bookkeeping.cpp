// The per-thread accessor bookkeeping behind the member inline caches.
#include <string_view>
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

uint8_t PropEntries::engine_key_flags(std::string_view k) {
  using namespace std::string_view_literals;
  auto starts = [&](std::string_view prefix) {
    return k.size() >= prefix.size() && __builtin_memcmp(k.data(), prefix.data(), prefix.size()) == 0;
  };
  // The attribute marks and accessor halves, most of the slots a realm
  // makes, are told first (every key here starts with "__").
  switch (k[2]) {
    case 'n':
      if (starts("__nonenum_"sv) || starts("__nonwritable_"sv) || (starts("__noconf_"sv) && k.ends_with("__"sv)))
        return 0;
      break;
    case 'g':
      if (starts("__get_"sv)) return 0;
      break;
    case 's':
      if (starts("__set_"sv)) return 0;
      break;
    case 'e':
      if (starts("__enum_"sv)) return 0;
      break;
    default: break;
  }
  // The slots that make an object callable, or a function to typeof.
  static constexpr std::string_view kCallable[] = {"__call__",      "__construct__",   "__errctor__",
                                                   "__strctor__",   "__fnctor__",      "__proxy_call__",
                                                   "__bound_target__", "__promise_ctor__", "__dom_iface__"};
  for (std::string_view slot : kCallable)
    if (k == slot) return kHookSlots | kCallableSlots;
  // The slots that change nothing a read of another name answers.
  if (k == "__protolink__"sv || k == "__proto_override__"sv) return kPrototypeSlots;
  static constexpr std::string_view kInert[] = {"__frozen__", "__sealed__",
                                                "__storage_area__", "__body_bytes", "__null_body", "__has_body",
                                                "__body_stream", "__hdrs__", "__hdrs_guard__",
                                                "__headers_list", "__headers_guard"};
  for (std::string_view slot : kInert)
    if (k == slot) return 0;
  return kHookSlots;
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
