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
  std::unordered_map<size_t, CanvasCommandList> canvas_commands;
  BorrowState canvas_borrow;
  std::unordered_map<uint64_t, std::vector<std::pair<Rc<StrData>, Value>>> canvas_state;
  BorrowState state_borrow;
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

void canvas_record_command(size_t node, std::string command) {
  LookupTables& t = tables();
  WriteBorrow writing(t.canvas_borrow);
  t.canvas_commands[node].commands.push_back(std::move(command));
}

std::vector<std::string> canvas_recorded_commands(size_t node) {
  LookupTables& t = tables();
  ReadBorrow reading(t.canvas_borrow);
  auto it = t.canvas_commands.find(node);
  return it == t.canvas_commands.end() ? std::vector<std::string>{} : it->second.commands;
}

std::unordered_map<size_t, CanvasCommandList> canvas_command_lists() {
  auto& t = tables();
  ReadBorrow reading(t.canvas_borrow);
  return t.canvas_commands;
}

void canvas_drop_commands(size_t node) {
  LookupTables& t = tables();
  WriteBorrow writing(t.canvas_borrow);
  t.canvas_commands.erase(node);
}

void canvas_state_set(uint64_t context, std::string_view name, Value v) {
  LookupTables& t = tables();
  Value old;  // released once the borrow has ended
  WriteBorrow writing(t.state_borrow);
  auto& list = t.canvas_state[context];
  for (auto& [key, value] : list) {
    if (key->text == name) {
      old = std::exchange(value, std::move(v));
      return;
    }
  }
  list.emplace_back(make_str(name), std::move(v));
}

std::vector<std::pair<Rc<StrData>, Value>> canvas_state_of(uint64_t context) {
  LookupTables& t = tables();
  ReadBorrow reading(t.state_borrow);
  auto it = t.canvas_state.find(context);
  if (it == t.canvas_state.end()) return {};
  return it->second;
}

bool is_accessor_object(uint64_t identity) {
  if (!accessor_flag()) return false;
  return identity_in_accessor_set(reinterpret_cast<const PropList*>(static_cast<uintptr_t>(identity)));
}

}  // namespace js
