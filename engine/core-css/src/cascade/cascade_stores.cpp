/*
 * Keeps the cascade's per-thread stores: registered initial values, interned custom-property
 * scopes, two memos of substitution results and the profile counters. A lookup that misses returns
 * nullopt and computes nothing; the caller works out the result and hands it to the matching store
 * or put function. Each store is a thread_local cell, so nothing is shared between threads and a
 * result kept on one is not found on another. Scope ids tie the interner to both memos, which is
 * why reset_cascade_memos clears them together, while registered values and profile totals survive
 * it.
 */
#include "css/cascade_stores.h"

#include <array>
#include <cstdio>
#include <vector>

#include "base/diag.h"
#include "base/thread_cell.h"
#include "css/selector.h"

namespace css {

namespace {

// The full identity list is kept beside the scope because the map key holds only its hash, and two
// different lists can share one.
struct InternedScope {
  std::vector<uint64_t> identities;
  ScopeRef scope;
  uint32_t scope_id;
};

struct ScopeKeyHash {
  size_t operator()(const std::pair<uint32_t, uint64_t>& k) const {
    return base::keyed_hash_u64(base::fx_add(k.first, k.second));
  }
};

using ScopeInterner = std::unordered_map<std::pair<uint32_t, uint64_t>, std::vector<InternedScope>, ScopeKeyHash>;
using MemoEntry = std::pair<std::string, bool>;
using InnerMemo = std::unordered_map<std::string, MemoEntry, base::RandomHash, base::StringEq>;
using SubstitutionMemo = std::unordered_map<uint32_t, InnerMemo, base::RandomHash>;

// The text is compared by address, not by characters, so equal texts held at two addresses get two
// entries.
struct SharedKey {
  uint32_t scope_id;
  const void* text;
  bool operator==(const SharedKey&) const = default;
};
struct SharedKeyHash {
  size_t operator()(const SharedKey& k) const {
    return base::fx_add(base::fx_add(0, k.scope_id), reinterpret_cast<uintptr_t>(k.text));
  }
};
struct SharedMemoEntry {
  HeldText value;  // keeps the key's address from being reused
  SharedSubstitution substitution;
};
using SharedMemo = std::unordered_map<SharedKey, SharedMemoEntry, SharedKeyHash>;

thread_local base::ThreadCell<RegisteredValues> registry;
thread_local base::ThreadCell<SharedMemo> shared_memo;
thread_local base::ThreadCell<ScopeInterner> interner;
thread_local base::ThreadCell<SubstitutionMemo> memo;
// One running total of nanoseconds per ProfileCounter value; the length must stay in step with the
// labels in print_cascade_profile.
thread_local base::ThreadCell<std::array<unsigned __int128, 8>> profile;

}  // namespace

// Returns whether the values really changed. It clears no memo itself, so results computed from
// the old values stay until a reset.
bool set_registered_initial_values(RegisteredValues values) {
  auto r = registry.borrow_mut();
  if (*r == values) return false;
  *r = std::move(values);
  return true;
}

// Returns a copy, so the result stays valid after the borrow ends and the registry is replaced.
std::optional<std::string> registered_initial_value(std::string_view name) {
  auto r = registry.borrow();
  if (auto it = r->find(name); it != r->end()) return it->second;
  return std::nullopt;
}

std::optional<std::pair<ScopeRef, uint32_t>> scope_cache_lookup(uint32_t parent_scope, std::span<const uint64_t> identities,
                                                                uint64_t hash) {
  auto map = interner.borrow();
  auto it = map->find({parent_scope, hash});
  if (it == map->end()) return std::nullopt;
  // Entries in one bucket share parent and hash only; the identities decide, in order, so {3, 7}
  // does not match a stored {7, 3}.
  for (const InternedScope& entry : it->second)
    if (std::equal(entry.identities.begin(), entry.identities.end(), identities.begin(), identities.end()))
      return std::pair{entry.scope, entry.scope_id};
  return std::nullopt;
}

void scope_cache_store(uint32_t parent_scope, std::span<const uint64_t> identities, uint64_t hash, ScopeRef scope,
                       uint32_t scope_id) {
  (*interner.borrow_mut())[{parent_scope, hash}].push_back(
      {std::vector<uint64_t>(identities.begin(), identities.end()), std::move(scope), scope_id});
}

std::optional<std::pair<std::string, bool>> substitution_memo_get(uint32_t scope_id, std::string_view value) {
  auto m = memo.borrow();
  auto outer = m->find(scope_id);
  if (outer == m->end()) return std::nullopt;
  auto inner = outer->second.find(value);
  if (inner == outer->second.end()) return std::nullopt;
  return inner->second;
}

void substitution_memo_put(uint32_t scope_id, std::string_view value, std::string substituted, bool all_resolved) {
  auto m = memo.borrow_mut();
  InnerMemo& inner = (*m)[scope_id];
  // The limit counts the values of one scope, not of the whole memo. A full scope also refuses to
  // replace a value it already has.
  if (inner.size() >= kSubstitutionMemoLimit) return;
  inner.insert_or_assign(std::string(value), MemoEntry{std::move(substituted), all_resolved});
}

std::optional<SharedSubstitution> shared_substitution_get(uint32_t scope_id, const SharedText& value) {
  auto m = shared_memo.borrow();
  auto it = m->find(SharedKey{scope_id, value.identity()});
  if (it == m->end()) return std::nullopt;
  return it->second.substitution;
}

SharedSubstitution shared_substitution_put(uint32_t scope_id, const SharedText& value, std::string substituted,
                                           bool all_resolved) {
  SharedSubstitution s;
  // Must come before the next line, which moves the substituted text away.
  s.changed = substituted != *value.get();
  s.result = HeldText(std::move(substituted));
  s.all_resolved = all_resolved;
  auto m = shared_memo.borrow_mut();
  // A full memo only stops the storing; the caller still gets its result.
  if (m->size() < kSharedSubstitutionLimit)
    m->insert_or_assign(SharedKey{scope_id, value.identity()}, SharedMemoEntry{HeldText::sharing(value), s});
  return s;
}

void reset_substitution_memo() {
  memo.borrow_mut()->clear();
  shared_memo.borrow_mut()->clear();
}

void reset_cascade_memos() {
  reset_class_token_cache();
  interner.borrow_mut()->clear();
  reset_substitution_memo();
}

void add_profile_time(ProfileCounter counter, uint64_t nanoseconds) {
  (*profile.borrow_mut())[static_cast<size_t>(counter)] += nanoseconds;
}

void print_cascade_profile() {
  static constexpr const char* kLabels[] = {"inherit", "match",  "set_prop",          "vars",
                                            "style clone", "pseudo", "  of which remine", "  of which layer-build"};
  auto totals = profile.borrow();
  for (size_t i = 0; i < 8; ++i) {
    char line[96];
    // Nanoseconds to milliseconds: a total of 2500000 prints as 2.5ms.
    std::snprintf(line, sizeof line, "%s: %.1fms", kLabels[i], static_cast<double>((*totals)[i]) / 1e6);
    base::diag("cascade", line);
  }
}

}  // namespace css
