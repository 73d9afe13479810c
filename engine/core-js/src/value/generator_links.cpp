// Generator objects and their saved states in the Vm's table.
#include "value/generator_links.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "js/cycles.h"
#include "js/vm.h"
#include "js/promise_record.h"

namespace js {

namespace {

struct GeneratorLink {
  Vm* vm;
  size_t id;
};

// Per thread; `t_generator_links_gone` is raised when the map ends with the
// thread, so lists released after it find nothing to unlink.
thread_local bool t_generator_links_gone = false;
struct GeneratorLinkMap {
  std::unordered_map<const PropList*, GeneratorLink> links;
  // Table entries whose generator object has gone, for reuse.
  std::unordered_map<const Vm*, std::vector<size_t>> free_ids;
  ~GeneratorLinkMap() { t_generator_links_gone = true; }
};
thread_local GeneratorLinkMap t_generator_links;

GeneratorSlot* slot_of_link(const GeneratorLink& link) {
  return link.id < link.vm->generators.size() ? &link.vm->generators[link.id] : nullptr;
}

}  // namespace

size_t claim_generator_slot(Vm& vm) {
  if (!t_generator_links_gone) {
    auto it = t_generator_links.free_ids.find(&vm);
    if (it != t_generator_links.free_ids.end() && !it->second.empty()) {
      size_t id = it->second.back();
      it->second.pop_back();
      return id;
    }
  }
  vm.generators.emplace_back();
  return vm.generators.size() - 1;
}

void link_generator_slot(Vm& vm, const Value& generator, size_t id) {
  if (!generator.is_object() || t_generator_links_gone) return;
  PropList* list = generator.props();
  t_generator_links.links[list] = {&vm, id};
  list->generator_linked = true;
}

void release_generator_slot(Vm& vm, const Value& generator, size_t id) {
  if (id >= vm.generators.size()) return;
  // What the state held goes when this function returns, after the tables
  // are consistent again (its release may free other generators).
  GeneratorSlot old = std::move(vm.generators[id]);
  vm.generators[id] = GeneratorSlot();
  vm.generators[id].state = GeneratorSlot::Done;
  if (t_generator_links_gone || !generator.is_object()) return;
  PropList* list = generator.props();
  auto it = t_generator_links.links.find(list);
  if (it == t_generator_links.links.end() || it->second.vm != &vm || it->second.id != id) return;
  t_generator_links.links.erase(it);
  list->generator_linked = false;
  t_generator_links.free_ids[&vm].push_back(id);
}

void unlink_generator_slots(const Vm& vm) {
  if (t_generator_links_gone) return;
  t_generator_links.free_ids.erase(&vm);
  auto& links = t_generator_links.links;
  for (auto it = links.begin(); it != links.end();) {
    if (it->second.vm == &vm) {
      const_cast<PropList*>(it->first)->generator_linked = false;
      it = links.erase(it);
    } else {
      ++it;
    }
  }
}

GeneratorSlot* linked_generator_slot(const PropList* list) {
  if (!list->generator_linked || t_generator_links_gone) return nullptr;
  auto it = t_generator_links.links.find(list);
  return it == t_generator_links.links.end() ? nullptr : slot_of_link(it->second);
}

namespace {

// A state moved out of its entry, which is left done and empty; a running
// generator's state belongs to its run and is left alone.
GeneratorSlot take_state(GeneratorSlot* slot) {
  GeneratorSlot taken;
  if (!slot || slot->state == GeneratorSlot::Running) return taken;
  taken = std::move(*slot);
  *slot = GeneratorSlot();
  slot->state = GeneratorSlot::Done;
  return taken;
}

}  // namespace

GeneratorSlot take_linked_generator_state(const PropList* list) { return take_state(linked_generator_slot(list)); }

PropList::~PropList() {
  delete promise;
  if (!generator_linked || t_generator_links_gone) return;
  auto it = t_generator_links.links.find(this);
  if (it == t_generator_links.links.end()) return;
  GeneratorLink link = it->second;
  t_generator_links.links.erase(it);
  GeneratorSlot* slot = slot_of_link(link);
  if (!slot || slot->state == GeneratorSlot::Running) return;  // its run still uses the entry
  GeneratorSlot state = take_state(slot);
  t_generator_links.free_ids[link.vm].push_back(link.id);
}

}  // namespace js
