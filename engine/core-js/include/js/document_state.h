#pragma once
// The thread's page state that natives share: the document URL, the history
// entry list with its current index, and the cookies `document.cookie` shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

// "about:blank" until a page is loaded.
std::string document_url();
void set_document_url(std::string url);

struct HistoryEntry {
  std::string url;
  Value state;
};
// The History natives' list; at a page's start it becomes its one entry.
void history_reset(std::string url);
// At most this many entries a page; a push past it drops the oldest.
inline constexpr size_t kHistoryEntryLimit = 1000;
// Drops the entries after the current one, appends, and makes the new
// entry current (HTML §7.4.2 "URL and history update steps", push).
void history_push(std::string url, Value state);
// Replaces the current entry's URL and state (appends to an empty list).
void history_replace(std::string url, Value state);
size_t history_length();
uint64_t history_index();
// The current entry's state, or null.
Value history_state();
// Makes entry `index` current: the document URL becomes its URL and the
// answer is its state; past the end, null and nothing changes.
Value history_go_to_entry(uint64_t index);

struct ParsedCookie {
  std::string name, value;
  bool remove = false;
};
// Replaces the first entry of the name in place, or appends; a removal
// drops every entry of the name.
void store_cookie_entry(const ParsedCookie& cookie);
std::vector<std::pair<std::string, std::string>> document_cookies();

// Forgets the combinator's bookkeeping ("done" set on an Object) and
// settles the promise.
void settle_with_done(const Value& bookkeeping, const Value& promise, bool fulfil, const Value& v);

}  // namespace js
