// Audio nodes: the common members every node starts with, "connect" and
// "disconnect" over the edge lists both ends keep, the scheduled-source,
// position and orientation natives, the listener, and the fourteen factories
// a context carries. Nothing is computed here: rendering reads the objects.
#include <algorithm>
#include <cmath>

#include "js/builtins.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

using NodeMembers = std::vector<std::pair<std::string, Value>>;

// Gives a Value ready to be stored as a member; node_number_arg_or below is the same rule for
// callers that need the double. Strings and other types are not converted, they take the fallback.
Value node_number_or(const Value* args, size_t argc, size_t i, double fallback) {
  const Value& v = arg_at(args, argc, i);
  return Value::number(v.is_number() ? v.as_number() : fallback);
}

double node_number_arg_or(const Value* args, size_t argc, size_t i, double fallback) {
  const Value& v = arg_at(args, argc, i);
  return v.is_number() ? v.as_number() : fallback;
}

// A splitter's or merger's count: 6 unless a Number, then within 1 ... 32.
double node_channel_count_arg(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (!v.is_number()) return 6;
  // NaN is a Number too, so it passes the test above, counts as 0 and is raised to 1. Likewise 0
  // gives 1, 2.7 gives 2 and 40 gives 32.
  uint64_t n = audio_count_of(v.as_number());
  return static_cast<double>(std::clamp<uint64_t>(n, 1, kMaxAudioChannels));
}

NodeMembers& node_append_members(NodeMembers& members, NodeMembers more) {
  for (auto& m : more) members.push_back(std::move(m));
  return members;
}

Completion node_made(Value node) { return Completion::normal(std::move(node)); }

// The pointer leads into the Array's own storage and keeps nothing alive, so something else must
// hold the Array while it is used.
std::vector<Value>* node_array_items(const Value& v) { return v.is_array() ? &v.array_data()->items : nullptr; }

// The record list `__inputs` of a node, or null.
std::vector<Value>* node_inputs_of(const Value& node) {
  // This local reference ends on return. The pointer stays usable because the node's "__inputs"
  // member still holds the Array, and only as long as that member is not replaced.
  Value inputs = get_own_property_value(node, "__inputs");
  return node_array_items(inputs);
}

// Which records a "disconnect" removes.
struct NodeEdgeFilter {
  // Null means every destination. Otherwise it points at the caller's argument and is not owned,
  // so a filter must not outlive the call.
  const Value* destination = nullptr;
  // A flag is kept beside the number because output 0 is a real choice and cannot stand for "not
  // given"; the same goes for by_input.
  bool by_output = false;
  double output = 0;
  bool by_input = false;
  double input = 0;
};

bool edge_record_matches(const Value& record, const Value& source, const NodeEdgeFilter& f) {
  // Sources are compared by identity, so two nodes with equal members are still told apart. A
  // filter never removes another node's records from a shared destination.
  if (!strict_equals(get_own_property_value(record, "__srcnode"), source)) return false;
  if (f.by_output && get_number_property(record, "__srcout", 0) != f.output) return false;
  if (f.by_input && get_number_property(record, "__dstin", 0) != f.input) return false;
  return true;
}

// Removes the matching records of `source` from the destination's
// "__inputs"; whether any record of `source` stays.
bool remove_edge_records(const Value& destination, const Value& source, const NodeEdgeFilter& f) {
  Value inputs = get_own_property_value(destination, "__inputs");
  // Without a list there is nothing left that feeds this destination, so the caller drops it from
  // the source's "__outputs".
  if (!inputs.is_array()) return false;
  std::vector<Value> removed;  // released once the list is whole again
  bool still_fed = false;
  {
    // The inner block ends the borrow before `removed` is destroyed. Releasing a record may
    // release its source node as well, and that must not happen while the list is half moved.
    WriteBorrow write(inputs.array_data()->borrow);
    std::vector<Value>& items = inputs.array_data()->items;
    // Compacts in place, keeping the order. With records A0, B0, A1 and a cut of A's output 0, A0
    // moves to `removed`, B0 goes to index 0 and A1 to index 1. The list is cut to 2 and the
    // result is true, since A1 still comes from A.
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (edge_record_matches(items[i], source, f)) {
        removed.push_back(std::move(items[i]));
        continue;
      }
      // Looks at the source alone, not at the filter: an edge spared because it uses another
      // output or input still means that the source feeds this destination.
      if (strict_equals(get_own_property_value(items[i], "__srcnode"), source)) still_fed = true;
      // Skips the move while nothing has been removed yet, as that would move an item onto itself.
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
    // The slots from `kept` on have been moved from and hold no records any more.
    items.resize(kept);
  }
  return still_fed;
}

}  // namespace

// Builds the five common members first and then the type's own. There is no "__outputs" yet:
// connect makes it on first use, and disconnect takes its absence to mean that nothing is
// connected.
Value make_audio_node(std::string_view kind_tag, NodeMembers type_members) {
  NodeMembers members;
  members.reserve(5 + type_members.size());
  members.emplace_back("__anode", Value::from_str(kind_tag));
  members.emplace_back("__inputs", Value::new_array({}));
  members.emplace_back("channelCount", Value::number(2));
  members.emplace_back("connect", Value::new_native(audio_node_connect));
  members.emplace_back("disconnect", Value::new_native(audio_node_disconnect));
  node_append_members(members, std::move(type_members));
  return Value::object_from_pairs(std::move(members));
}

// Shared by the oscillator, constant and buffer sources. "__start" and "__stop" are not among the
// members, so a source that was never started can be told from one started at 0.
NodeMembers scheduled_source_members() {
  NodeMembers m;
  m.emplace_back("start", Value::new_native(audio_source_start));
  m.emplace_back("stop", Value::new_native(audio_source_stop));
  return m;
}

// connect(destination, output, input): a record on the receiving side, and
// the destination in the source's "__outputs" (once) so that "disconnect"
// finds it. A destination without an "__inputs" Array (an AudioParam)
// records nothing.
Completion audio_node_connect(const Value& self, const Value* args, size_t argc) {
  // Without arguments the answer is undefined. In every other case it is the destination, also
  // when nothing was recorded, so that a.connect(b).connect(c) can be chained.
  if (argc == 0) return Completion::normal(Value());
  const Value& destination = args[0];
  std::vector<Value>* inputs = node_inputs_of(destination);
  if (!destination.is_object() || !inputs) return Completion::normal(destination);
  // Output and input default to 0, so connect(b) records the edge from output 0 to input 0. The
  // record is complete before the list is borrowed.
  Value record = Value::object_from_pairs({{"__srcnode", self},
                                           {"__srcout", node_number_or(args, argc, 1, 0)},
                                           {"__dstin", node_number_or(args, argc, 2, 0)}});
  {
    // Fetches the same Array that `inputs` points into, because the borrow flag belongs to the
    // Array's data and not to its item vector.
    Value holder = get_own_property_value(destination, "__inputs");
    WriteBorrow write(holder.array_data()->borrow);
    // At the length limit the edge is dropped silently and connect still answers normally.
    if (inputs->size() < kMaxArrayLength) inputs->push_back(std::move(record));
  }
  if (self.is_object()) {
    Value outputs = get_own_property_value(self, "__outputs");
    // Covers the first connect and also a script that has overwritten "__outputs" with something
    // else.
    if (!outputs.is_array()) {
      outputs = Value::new_array({});
      set_property_str(self, "__outputs", outputs);
    }
    std::vector<Value>& list = outputs.array_data()->items;
    bool listed = false;
    // Compares by identity over the whole list. Connecting outputs 0 and 1 to the same node leaves
    // two records on the receiving side but a single entry here.
    for (const Value& d : list) listed = listed || strict_equals(d, destination);
    if (!listed && list.size() < kMaxArrayLength) {
      WriteBorrow write(outputs.array_data()->borrow);
      list.push_back(destination);
    }
  }
  return Completion::normal(destination);
}

// disconnect(), disconnect(output), disconnect(destination),
// disconnect(destination, output), disconnect(destination, output, input)
// (Web Audio API §1.5.3): the matching edges go from both ends; the node no
// longer feeds what it was cut from. Nothing is thrown for an edge that did
// not exist.
Completion audio_node_disconnect(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(self);
  NodeEdgeFilter f;
  const Value& first = arg_at(args, argc, 0);
  // A Number in first place is an output index: disconnect(1) cuts what leaves output 1 towards
  // every destination, and later arguments are ignored.
  if (first.is_number()) {
    f.by_output = true;
    f.output = first.as_number();
  } else if (argc > 0 && !first.is_undefined()) {
    // An undefined or missing first argument skips this branch and leaves the filter open, which
    // cuts every edge of the node.
    f.destination = &first;
    // A Number found here also shows that the argument was passed, so args[1] can be indexed
    // directly. Output and input are tested separately, so disconnect(d, undefined, 2) filters by
    // input alone.
    if (arg_at(args, argc, 1).is_number()) {
      f.by_output = true;
      f.output = args[1].as_number();
    }
    if (arg_at(args, argc, 2).is_number()) {
      f.by_input = true;
      f.input = args[2].as_number();
    }
  }
  Value outputs = get_own_property_value(self, "__outputs");
  if (!outputs.is_array()) return Completion::normal(self);
  // Works on a copy, so the walk does not depend on the live list while records are taken out of
  // other nodes and released.
  std::vector<Value> destinations = outputs.array_data()->items;
  std::vector<Value> still;
  for (const Value& d : destinations) {
    bool chosen = !f.destination || strict_equals(d, *f.destination);
    // A destination that was not chosen stays without being looked at. A chosen one stays only
    // while some record of this node is left: with outputs 0 and 1 both going to d, disconnect(0)
    // keeps d listed and a following disconnect(1) removes it.
    bool fed = chosen ? remove_edge_records(d, self, f) : true;
    if (fed) still.push_back(d);
  }
  // Declared outside the block so that the old entries are released after the borrow has ended and
  // the new list is in place.
  std::vector<Value> dropped;
  {
    WriteBorrow write(outputs.array_data()->borrow);
    dropped.swap(outputs.array_data()->items);
    outputs.array_data()->items = std::move(still);
  }
  return Completion::normal(self);
}

Completion audio_source_start(const Value& self, const Value* args, size_t argc) {
  // Only notes the time on the node; calling start again overwrites it. Without a Number the time
  // is 0.
  if (self.is_object()) set_property_str(self, "__start", node_number_or(args, argc, 0, 0));
  return Completion::normal(Value());
}

Completion audio_source_stop(const Value& self, const Value* args, size_t argc) {
  if (self.is_object()) set_property_str(self, "__stop", node_number_or(args, argc, 0, INFINITY));
  return Completion::normal(Value());
}

// Serves both panners and the listener, since both carry the three position params. It writes the
// "value" of the param objects already there, so references a script holds stay valid, and a
// member replaced by a non-object is passed over.
Completion audio_set_position(const Value& self, const Value* args, size_t argc) {
  set_audio_param_value(self, "positionX", node_number_arg_or(args, argc, 0, 0));
  set_audio_param_value(self, "positionY", node_number_arg_or(args, argc, 1, 0));
  set_audio_param_value(self, "positionZ", node_number_arg_or(args, argc, 2, 0));
  return Completion::normal(Value());
}

Completion panner_set_orientation(const Value& self, const Value* args, size_t argc) {
  set_audio_param_value(self, "orientationX", node_number_arg_or(args, argc, 0, 0));
  set_audio_param_value(self, "orientationY", node_number_arg_or(args, argc, 1, 0));
  set_audio_param_value(self, "orientationZ", node_number_arg_or(args, argc, 2, 0));
  return Completion::normal(Value());
}

Completion listener_set_orientation(const Value& self, const Value* args, size_t argc) {
  set_audio_param_value(self, "forwardX", node_number_arg_or(args, argc, 0, 0));
  set_audio_param_value(self, "forwardY", node_number_arg_or(args, argc, 1, 0));
  set_audio_param_value(self, "forwardZ", node_number_arg_or(args, argc, 2, 0));
  set_audio_param_value(self, "upX", node_number_arg_or(args, argc, 3, 0));
  // The up vector falls back to 0, 1, 0, the one a new listener has. setOrientation(1, 0, 0)
  // therefore turns the listener towards +x and also resets any up vector set before.
  set_audio_param_value(self, "upY", node_number_arg_or(args, argc, 4, 1));
  set_audio_param_value(self, "upZ", node_number_arg_or(args, argc, 5, 0));
  return Completion::normal(Value());
}

// The listener is not a node: it has no "__inputs", so connecting to it records nothing. Forward
// starts at 0, 0, -1 and up at 0, 1, 0.
Value make_audio_listener() {
  return Value::object_from_pairs({
      {"positionX", make_audio_param(0)},
      {"positionY", make_audio_param(0)},
      {"positionZ", make_audio_param(0)},
      {"forwardX", make_audio_param(0)},
      {"forwardY", make_audio_param(0)},
      {"forwardZ", make_audio_param(-1)},
      {"upX", make_audio_param(0)},
      {"upY", make_audio_param(1)},
      {"upZ", make_audio_param(0)},
      {"setPosition", Value::new_native(audio_set_position)},
      {"setOrientation", Value::new_native(listener_set_orientation)},
  });
}

// ---- factories ----

Completion audio_create_oscillator(const Value&, const Value*, size_t) {
  NodeMembers m = scheduled_source_members();
  m.emplace_back("type", Value::from_str("sine"));
  m.emplace_back("frequency", make_audio_param(440));
  m.emplace_back("detune", make_audio_param(0));
  return node_made(make_audio_node("oscillator", std::move(m)));
}

Completion audio_create_gain(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("gain", {{"gain", make_audio_param(1)}}));
}

Completion audio_create_constant_source(const Value&, const Value*, size_t) {
  NodeMembers m = scheduled_source_members();
  m.emplace_back("offset", make_audio_param(1));
  return node_made(make_audio_node("constant", std::move(m)));
}

Completion audio_create_buffer_source(const Value&, const Value*, size_t) {
  NodeMembers m = scheduled_source_members();
  // Stays null until a script assigns an AudioBuffer.
  m.emplace_back("buffer", Value::null());
  m.emplace_back("playbackRate", make_audio_param(1));
  m.emplace_back("loop", Value::boolean(false));
  return node_made(make_audio_node("buffersource", std::move(m)));
}

Completion audio_create_analyser(const Value& self, const Value*, size_t) {
  // The bin count is a native working from the current "fftSize", not a stored number. 2048 gives
  // 1024 bins, and 1000 is first raised to 1024 and gives 512.
  Value node = make_audio_node("analyser", {
                                               {"fftSize", Value::number(2048)},
                                               {"__get_frequencyBinCount", Value::new_native(analyser_frequency_bin_count)},
                                               {"minDecibels", Value::number(-100)},
                                               {"maxDecibels", Value::number(-30)},
                                               {"smoothingTimeConstant", Value::number(0.8)},
                                               {"getFloatTimeDomainData", Value::new_native(analyser_get_float_time_domain_data)},
                                               {"getByteTimeDomainData", Value::new_native(analyser_get_byte_time_domain_data)},
                                               {"getFloatFrequencyData", Value::new_native(analyser_get_float_frequency_data)},
                                               {"getByteFrequencyData", Value::new_native(analyser_get_byte_frequency_data)},
                                           });
  // The context keeps a reference to each analyser it lists, so the analyser can be found from
  // there even if nothing is connected to it. Called on an object without that list, or with the
  // list full, the factory still returns a working node.
  Value analysers = get_own_property_value(self, "__analysers");
  if (analysers.is_array() && analysers.array_data()->items.size() < kMaxArrayLength) {
    WriteBorrow write(analysers.array_data()->borrow);
    analysers.array_data()->items.push_back(node);
  }
  return node_made(std::move(node));
}

Completion audio_create_biquad_filter(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("biquad", {{"type", Value::from_str("lowpass")},
                                         {"frequency", make_audio_param(350)},
                                         {"Q", make_audio_param(1)},
                                         {"gain", make_audio_param(0)},
                                         {"detune", make_audio_param(0)}}));
}

// maxDelayTime (default 1 s) must lie strictly between 0 and 180 s (the Web
// Audio API's bound, which also bounds the delay line rendering allocates).
Completion audio_create_delay(const Value& self, const Value* args, size_t argc) {
  const Value& a0 = arg_at(args, argc, 0);
  // Only undefined takes the default. Any other value that is not a Number becomes NaN, which the
  // next test refuses.
  double max_delay = a0.is_undefined() ? 1.0 : a0.is_number() ? a0.as_number() : NAN;
  // Written as a negated range so that NaN, for which every comparison is false, is refused too.
  // 0, 180 and the string "2" throw, while 179.5 passes.
  if (!(max_delay > 0 && max_delay < kMaxDelaySeconds)) {
    Value m = Value::from_str("createDelay: maxDelayTime must be above 0 and below 180 seconds");
    return Completion::thrown_value(new_error_object("NotSupportedError", &m, 1));
  }
  // The sample rate and the checked maximum are copied when the node is made, so a later change to
  // the context's "sampleRate" member does not reach this node.
  return node_made(make_audio_node("delay", {{"delayTime", make_audio_param(0)},
                                        {"__sr", Value::number(get_number_property(self, "sampleRate", 44100))},
                                        {"__maxdelay", Value::number(max_delay)}}));
}

Completion audio_create_wave_shaper(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("waveshaper", {{"curve", Value::null()}, {"oversample", Value::from_str("none")}}));
}

Completion audio_create_stereo_panner(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("stereopanner", {{"pan", make_audio_param(0)}}));
}

Completion audio_create_channel_splitter(const Value&, const Value* args, size_t argc) {
  // The count is fixed here from the first argument: none gives 6 outputs, and 100 gives 32.
  return node_made(make_audio_node("splitter", {{"numberOfOutputs", Value::number(node_channel_count_arg(args, argc))}}));
}

Completion audio_create_channel_merger(const Value&, const Value* args, size_t argc) {
  return node_made(make_audio_node("merger", {{"numberOfInputs", Value::number(node_channel_count_arg(args, argc))}}));
}

Completion audio_create_convolver(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("convolver", {{"buffer", Value::null()}, {"normalize", Value::boolean(true)}}));
}

// "reduction" is a plain Number while its neighbours are params, so set_audio_param_value would
// pass over it.
Completion audio_create_dynamics_compressor(const Value&, const Value*, size_t) {
  return node_made(make_audio_node("compressor", {{"threshold", make_audio_param(-24)},
                                             {"knee", make_audio_param(30)},
                                             {"ratio", make_audio_param(12)},
                                             {"attack", make_audio_param(0.003)},
                                             {"release", make_audio_param(0.25)},
                                             {"reduction", Value::number(0)}}));
}

Completion audio_create_panner(const Value& self, const Value*, size_t) {
  Value node = make_audio_node("panner", {
                                             {"positionX", make_audio_param(0)},
                                             {"positionY", make_audio_param(0)},
                                             {"positionZ", make_audio_param(0)},
                                             {"orientationX", make_audio_param(1)},
                                             {"orientationY", make_audio_param(0)},
                                             {"orientationZ", make_audio_param(0)},
                                             {"panningModel", Value::from_str("equalpower")},
                                             {"distanceModel", Value::from_str("inverse")},
                                             {"refDistance", Value::number(1)},
                                             {"maxDistance", Value::number(10000)},
                                             {"rolloffFactor", Value::number(1)},
                                             {"setPosition", Value::new_native(audio_set_position)},
                                             {"setOrientation", Value::new_native(panner_set_orientation)},
                                         });
  // Stores the context's listener object itself and not its present position, so a later
  // setPosition on the listener is seen through every panner of that context. If `this` has no
  // listener, undefined is stored.
  set_property_str(node, "__listener", get_own_property_value(self, "listener"));
  return node_made(std::move(node));
}

}  // namespace js
