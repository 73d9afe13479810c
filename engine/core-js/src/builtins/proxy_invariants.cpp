// The proxy invariants of ECMA-262 §10.5, checked after each trap answers.
#include "builtins/proxy_invariants.h"

#include <algorithm>

#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// A target that is a proxy checks its own traps' answers in turn: the
// nesting is bounded so that a long chain of trapping proxies throws
// instead of exhausting the native stack.
constexpr int kMaxCheckDepth = 256;
// Counts the checks now open on this thread. It is shared by every check below, because one check
// can enter another through a target that is itself a proxy.
thread_local int t_check_depth = 0;

// Scope guard for one level of nesting. The constructor counts even when it refuses, and the
// destructor takes that count back, so the counter stays balanced on every return path. Level 256
// still passes; level 257 has ok false. It must be created before the target is asked anything,
// since those questions are what nest.
struct CheckDepth {
  bool ok;
  CheckDepth() : ok(++t_check_depth <= kMaxCheckDepth) {}
  ~CheckDepth() { --t_check_depth; }
};

// Reported as a catchable script error, with the text a script sees on ordinary runaway recursion.
Completion too_deep() { return throw_error("RangeError: Maximum call stack size exceeded"); }

// Puts the trap's name before the detail, as in "TypeError: 'has' on proxy: trap returned falsish
// for property 'x' ...".
Completion broken(std::string_view trap, std::string detail) {
  return throw_error("TypeError: '" + std::string(trap) + "' on proxy: " + detail);
}

// Stored keys can carry an internal mark, so messages go through shown_key rather than printing
// the stored text.
std::string quoted(std::string_view key) { return "'" + std::string(shown_key(key)) + "'"; }

// When the target is itself a proxy this runs that proxy's trap and its checks, so script may run
// here and the call may throw. Callers must return a thrown completion before they look at `out`.
Completion target_descriptor(const Value& target, std::string_view key, std::optional<OwnDescriptor>& out) {
  return get_own_property(target, key, out);
}

// Whether the target certainly has no own property of the key, so that no
// invariant about one can be broken: an Object whose list holds no hook
// slot (no proxy, wrapper or live collection), no entry of the key and no
// accessor of it, and which is not the global object (whose bindings are
// its properties). Keys in the engine's namespace ("__proto__" among them)
// take the full check.
bool certainly_lacks_own(const Value& target, std::string_view key) {
  // False only means "not certain" and sends the caller to the full check, so any doubt may answer
  // false; a wrong true would skip an invariant.
  if (!target.is_object() || key.starts_with("__")) return false;
  const PropList& p = *target.props();
  if (p.entries.holds_hook_slots() || find_own_property(p, key)) return false;
  const Vm* vm = current_vm();
  const Value* global = vm ? vm->globals.global_this_entry() : nullptr;
  // The global object is recognised by the identity of its property list. Without a current Vm it
  // cannot be told apart, so the full check runs.
  if (!vm || (global && global->is_object() && global->props() == &p)) return false;
  // An accessor has no entry under its plain key, so the lookup above misses it. The bits can only
  // say that a marker may be present; a false hit costs a full check and nothing more.
  return !p.accessor_listed || !p.entries.may_hold_bit(PropEntries::prefixed_key_bit("__get_", key) |
                                                       PropEntries::prefixed_key_bit("__set_", key));
}

// Only asks, never prevents. `out` is left untouched when the question throws.
Completion target_extensible(const Value& target, bool& out) {
  Completion c = extensibility_of(target, false);
  if (!c.thrown) out = c.value.to_boolean();
  return c;
}

// IsCompatiblePropertyDescriptor (ECMA-262 §10.1.6.2).
bool compatible(bool extensible, const GivenDescriptor& d, const std::optional<OwnDescriptor>& current) {
  // Extensibility matters only for a key the target lacks; an existing property is judged by the
  // change rules alone.
  return current ? change_allowed(*current, d) : extensible;
}

}  // namespace

// `completed` is null when the trap answered undefined, otherwise it is the trap's descriptor with
// every field filled in. As in all the checks here, a normal completion carries no result: it says
// only that the trap's answer may stand.
Completion check_own_descriptor_result(const Value& target, std::string_view key, const OwnDescriptor* completed) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  constexpr std::string_view trap = "getOwnPropertyDescriptor";
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  bool extensible = true;
  if (!completed) {
    if (!current) return Completion::normal(Value());
    // A non-configurable property may not be hidden, whatever the target's extensibility, so this
    // is settled before that question is put to the target.
    if (!current->configurable)
      return broken(trap, "trap returned undefined for property " + quoted(key) +
                              " which is non-configurable in the proxy target");
    if (Completion c = target_extensible(target, extensible); c.thrown) return c;
    // A configurable property may be reported as absent only while the target could still gain or
    // lose keys freely.
    if (!extensible)
      return broken(trap, "trap returned undefined for property " + quoted(key) +
                              " which exists in the non-extensible proxy target");
    return Completion::normal(Value());
  }
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  // The completed descriptor is what must agree with the target.
  GivenDescriptor whole;
  whole.enumerable = completed->enumerable;
  whole.configurable = completed->configurable;
  // Only the fields of one kind are set. Giving a data descriptor an empty get or set would make
  // is_accessor() true and have it compared as an accessor.
  if (completed->accessor) {
    whole.get = completed->get;
    whole.set = completed->set;
  } else {
    whole.value = completed->value;
    whole.writable = completed->writable;
  }
  if (!compatible(extensible, whole, current))
    return broken(trap, "trap returned descriptor for property " + quoted(key) +
                            " that is incompatible with the existing property in the proxy target");
  // Non-configurable is a lasting promise, so the target must already keep it. For example,
  // reporting configurable false for a key the target lacks passes the compatibility test on an
  // extensible target but fails here.
  if (!completed->configurable) {
    if (!current || current->configurable)
      return broken(trap, "trap reported non-configurability for property " + quoted(key) +
                              " which is either non-existent or configurable in the proxy target");
    // The change rules allow writable to go from true to false, so the compatibility test lets
    // this through. Here it is refused: a target with writable true could still change the value
    // after the proxy reported it as fixed. `current` is present at this point, as the test above
    // returned otherwise.
    if (!completed->accessor && !completed->writable && !current->accessor && current->writable)
      return broken(trap, "trap reported non-configurable and writable for property " + quoted(key) +
                              " which is non-configurable, non-writable in the proxy target");
  }
  return Completion::normal(Value());
}

// Runs after the trap reported success and compares the request with what the target holds now.
// The descriptor keeps its absent fields, since a field not asked for cannot conflict.
Completion check_define_result(const Value& target, std::string_view key, const GivenDescriptor& d) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  constexpr std::string_view trap = "defineProperty";
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  // An absent configurable does not count as false here; only an explicit false makes the promise
  // that the target must back.
  bool setting_non_configurable = d.configurable && !*d.configurable;
  if (!current) {
    if (!extensible)
      return broken(trap, "trap returned truish for adding property " + quoted(key) +
                              " to the non-extensible proxy target");
    if (setting_non_configurable)
      return broken(trap, "trap returned truish for defining non-configurable property " + quoted(key) +
                              " which is either non-existent or configurable in the proxy target");
    return Completion::normal(Value());
  }
  // From here `current` exists, so extensibility no longer affects the outcome.
  if (!compatible(extensible, d, current))
    return broken(trap, "trap returned truish for adding property " + quoted(key) +
                            " that is incompatible with the existing property in the proxy target");
  if (setting_non_configurable && current->configurable)
    return broken(trap, "trap returned truish for defining non-configurable property " + quoted(key) +
                            " which is either non-existent or configurable in the proxy target");
  // With a target property of configurable false and writable true, a request of writable false is
  // a permitted change and passes the tests above. The trap claimed to have made it, yet the
  // target is still writable, so the claim is refused.
  if (!current->accessor && !current->configurable && current->writable && d.writable && !*d.writable)
    return broken(trap, "trap returned truish for defining non-configurable property " + quoted(key) +
                            " which cannot be non-writable, unless there exists a corresponding non-configurable,"
                            " non-writable own property of the target object");
  return Completion::normal(Value());
}

// A true answer needs no check of this kind; only hiding a key can break an invariant. The
// shortcut comes before the depth guard, so a plain target without the key takes no nesting level.
Completion check_has_false(const Value& target, std::string_view key) {
  if (certainly_lacks_own(target, key)) return Completion::normal(Value());
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  if (!current) return Completion::normal(Value());
  // Same order as for an undefined descriptor: the property's own flag first, then the target's
  // extensibility, which is asked only if it can still matter.
  if (!current->configurable)
    return broken("has", "trap returned falsish for property " + quoted(key) +
                             " which exists in the proxy target as non-configurable");
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  if (!extensible)
    return broken("has", "trap returned falsish for property " + quoted(key) +
                             " but the proxy target is not extensible");
  return Completion::normal(Value());
}

// `v` is the value the trap returned. Only a non-configurable property of the target limits it.
Completion check_get_result(const Value& target, std::string_view key, const Value& v) {
  if (certainly_lacks_own(target, key)) return Completion::normal(Value());
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  if (!current || current->configurable) return Completion::normal(Value());
  // A writable property may be reported with any value, since it could have changed. For a
  // read-only one SameValue decides: NaN agrees with NaN, but 0 does not agree with -0.
  if (!current->accessor && !current->writable && !same_value(v, current->value))
    return broken("get", "property " + quoted(key) +
                             " is a read-only and non-configurable data property on the proxy target but the proxy"
                             " did not return its actual value");
  // An accessor without a getter can only read as undefined. One with a getter may yield anything,
  // so it is not checked.
  if (current->accessor && current->get.is_undefined() && !v.is_undefined())
    return broken("get", "property " + quoted(key) +
                             " is a non-configurable accessor property on the proxy target and does not have a"
                             " getter function, but the trap did not return 'undefined'");
  return Completion::normal(Value());
}

// `v` is the value script tried to store. Claiming success is allowed for a read-only, fixed
// property if it already holds that same value.
Completion check_set_true(const Value& target, std::string_view key, const Value& v) {
  if (certainly_lacks_own(target, key)) return Completion::normal(Value());
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  if (!current || current->configurable) return Completion::normal(Value());
  if (!current->accessor && !current->writable && !same_value(v, current->value))
    return broken("set", "trap returned truish for property " + quoted(key) +
                             " which exists in the proxy target as a non-configurable and non-writable data property"
                             " with a different value");
  // Without a setter no write can take effect, so success is refused even when the value would be
  // the same.
  if (current->accessor && current->set.is_undefined())
    return broken("set", "trap returned truish for property " + quoted(key) +
                             " which exists in the proxy target as a non-configurable and non-writable accessor"
                             " property without a setter");
  return Completion::normal(Value());
}

Completion check_delete_true(const Value& target, std::string_view key) {
  if (certainly_lacks_own(target, key)) return Completion::normal(Value());
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  constexpr std::string_view trap = "deleteProperty";
  std::optional<OwnDescriptor> current;
  if (Completion c = target_descriptor(target, key, current); c.thrown) return c;
  // Deleting a key that the target does not have counts as success.
  if (!current) return Completion::normal(Value());
  if (!current->configurable)
    return broken(trap, "trap returned truish for property " + quoted(key) +
                            " which is non-configurable in the proxy target");
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  // The key is still on the target. If the target takes no new keys, a key reported as deleted
  // could later reappear, which its extensibility rules out.
  if (!extensible)
    return broken(trap, "trap returned truish for property " + quoted(key) +
                            " but the proxy target is non-extensible");
  return Completion::normal(Value());
}

// ECMA-262 §10.5.11, steps 11 to 23: every non-configurable key of the
// target is reported, and a non-extensible target's keys exactly.
Completion check_own_keys_result(const Value& target, const std::vector<std::string>& keys) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  constexpr std::string_view trap = "ownKeys";
  bool extensible = true;
  // Extensibility is asked before the keys and their descriptors. On a proxy target each question
  // may run script, so the order can be observed.
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  std::vector<std::string> target_keys;
  if (Completion c = own_property_keys(target, target_keys); c.thrown) return c;
  std::vector<std::string> configurable, fixed;
  for (std::string& k : target_keys) {
    // A key may be listed and yet have no descriptor, for instance when a proxy target's traps
    // answer so; it then goes with the configurable ones. The key is moved only after its
    // descriptor was read.
    std::optional<OwnDescriptor> d;
    if (Completion c = target_descriptor(target, k, d); c.thrown) return c;
    (d && !d->configurable ? fixed : configurable).push_back(std::move(k));
  }
  // An extensible target without fixed keys puts no demand on the list.
  if (extensible && fixed.empty()) return Completion::normal(Value());
  // A working copy from which each matched key is struck off, so that what remains at the end is
  // what the target does not have.
  std::vector<std::string> unchecked = keys;
  // Removes a single occurrence, so a key listed twice leaves one behind and counts as extra on a
  // non-extensible target.
  auto take = [&](const std::string& k) {
    auto at = std::find(unchecked.begin(), unchecked.end(), k);
    if (at == unchecked.end()) return false;
    unchecked.erase(at);
    return true;
  };
  for (const std::string& k : fixed)
    if (!take(k)) return broken(trap, "trap result did not include " + quoted(k));
  // An extensible target may have its configurable keys left out and other keys added.
  if (extensible) return Completion::normal(Value());
  for (const std::string& k : configurable)
    if (!take(k)) return broken(trap, "trap result did not include " + quoted(k));
  // For a non-extensible target with keys a and b, the answer a, b, c leaves c here and is
  // refused, while b, a passes: order does not matter.
  if (!unchecked.empty())
    return broken(trap, "trap returned extra keys but proxy target is non-extensible");
  return Completion::normal(Value());
}

// An extensible target's prototype may still change, so the trap may then name any; otherwise the
// answer must be the target's own.
Completion check_get_prototype_result(const Value& target, const Value& proto) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  if (extensible) return Completion::normal(Value());
  // Calls the native directly with the target as its one argument, not through a property lookup,
  // so a script that replaced Object.getPrototypeOf does not affect the check.
  Completion own = object_static_native("getPrototypeOf")(Value(), &target, 1);
  if (own.thrown) return own;
  if (!same_value(own.value, proto))
    return broken("getPrototypeOf", "proxy target is non-extensible but the trap did not return its actual prototype");
  return Completion::normal(Value());
}

// Compares against the prototype the target has after the trap ran, so success is accepted on a
// non-extensible target only if `proto` is already in place.
Completion check_set_prototype_true(const Value& target, const Value& proto) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  if (extensible) return Completion::normal(Value());
  Completion own = object_static_native("getPrototypeOf")(Value(), &target, 1);
  if (own.thrown) return own;
  if (!same_value(own.value, proto))
    return broken("setPrototypeOf", "trap returned truish for setting a new prototype on the non-extensible proxy target");
  return Completion::normal(Value());
}

Completion check_is_extensible_result(const Value& target, bool result) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  // Both directions fail: the trap may neither hide that the target is closed nor claim that an
  // open one is.
  if (extensible != result)
    return broken("isExtensible", std::string("trap result does not reflect extensibility of proxy target (which is '") +
                                      (extensible ? "true" : "false") + "')");
  return Completion::normal(Value());
}

// The trap's success must be backed by the target itself, which therefore has to be non-extensible
// by the time this runs.
Completion check_prevent_extensions_true(const Value& target) {
  CheckDepth depth;
  if (!depth.ok) return too_deep();
  bool extensible = true;
  if (Completion c = target_extensible(target, extensible); c.thrown) return c;
  if (extensible) return broken("preventExtensions", "trap returned truish but the proxy target is extensible");
  return Completion::normal(Value());
}

}  // namespace js
