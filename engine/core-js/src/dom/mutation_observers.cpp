// MutationObserver (DOM §4.3): the observer objects, their registrations
// and the records that attribute, character-data and child-list changes
// queue for them. Records wait in the event loop's mutation queue until the
// drain hands each observer its own in one callback; takeRecords and
// disconnect take an observer's records out of that queue first.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/binding_records.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "js/observers.h"
#include "js/vm.h"

namespace js {

namespace {

// Every observe() in call order; one entry per (observer, node).
// Asked on every change of the document: the record is found once a thread.
thread_local std::vector<MutationRegistration>& t_registrations = vm_thread_state().MUTATION_OBSERVERS;
// Hands out the thread's own list by reference, so the push in mutation_observe, the erase in
// mutation_disconnect and the swap in reset_mutation_observers all act on the records shared with
// the rest of the bindings.
std::vector<MutationRegistration>& registrations() { return t_registrations; }

// Compares by heap cell, so two Values are the same observer only when they refer to one object; a
// non-object matches nothing, not even an equal non-object.
bool same_observer(const Value& a, const Value& b) { return a.is_object() && b.is_object() && a.cell() == b.cell(); }

// The order matters: make_record uses the numeric value as an index into kTypes, so a new kind
// needs its name at the same position there.
enum class RecordType : uint8_t { Attributes, CharacterData, ChildList };

// Whether a registration on an inclusive ancestor of the target hears a
// record of `type` (DOM §4.3.2 "queue a mutation record", step 4).
bool hears(const ObserveOptions& o, RecordType type, bool on_target, std::string_view name) {
  // A registration on the target itself needs no subtree flag; one on an ancestor hears nothing
  // without it.
  if (!on_target && !o.subtree) return false;
  switch (type) {
    case RecordType::Attributes:
      if (!o.attributes) return false;
      // No filter means every attribute is heard, while an empty filter hears none. With a filter
      // of ["class"], a change of "id" finds no match and is dropped.
      return !o.attribute_filter || std::ranges::find(*o.attribute_filter, name) != o.attribute_filter->end();
    case RecordType::CharacterData: return o.character_data;
    case RecordType::ChildList: return o.child_list;
  }
  return false;
}

// Child-list records are never given an old value, so for them this is false whatever the options
// say.
bool keeps_old_value(const ObserveOptions& o, RecordType type) {
  return (type == RecordType::Attributes && o.attribute_old_value) ||
         (type == RecordType::CharacterData && o.character_data_old_value);
}

// One change, described once and shared by the records of all interested observers. The pointers
// and the name view are borrowed from the caller and need to last only until queue_record returns,
// since make_record copies what it uses.
struct RecordFields {
  RecordType type;
  size_t target;
  std::string_view name;
  // Must point at an optional even when there is no old value, because make_record dereferences it
  // without a null check once an observer asked for old values.
  const std::optional<std::string>* old_value;
  const std::vector<Value>* added = nullptr;
  const std::vector<Value>* removed = nullptr;
  std::optional<size_t> previous, next;
};

// Builds a fresh object on each call, with its own node arrays, because two observers of the same
// change can differ in oldValue and script may alter the record it receives.
Value make_record(const dom::SharedDocument& doc, const RecordFields& f, bool with_old_value) {
  static constexpr std::string_view kTypes[] = {"attributes", "characterData", "childList"};
  auto list = [](const std::vector<Value>* nodes) { return Value::new_array(nodes ? *nodes : std::vector<Value>{}); };
  // Null in two cases: the observer did not ask, or it asked and there was no earlier value, as
  // when an attribute has just been added.
  Value old = with_old_value && *f.old_value ? Value::from_string(**f.old_value) : Value::null();
  return Value::object_from_pairs(
      {{"type", Value::from_str(kTypes[static_cast<size_t>(f.type)])},
       {"target", Value::new_dom_node(doc, f.target)},
       {"addedNodes", list(f.added)},
       {"removedNodes", list(f.removed)},
       {"previousSibling", node_or_null(doc, f.previous)},
       {"nextSibling", node_or_null(doc, f.next)},
       {"attributeName", f.type == RecordType::Attributes ? Value::from_string(std::string(f.name)) : Value::null()},
       {"attributeNamespace", Value::null()},
       {"oldValue", std::move(old)},
       {"__class__", Value::from_str("MutationRecord")}});
}

// DOM §4.3.2: one record per interested observer, in the order the
// observers were first found; an observer with several registrations on
// the target's ancestors gets one record, with the old value when any of
// them asked for it.
void queue_record(const dom::SharedDocument& doc, const RecordFields& f) {
  std::vector<MutationRegistration>& regs = registrations();
  if (regs.empty()) return;
  std::vector<size_t> ancestors;  // the target, then its parents upwards
  {
    // The borrow lasts only for this block, so the document is released before any record or
    // wrapper is made. A target the document doesn't contain leaves the list empty, and then no
    // record is queued.
    auto d = doc->borrow();
    std::optional<size_t> at = d->contains(f.target) ? std::optional<size_t>(f.target) : std::nullopt;
    while (at) {
      ancestors.push_back(*at);
      at = d->node(*at).parent;
    }
  }
  struct InterestedObserver {
    Value observer;
    bool old_value;
  };
  std::vector<InterestedObserver> interested;
  const void* document = doc.get();
  // Walking nodes outside and registrations inside puts observers of nearer nodes first. If A
  // observes the parent with subtree and B later observes the target, B is found first and its
  // record is queued ahead of A's.
  for (size_t node : ancestors)
    for (const MutationRegistration& r : regs) {
      // Node numbers are only meaningful within one document, so both parts have to match.
      if (r.document != document || r.node != node) continue;
      if (!hears(r.options, f.type, node == f.target, f.name)) continue;
      auto it = std::ranges::find_if(interested, [&](const InterestedObserver& i) { return same_observer(i.observer, r.observer); });
      if (it == interested.end()) {
        interested.push_back({r.observer, false});
        // The push may reallocate the vector, so the iterator is taken again before the line below
        // writes through it.
        it = interested.end() - 1;
      }
      // The flag is only ever raised. An observer registered on the target without
      // attributeOldValue and on the parent with subtree and attributeOldValue gets a single
      // record that carries the old value.
      if (keeps_old_value(r.options, f.type)) it->old_value = true;
    }
  // Queueing waits until all registrations have been looked at, since a later one can still turn
  // on the old value for an observer already found.
  for (const InterestedObserver& i : interested) queue_mutation_record(i.observer, make_record(doc, f, i.old_value));
}

// Reads a member as a boolean and can also tell whether it was given at all. A member set to
// undefined counts as absent, and options that are not an object read as all absent and false.
bool option_flag(const Value& options, std::string_view name, bool* present = nullptr) {
  Value v = options.is_object() ? get_member(options, name) : Value();
  if (present) *present = !v.is_undefined();
  return v.to_boolean();
}

// Validates everything before touching the table, so a call that throws leaves earlier
// registrations as they were.
Completion mutation_observe(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return throw_error("TypeError: Illegal invocation");
  const Value& target = arg_at(args, argc, 0);
  if (!is_node_wrapper(target) || !target.dom_document())
    return throw_error("TypeError: Failed to execute 'observe' on 'MutationObserver': parameter 1 is not of type 'Node'.");
  const Value& given = arg_at(args, argc, 1);
  ObserveOptions o;
  bool has_attributes = false, has_character_data = false, has_attribute_old_value = false,
       has_character_data_old_value = false;
  o.child_list = option_flag(given, "childList");
  o.attributes = option_flag(given, "attributes", &has_attributes);
  o.character_data = option_flag(given, "characterData", &has_character_data);
  o.subtree = option_flag(given, "subtree");
  o.attribute_old_value = option_flag(given, "attributeOldValue", &has_attribute_old_value);
  o.character_data_old_value = option_flag(given, "characterDataOldValue", &has_character_data_old_value);
  // Only undefined means no filter; null or any other non-array throws. The names are converted to
  // strings here, once, so later changes to the script's array don't affect the registration.
  if (Value filter = given.is_object() ? get_member(given, "attributeFilter") : Value(); !filter.is_undefined()) {
    if (!filter.is_array()) return throw_error("TypeError: Failed to execute 'observe' on 'MutationObserver': The attributeFilter is not a sequence.");
    std::vector<std::string> names;
    for (const Value& n : filter.array_data()->items) names.push_back(n.to_string());
    o.attribute_filter = std::move(names);
  }
  // DOM §4.3.3 steps 1-6: options that imply attributes or characterData,
  // and the combinations that contradict themselves.
  if ((has_attribute_old_value || o.attribute_filter) && !has_attributes) o.attributes = true;
  if (has_character_data_old_value && !has_character_data) o.character_data = true;
  constexpr std::string_view kPrefix = "TypeError: Failed to execute 'observe' on 'MutationObserver': ";
  // Has to follow the two implications above, or {attributeOldValue: true} alone would be refused
  // here.
  if (!o.child_list && !o.attributes && !o.character_data)
    return throw_error(std::string(kPrefix) +
                       "The options object must set at least one of 'attributes', 'characterData', or 'childList' to true.");
  if (o.attribute_old_value && !o.attributes)
    return throw_error(std::string(kPrefix) + "The options object may only set 'attributeOldValue' to true when 'attributes' is true or not present.");
  if (o.attribute_filter && !o.attributes)
    return throw_error(std::string(kPrefix) + "The options object may only set 'attributeFilter' when 'attributes' is true or not present.");
  if (o.character_data_old_value && !o.character_data)
    return throw_error(std::string(kPrefix) + "The options object may only set 'characterDataOldValue' to true when 'characterData' is true or not present.");
  const void* document = target.dom_document().get();
  const size_t node = target.dom_node();
  std::vector<MutationRegistration>& regs = registrations();
  // Observing a node again replaces the options in place: nothing is merged, the entry keeps its
  // position in the order, and there is never a second entry for the same pair.
  for (MutationRegistration& r : regs)
    if (same_observer(r.observer, self) && r.document == document && r.node == node) {
      r.options = std::move(o);
      return Completion::normal(Value());
    }
  // Checked after the replacement loop, so a full table still accepts new options for a node
  // already observed. The count covers the registrations of all observers on the thread.
  if (regs.size() >= kMaxObservedTargets) {
    // The mark sits on the observer object, so each observer warns once; further calls over the
    // limit return normally and register nothing.
    if (!get_member(self, "__warned").to_boolean()) {
      set_property(self, "__warned", Value::boolean(true));
      push_console_line(2, "mutation observers watch at most 10000 nodes; the rest are ignored");
    }
    return Completion::normal(Value());
  }
  regs.push_back({self, document, node, std::move(o)});
  return Completion::normal(Value());
}

Completion mutation_take_records(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::new_array(take_mutation_records(self)));
}

Completion mutation_disconnect(const Value& self, const Value*, size_t) {
  // Removes the observer from every node and document at once. Its waiting records are then taken
  // and discarded, so changes made before the disconnect are not delivered afterwards.
  std::erase_if(registrations(), [&](const MutationRegistration& r) { return same_observer(r.observer, self); });
  (void)take_mutation_records(self);
  return Completion::normal(Value());
}

}  // namespace

// The callback is kept on the object under "__cb__", and the three methods find their
// registrations by the identity of the object they are called on, not by any stored id.
Completion mutation_observer_construct(const Value&, const Value* args, size_t argc) {
  const Value& callback = arg_at(args, argc, 0);
  if (!is_callable(callback))
    return throw_error("TypeError: Failed to construct 'MutationObserver': parameter 1 is not of type 'Function'.");
  return Completion::normal(Value::object_from_pairs({{"__cb__", callback},
                                                      {"observe", Value::new_native(mutation_observe)},
                                                      {"disconnect", Value::new_native(mutation_disconnect)},
                                                      {"takeRecords", Value::new_native(mutation_take_records)},
                                                      {"__class__", Value::from_str("MutationObserver")}}));
}

void queue_attribute_mutation_records(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                      const std::optional<std::string>& old_value) {
  // Leaves before any ancestor walk, which keeps attribute writes cheap on pages that observe
  // nothing.
  if (registrations().empty()) return;
  queue_record(doc, {RecordType::Attributes, node, name, &old_value});
}

void queue_character_data_mutation_records(const dom::SharedDocument& doc, size_t node,
                                           const std::optional<std::string>& old_value) {
  if (registrations().empty()) return;
  queue_record(doc, {RecordType::CharacterData, node, {}, &old_value});
}

void queue_child_list_mutation_records(const dom::SharedDocument& doc, size_t parent, const std::vector<Value>& added,
                                       const std::vector<Value>& removed) {
  // A change that neither added nor removed a node produces no record.
  if (registrations().empty() || (added.empty() && removed.empty())) return;
  // Stands in for the old value child lists don't have; static so that the pointer to it stays
  // valid.
  static const std::optional<std::string> kNone;
  RecordFields f{RecordType::ChildList, parent, {}, &kNone, &added, &removed};
  // The siblings around the inserted run, as the tree now stands.
  if (!added.empty() && is_node_wrapper(added.front()) && is_node_wrapper(added.back())) {
    auto d = doc->borrow();
    // Gives none when the node is no longer a child of this parent, or has no neighbour on the
    // asked side.
    auto sibling = [&](size_t node, int step) -> std::optional<size_t> {
      if (!d->contains(node) || !d->node(node).parent || *d->node(node).parent != parent) return std::nullopt;
      const std::vector<size_t>& kids = d->node(parent).children;
      auto it = std::ranges::find(kids, node);
      if (it == kids.end()) return std::nullopt;
      if (step < 0) return it == kids.begin() ? std::nullopt : std::optional<size_t>(*(it - 1));
      return it + 1 == kids.end() ? std::nullopt : std::optional<size_t>(*(it + 1));
    };
    // Must run after the insertion. With children [a, x, y, b] and x, y added, the first added
    // node gives previous = a and the last gives next = b.
    f.previous = sibling(added.front().dom_node(), -1);
    f.next = sibling(added.back().dom_node(), 1);
  }
  queue_record(doc, f);
}

void reset_mutation_observers() {
  std::vector<MutationRegistration> dropped;  // released after the table is empty
  // The swap empties this thread's table first; the old entries and the observer Values they hold
  // are destroyed when the function returns.
  std::swap(dropped, registrations());
}

}  // namespace js
