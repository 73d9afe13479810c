// The thread's document URL, history list and cookie list.
#include "js/document_state.h"

#include "dom/binding_records.h"

#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"

#include <algorithm>
#include <iterator>

namespace js {

namespace {

// The history list; the URL and the cookies are records of the thread's
// VmThreadState.
struct DocumentState {
  std::vector<HistoryEntry> history;
  uint64_t history_index = 0;
  BorrowState history_borrow;
};

DocumentState& state() {
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local DocumentState s;
  return s;
}

}  // namespace

std::string document_url() { return *vm_thread_state().DOCUMENT_URL.borrow(); }

void set_document_url(std::string url) { *vm_thread_state().DOCUMENT_URL.borrow_mut() = std::move(url); }

void history_reset(std::string url) {
  DocumentState& s = state();
  std::vector<HistoryEntry> old;  // released once the borrow has ended
  WriteBorrow writing(s.history_borrow);
  old.swap(s.history);
  s.history.push_back({std::move(url), Value::null()});
  s.history_index = 0;
}

void history_push(std::string url, Value state_value) {
  DocumentState& s = state();
  std::vector<HistoryEntry> dropped;  // released once the borrow has ended
  WriteBorrow writing(s.history_borrow);
  auto& list = s.history;
  if (s.history_index + 1 < list.size()) {
    auto after = list.begin() + static_cast<ptrdiff_t>(s.history_index + 1);
    std::move(after, list.end(), std::back_inserter(dropped));
    list.erase(after, list.end());
  }
  list.push_back({std::move(url), std::move(state_value)});
  if (list.size() > kHistoryEntryLimit) {
    const size_t excess = list.size() - kHistoryEntryLimit;
    std::move(list.begin(), list.begin() + static_cast<ptrdiff_t>(excess), std::back_inserter(dropped));
    list.erase(list.begin(), list.begin() + static_cast<ptrdiff_t>(excess));
  }
  s.history_index = list.size() - 1;
}

void history_replace(std::string url, Value state_value) {
  DocumentState& s = state();
  HistoryEntry old;  // released once the borrow has ended
  WriteBorrow writing(s.history_borrow);
  if (s.history.empty()) {
    s.history.push_back({std::move(url), std::move(state_value)});
    return;
  }
  HistoryEntry& current = s.history[std::min<size_t>(s.history_index, s.history.size() - 1)];
  old = std::exchange(current, HistoryEntry{std::move(url), std::move(state_value)});
}

Value history_state() {
  DocumentState& s = state();
  ReadBorrow reading(s.history_borrow);
  return s.history_index < s.history.size() ? s.history[s.history_index].state : Value::null();
}

size_t history_length() {
  DocumentState& s = state();
  ReadBorrow reading(s.history_borrow);
  return s.history.size();
}

uint64_t history_index() { return state().history_index; }

Value history_go_to_entry(uint64_t index) {
  DocumentState& s = state();
  std::string url;
  Value entry_state;
  {
    ReadBorrow reading(s.history_borrow);
    if (index >= s.history.size()) return Value::null();
    url = s.history[index].url;
    entry_state = s.history[index].state;
  }
  set_document_url(std::move(url));
  s.history_index = index;
  return entry_state;
}

void store_cookie_entry(const ParsedCookie& cookie) {
  auto cookies = vm_thread_state().SCRIPT_COOKIES.borrow_mut();
  auto& list = *cookies;
  if (cookie.remove) {
    std::erase_if(list, [&](const auto& entry) { return entry.first == cookie.name; });
    return;
  }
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
  if (bookkeeping.is_object()) set_property(bookkeeping, "done", Value::boolean(true));
  settle_promise(promise, fulfil, v);
}

}  // namespace js
