// Generator objects and their saved states in the Vm's table.
#include "value/generator_links.h"

#include <unordered_map>
#include <utility>

#include "js/cycles.h"
#include "js/vm.h"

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
  ~GeneratorLinkMap() { t_generator_links_gone = true; }
};
thread_local GeneratorLinkMap t_generator_links;

GeneratorSlot* slot_of_link(const GeneratorLink& link) {
  return link.id < link.vm->generators.size() ? &link.vm->generators[link.id] : nullptr;
}

}  // namespace

void link_generator_slot(Vm& vm, const Value& generator, size_t id) {
  if (!generator.is_object() || t_generator_links_gone) return;
  PropList* list = generator.props();
  t_generator_links.links[list] = {&vm, id};
  list->generator_linked = true;
}

void unlink_generator_slots(const Vm& vm) {
  if (t_generator_links_gone) return;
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

GeneratorSlot take_linked_generator_state(const PropList* list) {
  GeneratorSlot taken;
  GeneratorSlot* slot = linked_generator_slot(list);
  if (!slot || slot->state == GeneratorSlot::Running) return taken;
  taken = std::move(*slot);
  *slot = GeneratorSlot();
  slot->state = GeneratorSlot::Done;
  return taken;
}

PropList::~PropList() {
  if (!generator_linked || t_generator_links_gone) return;
  GeneratorSlot state = take_linked_generator_state(this);
  t_generator_links.links.erase(this);
}

}  // namespace js
