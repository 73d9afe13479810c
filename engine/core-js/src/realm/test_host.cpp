// The conformance-suite host: each realm's `$262` names its realm by an
// index into the current host's list, so `evalScript` and `global` of a
// second realm reach that realm wherever they are called from.
#include "js/test_host.h"

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/weak_holds.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

struct TestHost::Realms {
  NativeFn print = nullptr;
  bool create_realms = false;
  // Every realm the host installed into, by the index its `$262` carries.
  std::vector<Vm*> realms;
  // The realms createRealm built; released when the host ends.
  std::vector<std::unique_ptr<Vm>> owned;
};

namespace {

thread_local TestHost::Realms* t_test_realms = nullptr;
thread_local TestHost* t_test_host = nullptr;

constexpr std::string_view kRealmSlot = "__test_realm__";
// Realms one run may build: each holds a full set of globals, so a script
// creating them in a loop is stopped with an error, not by running out of memory.
constexpr size_t kMaxCreatedRealms = 256;

// The realm a `$262` method was called on: its own realm slot, else the
// realm now running.
Vm* host_realm_of(const Value& self) {
  if (t_test_realms && self.is_object()) {
    if (std::optional<Value> index = get_own(self, kRealmSlot); index && index->is_number()) {
      double i = index->as_number();
      if (i >= 0 && i < static_cast<double>(t_test_realms->realms.size()))
        return t_test_realms->realms[static_cast<size_t>(i)];
    }
  }
  return current_vm();
}

Completion host_eval_script(const Value& self, const Value* args, size_t argc) {
  Vm* vm = host_realm_of(self);
  if (!vm) return throw_error("TypeError: evalScript: no realm");
  std::string text = arg_at(args, argc, 0).to_string();
  return compile_and_run(*vm, text, Env::new_root());
}

Completion host_gc(const Value&, const Value*, size_t) {
  collect_cycles(Collection::Full);
  // Cells freed by their counts alone, outside a collection, and weakly held.
  sweep_weak_holds();
  return Completion::normal(Value());
}

// $262.detachArrayBuffer(buffer): the buffer's bytes go, as a transfer
// would take them.
Completion host_detach_array_buffer(const Value&, const Value* args, size_t argc) {
  return detach_array_buffer(arg_at(args, argc, 0));
}

Completion host_create_realm(const Value& self, const Value*, size_t) {
  if (!t_test_realms || !t_test_host || !t_test_realms->create_realms)
    return throw_error("TypeError: createRealm is not available");
  if (t_test_realms->owned.size() >= kMaxCreatedRealms) return throw_error("RangeError: createRealm: too many realms");
  Vm* creator = host_realm_of(self);
  auto realm = std::make_unique<Vm>();
  if (creator) realm->step_limit = creator->step_limit;
  install_globals(*realm);
  t_test_host->install(*realm);
  Value host = realm->globals["$262"];
  t_test_realms->owned.push_back(std::move(realm));
  return Completion::normal(host);
}

}  // namespace

TestHost::TestHost(NativeFn print, bool create_realms) : realms_(std::make_unique<Realms>()) {
  realms_->print = print;
  realms_->create_realms = create_realms;
  saved_ = std::exchange(t_test_host, this);
  t_test_realms = realms_.get();
}

TestHost::~TestHost() {
  // The created realms go while the host is still current: their values may
  // hold natives that look it up.
  for (auto& realm : realms_->owned) realm.reset();
  realms_->owned.clear();
  t_test_host = saved_;
  t_test_realms = saved_ ? saved_->realms_.get() : nullptr;
}

void TestHost::install(Vm& vm) {
  auto index = static_cast<double>(realms_->realms.size());
  realms_->realms.push_back(&vm);
  vm.globals["print"] = Value::new_native(realms_->print);
  Value global_object = vm.globals["globalThis"];
  vm.globals["$262"] = Value::object_from_pairs({
      {std::string(kRealmSlot), Value::number(index)},
      {"global", global_object},
      {"evalScript", Value::new_native(host_eval_script)},
      {"createRealm", Value::new_native(host_create_realm)},
      {"gc", Value::new_native(host_gc)},
      {"detachArrayBuffer", Value::new_native(host_detach_array_buffer)},
  });
}

}  // namespace js
