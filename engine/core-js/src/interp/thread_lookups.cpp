// The per-thread tables behind the interpreter's small lookups.
#include "js/thread_lookups.h"

#include <unordered_map>

#include "js/cycles.h"
#include "js/object.h"

namespace js {

namespace {

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct LookupTables {
  std::unordered_map<std::string, Value, TextHash, std::equal_to<>> ce_definitions;
  BorrowState ce_borrow;
};

LookupTables& tables() {
  // The collector's thread tables are touched first so that they outlive
  // this one when the thread ends (thread values go in reverse order).
  (void)possible_root_count();
  thread_local LookupTables t;
  return t;
}

}  // namespace

std::optional<Value> ce_definition_lookup(std::string_view name) {
  LookupTables& t = tables();
  if (t.ce_definitions.empty()) return std::nullopt;
  ReadBorrow reading(t.ce_borrow);
  auto it = t.ce_definitions.find(name);
  if (it == t.ce_definitions.end()) return std::nullopt;
  return it->second;
}

void ce_definition_store(std::string_view name, Value ctor) {
  LookupTables& t = tables();
  Value old;  // released once the borrow has ended
  WriteBorrow writing(t.ce_borrow);
  auto it = t.ce_definitions.find(name);
  if (it == t.ce_definitions.end()) t.ce_definitions.emplace(std::string(name), std::move(ctor));
  else old = std::exchange(it->second, std::move(ctor));
}

void ce_definitions_clear() {
  LookupTables& t = tables();
  decltype(t.ce_definitions) old;
  WriteBorrow writing(t.ce_borrow);
  old.swap(t.ce_definitions);
}

bool is_accessor_object(uint64_t identity) {
  if (!accessor_flag()) return false;
  return identity_in_accessor_set(reinterpret_cast<const PropList*>(static_cast<uintptr_t>(identity)));
}

}  // namespace js
