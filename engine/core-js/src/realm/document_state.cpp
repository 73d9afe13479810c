// The thread's document URL, history list and cookie list, records of its
// VmThreadState.
#include "js/document_state.h"

#include "dom/binding_records.h"

#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"

#include <algorithm>
#include <iterator>

namespace js {

// Returns a copy, so the borrow ends with the call and a later set_document_url cannot change what
// the caller holds.
std::string document_url() { return *vm_thread_state().DOCUMENT_URL.borrow(); }

void set_document_url(std::string url) { *vm_thread_state().DOCUMENT_URL.borrow_mut() = std::move(url); }

void history_reset(std::string url) {
  // Declared ahead of the borrow because locals are destroyed in reverse order; swapping the two
  // lines would free the old states while HISTORY is still borrowed.
  std::vector<HistoryEntry> old;  // released once the borrow has ended
  auto history = vm_thread_state().HISTORY.borrow_mut();
  old.swap(history->entries);
  history->entries.push_back({std::move(url), Value::null()});
  history->index = 0;
}

// Adds an entry after the current one and makes it current, first cutting off the entries ahead:
// with 4 entries and index 1, entries 2 and 3 go and the new one lands at index 2. The document
// URL is left alone.
void history_push(std::string url, Value state_value) {
  std::vector<HistoryEntry> dropped;  // released once the borrow has ended
  auto history = vm_thread_state().HISTORY.borrow_mut();
  auto& list = history->entries;
  if (history->index + 1 < list.size()) {
    auto after = list.begin() + static_cast<ptrdiff_t>(history->index + 1);
    std::move(after, list.end(), std::back_inserter(dropped));
    list.erase(after, list.end());
  }
  list.push_back({std::move(url), std::move(state_value)});
  // Over the limit, the oldest entries go from the front, which shifts the rest down, so the index
  // is taken from the final size.
  if (list.size() > kHistoryEntryLimit) {
    const size_t excess = list.size() - kHistoryEntryLimit;
    std::move(list.begin(), list.begin() + static_cast<ptrdiff_t>(excess), std::back_inserter(dropped));
    list.erase(list.begin(), list.begin() + static_cast<ptrdiff_t>(excess));
  }
  history->index = list.size() - 1;
}

void history_replace(std::string url, Value state_value) {
  HistoryEntry old;  // released once the borrow has ended
  auto history = vm_thread_state().HISTORY.borrow_mut();
  auto& list = history->entries;
  if (list.empty()) {
    list.push_back({std::move(url), std::move(state_value)});
    return;
  }
  // An index past the end is clamped to the last entry.
  HistoryEntry& current = list[std::min<size_t>(history->index, list.size() - 1)];
  old = std::exchange(current, HistoryEntry{std::move(url), std::move(state_value)});
}

Value history_state() {
  auto history = vm_thread_state().HISTORY.borrow();
  return history->index < history->entries.size() ? history->entries[history->index].state : Value::null();
}

size_t history_length() { return vm_thread_state().HISTORY.borrow()->entries.size(); }

uint64_t history_index() { return vm_thread_state().HISTORY.borrow()->index; }

// An index out of range returns null and changes neither the URL nor the current index.
Value history_go_to_entry(uint64_t index) {
  std::string url;
  Value entry_state;
  {
    auto history = vm_thread_state().HISTORY.borrow();
    if (index >= history->entries.size()) return Value::null();
    url = history->entries[index].url;
    entry_state = history->entries[index].state;
  }
  set_document_url(std::move(url));
  vm_thread_state().HISTORY.borrow_mut()->index = index;
  return entry_state;
}

void store_cookie_entry(const ParsedCookie& cookie) {
  auto cookies = vm_thread_state().SCRIPT_COOKIES.borrow_mut();
  auto& list = *cookies;
  if (cookie.remove) {
    std::erase_if(list, [&](const auto& entry) { return entry.first == cookie.name; });
    return;
  }
  // A known name keeps its place in the list: a=1, b=2 followed by a=3 gives a=3, b=2.
  for (auto& entry : list) {
    if (entry.first == cookie.name) {
      entry.second = cookie.value;
      return;
    }
  }
  list.emplace_back(cookie.name, cookie.value);
}

std::vector<std::pair<std::string, std::string>> document_cookies() { return *vm_thread_state().SCRIPT_COOKIES.borrow(); }

void settle_with_done(const Value& bookkeeping, const Value& promise, bool fulfil, const Value& v) {
  // Set before settling, so whatever the settling runs already finds done true.
  if (bookkeeping.is_object()) set_property(bookkeeping, "done", Value::boolean(true));
  settle_promise(promise, fulfil, v);
}

}  // namespace js
