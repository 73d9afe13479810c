// Interface objects and prototypes of the node interfaces, from the tables
// generated out of the Web IDL.
#include "dom/interface_prototypes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dom/binding_records.h"
#include "dom/interface_member_table.h"
#include "dom/document.h"
#include "builtins/native_names.h"
#include "js/child_frames.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/dom_wrappers.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

std::optional<size_t> interface_row_of(std::string_view name) {
  const DomInterfaceRow* begin = kDomInterfaceRows;
  const DomInterfaceRow* end = kDomInterfaceRows + kDomInterfaceRowCount;
  const DomInterfaceRow* at = std::lower_bound(
      begin, end, name, [](const DomInterfaceRow& row, std::string_view n) { return std::string_view(row.name) < n; });
  if (at == end || std::string_view(at->name) != name) return std::nullopt;
  return static_cast<size_t>(at - begin);
}

// Whether interface row `row` is `want` or inherits from it.
bool inherits_from(size_t row, size_t want) {
  for (int depth = 0; depth < 32; ++depth) {
    if (row == want) return true;
    const int16_t parent = kDomInterfaceRows[row].parent;
    if (parent < 0) return false;
    row = static_cast<size_t>(parent);
  }
  return false;
}

// WebIDL §3.7.6, §3.7.7: an operation's function is named after it and
// takes its required arguments; an attribute's getter is "get NAME" and
// takes none, its setter "set NAME" and takes one.
Value member_function(size_t member, DomMemberRole role) {
  const DomMemberRow& row = kDomMemberRows[member];
  const DomMemberNatives& natives = kDomMemberNatives[member];
  switch (role) {
    case DomMemberRole::Getter: return named_native(natives.getter, std::string("get ") + row.name, 0);
    case DomMemberRole::Setter: return named_native(natives.setter, std::string("set ") + row.name, 1);
    case DomMemberRole::Method: break;
  }
  return named_native(natives.method, row.name, row.length);
}

// WebIDL §3.7.3: a constant of an interface, on its interface object and
// its prototype: enumerable, neither writable nor configurable.
void define_constant(const Value& object, const DomConstantRow& constant) {
  define_data_property(object, constant.name, Value::number(constant.value), true, true);
  set_property(object, std::string("__noconf_") + constant.name + "__", Value::boolean(true));
}

// The realm's interface object of a name, made now when it is still to make.
std::optional<Value> realm_interface(std::string_view name) {
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  std::optional<Value> found = running_realm_global(*vm, name);
  if (!found || !found->is_object()) return std::nullopt;
  return found;
}

// WebIDL §3.7.1: an interface object without a constructor throws when
// constructed. (A call answers as before: a custom element's `super()`
// reaches its parent through the same call.)
Completion illegal_constructor(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Illegal constructor");
}

// The prototype's own members: the generated ones, with the methods the
// bindings already share in their place (so `node.appendChild` and
// `Node.prototype.appendChild` are one function).
Value make_interface_prototype(size_t row, std::vector<std::pair<std::string, Value>> shared) {
  const DomInterfaceRow& iface = kDomInterfaceRows[row];
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(iface.member_count * 2 + 2);
  for (size_t i = iface.first_member; i < size_t{iface.first_member} + iface.member_count; ++i) {
    const DomMemberRow& member = kDomMemberRows[i];
    if (member.kind == DomMemberKind::Operation) {
      auto own = std::find_if(shared.begin(), shared.end(), [&](const auto& p) { return p.first == member.name; });
      if (own == shared.end()) {
        pairs.emplace_back(member.name, member_function(i, DomMemberRole::Method));
        continue;
      }
      name_native_cell(own->second, member.name, member.length);
      pairs.emplace_back(member.name, std::move(own->second));
      continue;
    }
    pairs.emplace_back(std::string("__get_") + member.name, member_function(i, DomMemberRole::Getter));
    if (member.kind == DomMemberKind::Writable)
      pairs.emplace_back(std::string("__set_") + member.name, member_function(i, DomMemberRole::Setter));
  }
  Value prototype = Value::object_from_pairs(std::move(pairs));
  for (size_t i = iface.first_constant; i < size_t{iface.first_constant} + iface.constant_count; ++i)
    define_constant(prototype, kDomConstantRows[i]);
  // WebIDL §3.7.3: the class string.
  define_data_property(prototype, "@@toStringTag", Value::from_str(iface.name), false, true);
  return prototype;
}

// The prototypes made on this thread, each with the count of key changes
// it had when made (held, so that no other list takes its address). While
// every count stands, the prototypes hold only their own members, which
// nodes answer themselves, and a read that misses asks none of them.
struct MadePrototype {
  Value prototype;
  uint32_t key_changes;
};
// Made after the thread's records (and the collector's tables they touch
// first), so that it is let go before them when the thread ends.
std::vector<MadePrototype>& made_prototypes() {
  (void)vm_thread_state();
  thread_local std::vector<MadePrototype> made;
  return made;
}
// Past this many, the oldest half (of realms most likely gone) is let go.
constexpr size_t kMadePrototypesKept = 8192;

void note_made_prototype(const Value& prototype) {
  std::vector<MadePrototype>& made = made_prototypes();
  if (made.size() >= kMadePrototypesKept) made.erase(made.begin(), made.begin() + kMadePrototypesKept / 2);
  made.push_back({prototype, prototype.props()->entries.key_changes()});
}

bool any_prototype_changed() {
  for (const MadePrototype& made : made_prototypes())
    if (made.prototype.props()->entries.key_changes() != made.key_changes) return true;
  return false;
}

bool unchanged_since_made(const Value& prototype) {
  for (const MadePrototype& made : made_prototypes())
    if (made.prototype.props() == prototype.props()) return made.key_changes == prototype.props()->entries.key_changes();
  return false;
}

// Set while a member function of the prototypes reads the node it runs on.
constinit thread_local int t_reading_for_member = 0;

// The node's own answer for a member, without asking the prototypes.
Value own_member_of(const Value& self, const char* name) {
  ++t_reading_for_member;
  Value v = get_dom_property(self.dom_document(), self.dom_node(), name);
  --t_reading_for_member;
  return v;
}

}  // namespace

std::optional<Value> make_node_interface_object(std::string_view name,
                                                std::vector<std::pair<std::string, Value>> shared_members) {
  std::optional<size_t> row = interface_row_of(name);
  if (!row) return std::nullopt;
  const DomInterfaceRow& iface = kDomInterfaceRows[*row];
  Value prototype = make_interface_prototype(*row, std::move(shared_members));
  const bool constructible = iface.constructor_length >= 0;
  std::vector<std::pair<std::string, Value>> pairs;
  Value text = Value::from_str(name);
  pairs.emplace_back("__dom_iface__", text);
  pairs.emplace_back("__call__", shared_native(return_this));
  if (!constructible) pairs.emplace_back("__construct__", shared_native(illegal_constructor));
  Value object = Value::object_from_pairs(std::move(pairs));
  // WebIDL §3.7.1: "length" and "name" read-only, not enumerable, configurable;
  // "prototype" neither writable, enumerable nor configurable.
  define_data_property(object, "length", Value::number(constructible ? iface.constructor_length : 0), false, true);
  define_data_property(object, "name", std::move(text), false, true);
  define_data_property(object, "prototype", prototype, false, true);
  set_property(object, "__noconf_prototype__", Value::boolean(true));
  for (size_t i = iface.first_constant; i < size_t{iface.first_constant} + iface.constant_count; ++i)
    define_constant(object, kDomConstantRows[i]);
  define_data_property(prototype, "constructor", object, false, false);
  // WebIDL §3.7.1, §3.7.3: both inherit from the parent interface's.
  if (iface.parent >= 0)
    if (std::optional<Value> parent = realm_interface(kDomInterfaceRows[iface.parent].name)) {
      set_property(object, "__proto_override__", *parent);
      if (std::optional<Value> parent_prototype = get_own(*parent, "prototype"); parent_prototype && parent_prototype->is_object())
        set_property(prototype, "__proto_override__", *parent_prototype);
    }
  note_made_prototype(prototype);
  return object;
}

bool in_interface_member_call() { return t_reading_for_member > 0; }

void forget_made_prototypes() {
  std::vector<MadePrototype> old;  // released once the list is empty again
  old.swap(made_prototypes());
}

std::optional<Value> inherited_script_member(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  // While a member function of the chain reads the node (one of the
  // interfaces' own, for a member the node does not answer), the chain is
  // not asked again: it would find that same function.
  if (t_reading_for_member > 0 || name.starts_with("__") || !any_prototype_changed()) return std::nullopt;
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  std::string_view interface_name;  // a name of the tables, not of the document
  {
    auto reading = doc->borrow();
    if (!reading->contains(node)) return std::nullopt;
    interface_name = dom_node_interface_name(*reading, node);
  }
  std::optional<Value> level;
  if (std::optional<Value> iface = realm_interface(interface_name)) level = get_own(*iface, "prototype");
  std::string getter_key;
  for (int depth = 0; level && level->is_object() && depth < 32; ++depth) {
    if (unchanged_since_made(*level)) {
      level = get_prototype(*level);
      continue;
    }
    if (std::optional<Value> own = get_own(*level, name); own && !own->is_undefined()) return own;
    if (getter_key.empty()) getter_key = std::string("__get_") + std::string(name);
    if (std::optional<Value> getter = get_own(*level, getter_key); getter && is_callable(*getter)) {
      Completion got = call_function(*vm, *getter, Value::new_dom_node(doc, node), nullptr, 0);
      if (got.thrown) return std::nullopt;
      return got.value;
    }
    level = get_prototype(*level);
  }
  return std::nullopt;
}

Completion run_interface_member(size_t member, DomMemberRole role, const Value& self, const Value* args, size_t argc) {
  const size_t interface_row = kDomMemberRows[member].interface_row;
  // WebIDL §3.7.6 step 2: the receiver implements the interface, else a TypeError.
  bool implements = false;
  if (self.is_heap_kind(HeapKind::Dom) && !self.is_window() && self.dom_document()) {
    auto reading = self.dom_document()->borrow();
    if (reading->contains(self.dom_node()))
      if (std::optional<size_t> own = interface_row_of(dom_node_interface_name(*reading, self.dom_node())))
        implements = inherits_from(*own, interface_row);
  }
  if (!implements) return throw_error("TypeError: Illegal invocation");
  const char* name = kDomMemberRows[member].name;
  switch (role) {
    case DomMemberRole::Getter: return Completion::normal(own_member_of(self, name));
    case DomMemberRole::Setter: {
      ++t_reading_for_member;
      Completion r = set_dom_property(self.dom_document(), self.dom_node(), name, argc ? args[0] : Value());
      --t_reading_for_member;
      return r.thrown ? r : Completion::normal(Value());
    }
    case DomMemberRole::Method: break;
  }
  Value method = own_member_of(self, name);
  if (!is_callable(method)) return throw_error(std::string("TypeError: ") + name + " is not supported yet");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return call_function(*vm, method, self, args, argc);
}

}  // namespace js
