// Property lists of one key layout kept per thread (reused_entry_lists.h).
#include "value/reused_entry_lists.h"

#include "value/free_blocks.h"

namespace js {

namespace {

// Enough for the promises one job turn makes and drops; a burst beyond it
// goes back to the allocator.
constexpr size_t kKeptLists = 256;

struct ReusedLists {
  std::vector<EntryList> kept;
  ~ReusedLists();
};

// Raised as the thread's store ends: lists that end after it (the thread's
// last collections) are destroyed as usual. The test is a plain word, read
// first, so a list of another layout costs one call.
thread_local bool t_reuse_gone = false;
thread_local EntryLayoutTest t_layout_test = nullptr;
thread_local ReusedLists t_reused;

ReusedLists::~ReusedLists() {
  t_reuse_gone = true;
  t_layout_test = nullptr;
}

}  // namespace

void set_reused_entry_layout(EntryLayoutTest test) {
  if (t_reuse_gone) return;
  // The store is made before the test is set, so it exists whenever the
  // test does: a list ending as the thread ends joins it while it lives and
  // is destroyed as usual once it has ended.
  (void)t_reused.kept.size();
  t_layout_test = test;
}

bool take_reused_entry_list(EntryList& out) {
  if (!kKeepFreeBlocks || !t_layout_test) return false;
  ReusedLists& reused = t_reused;
  if (reused.kept.empty()) return false;
  out = std::move(reused.kept.back());
  reused.kept.pop_back();
  return true;
}

void keep_entry_list_for_reuse(EntryList& entries) {
  EntryLayoutTest test = t_layout_test;
  if (!kKeepFreeBlocks || !test || !test(entries) || t_reused.kept.size() >= kKeptLists) return;
  // Releasing a value may end other lists, which may be kept in turn: this
  // one joins the store only once all of its values are gone.
  for (auto& entry : entries) Value dropped = std::move(entry.second);
  if (t_reuse_gone) return;
  ReusedLists& reused = t_reused;
  if (reused.kept.size() < kKeptLists) reused.kept.push_back(std::move(entries));
}

}  // namespace js
