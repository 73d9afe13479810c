// The prototypes a realm's Headers, Response and WebSocket objects link to, and the
// Object.prototype their `then` reads end at, as the realm binds them now.
// Each is found by name once and kept in the realm's own web state: the
// binding's entry while the binding maps' generations stand (an entry stays
// where it is until erased, and an erase, or a frame's realm entered or
// left, moves the generation on), the object's own "prototype" position
// while its keys are unchanged. Every read still answers what the binding
// and the object hold at that moment, so a page that replaces either is
// seen at once.
#include <array>
#include <memory>

#include "js/object.h"
#include "js/page_fetch.h"
#include "js/vm.h"

namespace js {

namespace {

// Where an object keeps one own entry, trusted while it is the same object
// (held, so its cell names no later one) and its keys have not changed.
struct OwnEntryPosition {
  Value object;
  uint32_t key_changes = 0;
  std::optional<size_t> at;

  // The entry's value in `of` (an Object), else null. A completion reaches
  // here once a load, so the look-up after a change stays out of the way.
  const Value* read(const Value& of, std::string_view key) {
    if (!of.is_object()) return nullptr;
    const PropList& list = *of.props();
    if (object.bits() != of.bits() || key_changes != list.entries.key_changes()) [[unlikely]]
      find_again(of, key);
    return at ? &list.entries[*at].second : nullptr;
  }

  [[gnu::cold, gnu::noinline]] void find_again(const Value& of, std::string_view key) {
    const PropList& list = *of.props();
    object = of;
    key_changes = list.entries.key_changes();
    at = find_own_property(list, key);
  }
};

// One interface name as the realm's maps bind it: the realm's own map
// first, then the page's map a frame's realm falls back to.
struct InterfaceBinding {
  const GlobalBindings* outer = nullptr;
  uint64_t generation = 0, outer_generation = 0;  // 0: not looked up
  const Value* entries[2] = {nullptr, nullptr};
  OwnEntryPosition prototypes[2];

  // The interface object's "prototype" Object, else none.
  const Value* prototype(const Vm& vm, std::string_view name) {
    const uint64_t outer_now = vm.outer_globals ? vm.outer_globals->generation() : 0;
    if (generation != vm.globals.generation() || outer != vm.outer_globals || outer_generation != outer_now)
        [[unlikely]]
      find_again(vm, name);
    for (size_t i = 0; i < 2; ++i) {
      if (!entries[i] || !entries[i]->is_object()) continue;
      if (const Value* proto = prototypes[i].read(*entries[i], "prototype"); proto && proto->is_object()) return proto;
    }
    return nullptr;
  }

  [[gnu::cold, gnu::noinline]] void find_again(const Vm& vm, std::string_view name) {
    const GlobalBindings* maps[2] = {&vm.globals, vm.outer_globals};
    for (size_t i = 0; i < 2; ++i) {
      entries[i] = nullptr;
      if (!maps[i]) continue;
      auto it = maps[i]->find(name);
      if (it != maps[i]->end()) entries[i] = &it->second;
    }
    generation = vm.globals.generation();
    outer = vm.outer_globals;
    outer_generation = vm.outer_globals ? vm.outer_globals->generation() : 0;
  }
};

constexpr std::array<std::string_view, 3> kInterfaceNames = {"Headers", "Response", "WebSocket"};

struct WebRealmState {
  InterfaceBinding interfaces[kInterfaceNames.size()];
  OwnEntryPosition object_prototype;
};

[[gnu::cold, gnu::noinline]] void make_web_realm_state(Vm& vm) { vm.web_realm_state = std::make_shared<WebRealmState>(); }

WebRealmState& web_realm_state(Vm& vm) {
  if (!vm.web_realm_state) [[unlikely]]
    make_web_realm_state(vm);
  return *static_cast<WebRealmState*>(vm.web_realm_state.get());
}

}  // namespace

Value realm_interface_prototype(WebInterface which, Value (*make)()) {
  if (Vm* vm = current_vm()) {
    const auto index = static_cast<size_t>(which);
    if (const Value* proto = web_realm_state(*vm).interfaces[index].prototype(*vm, kInterfaceNames[index]))
      return *proto;
  }
  return make();
}

const Value* realm_object_prototype() {
  Vm* vm = current_vm();
  const Value* object_ctor = vm ? vm->globals.object_constructor_entry() : nullptr;
  if (!object_ctor || !object_ctor->is_object()) return nullptr;
  const Value* proto = web_realm_state(*vm).object_prototype.read(*object_ctor, "prototype");
  return proto && proto->is_object() ? proto : nullptr;
}

bool realm_object_prototype_unmade() {
  Vm* vm = current_vm();
  return vm && vm->globals.object_constructor_pending();
}

}  // namespace js
