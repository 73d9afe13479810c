// The Animation objects element.animate() gives.
#include "dom/element_animations.h"

#include <string>

#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

// Web Animations §6.5.1 animate(keyframes, options): a running animation
// of a KeyframeEffect on the element; its ready and finished promises are
// settled, its controls change nothing.
Completion animate_native(const Value& self, const Value* args, size_t argc) {
  // Script can take this function off one element and call it on anything, so the receiver is
  // checked on each call. The window is also a Dom heap value, hence its separate test: self
  // becomes the effect's target below.
  if (!self.is_heap_kind(HeapKind::Dom) || self.is_window()) return throw_error("TypeError: Illegal invocation");
  const Value options = argc > 1 ? args[1] : Value();
  double duration = 0;
  std::string id;
  // A bare number is the duration, an object may carry duration and id, and anything else leaves 0
  // and the empty id. So animate(frames, 300) gives duration 300, and animate(frames, {id: "a"})
  // gives id "a" with duration 0. The keyframes in args[0] are not read.
  if (options.is_number()) duration = options.as_number();
  else if (options.is_object()) {
    duration = get_member(options, "duration").to_number();
    if (Value given = get_member(options, "id"); !given.is_undefined()) id = given.to_string();
  }
  // The test is negated so that NaN fails it as well: a missing duration converts to NaN and, like
  // -5, ends as 0. Infinity passes and is kept.
  if (!(duration >= 0)) duration = 0;
  Value timing = Value::object_from_pairs({{"duration", Value::number(duration)},
                                           {"delay", Value::number(0)},
                                           {"iterations", Value::number(1)}});
  Value effect = Value::object_from_pairs({{"target", self},
                                           {"composite", Value::from_str("replace")},
                                           {"pseudoElement", Value::null()},
                                           {"__timing", timing},
                                           {"@@toStringTag", Value::from_str("KeyframeEffect")}});
  // The controls all run noop_native, so after cancel() or pause() the object still reads
  // playState "running" and currentTime 0.
  Value animation = Value::object_from_pairs({{"id", Value::from_string(std::move(id))},
                                              {"effect", effect},
                                              {"playState", Value::from_str("running")},
                                              {"pending", Value::boolean(false)},
                                              {"replaceState", Value::from_str("active")},
                                              {"currentTime", Value::number(0)},
                                              {"startTime", Value::null()},
                                              {"playbackRate", Value::number(1)},
                                              {"onfinish", Value::null()},
                                              {"oncancel", Value::null()},
                                              {"onremove", Value::null()},
                                              {"cancel", shared_named_native(noop_native, "cancel", 0)},
                                              {"finish", shared_named_native(noop_native, "finish", 0)},
                                              {"play", shared_named_native(noop_native, "play", 0)},
                                              {"pause", shared_named_native(noop_native, "pause", 0)},
                                              {"reverse", shared_named_native(noop_native, "reverse", 0)},
                                              {"persist", shared_named_native(noop_native, "persist", 0)},
                                              {"commitStyles", shared_named_native(noop_native, "commitStyles", 0)},
                                              {"updatePlaybackRate", shared_named_native(noop_native, "updatePlaybackRate", 1)},
                                              {"addEventListener", shared_named_native(noop_native, "addEventListener", 2)},
                                              {"removeEventListener", shared_named_native(noop_native, "removeEventListener", 2)},
                                              {"@@toStringTag", Value::from_str("Animation")}});
  // Both promises take the animation itself, so the object must exist before they can be added to
  // it.
  set_property(animation, "ready", new_promise(1, animation));
  set_property(animation, "finished", new_promise(1, animation));
  return Completion::normal(animation);
}

// Each call gives a new empty array whatever the receiver; animate_native records its animations
// nowhere, so none are listed.
Completion get_animations_native(const Value&, const Value*, size_t) { return Completion::normal(Value::new_array({})); }

}  // namespace

Value read_animation_method(const dom::Document& doc, size_t node, std::string_view name) {
  // The name is tested first, so reads of other properties leave without touching the document.
  if (name != "animate" && name != "getAnimations") return Value();
  // contains must pass before node(node) is asked for. Text nodes and the document itself get
  // undefined, so script finds neither method on them.
  if (!doc.contains(node) || !doc.node(node).is_element()) return Value();
  if (name == "animate") return shared_named_native(animate_native, "animate", 1);
  return shared_named_native(get_animations_native, "getAnimations", 0);
}

}  // namespace js
