#pragma once
// Per-thread stores of the cascade: the @property registry, the interner of
// custom-property scopes, the var() result memo and the profile counters.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/hash.h"
#include "css/computed_style.h"

namespace css {

using RegisteredValues = std::unordered_map<std::string, std::string, base::RandomHash, base::StringEq>;

// Installs the @property initial values; true when they differ from the installed ones.
bool set_registered_initial_values(RegisteredValues values);
std::optional<std::string> registered_initial_value(std::string_view name);

// Scopes built from the same custom-property declarations under the same
// parent scope are shared. `identities` are the declarations' identities.
std::optional<std::pair<ScopeRef, uint32_t>> scope_cache_lookup(uint32_t parent_scope, std::span<const uint64_t> identities,
                                                                uint64_t hash);
void scope_cache_store(uint32_t parent_scope, std::span<const uint64_t> identities, uint64_t hash, ScopeRef scope,
                       uint32_t scope_id);

// var() results per scope; an inner map takes at most 20,000 entries.
inline constexpr size_t kSubstitutionMemoLimit = 20000;
std::optional<std::pair<std::string, bool>> substitution_memo_get(uint32_t scope_id, std::string_view value);
void substitution_memo_put(uint32_t scope_id, std::string_view value, std::string substituted, bool all_resolved);

// The same results by the identity of the value's shared text, the result a
// text of its own that every map substituting that value under that scope
// shares. The store holds both texts while it keeps them, so a text's
// address names it alone; it takes at most 65,536 entries.
inline constexpr size_t kSharedSubstitutionLimit = 65536;
struct SharedSubstitution {
  HeldText result;
  bool all_resolved = false;
  bool changed = false;  // the result differs from the value
};
std::optional<SharedSubstitution> shared_substitution_get(uint32_t scope_id, const SharedText& value);
// Keeps `substituted` as the result for `value`; the kept entry (or, past the
// limit, one held by the caller alone).
SharedSubstitution shared_substitution_put(uint32_t scope_id, const SharedText& value, std::string substituted,
                                           bool all_resolved);

// Empties the stores that live for one cascade (class tokens, scopes, var() memo).
void reset_cascade_memos();
void reset_substitution_memo();

enum class ProfileCounter : uint8_t { Inherit, Match, SetProp, Vars, StyleClone, Pseudo, Remine, LayerBuild };
void add_profile_time(ProfileCounter counter, uint64_t nanoseconds);
// Eight "[cascade] label: N.Nms" lines on standard error; the counters are kept.
void print_cascade_profile();

}  // namespace css
