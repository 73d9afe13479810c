// The "performance" object and PerformanceObserver: a timing surface of
// fixed shape that tells a page little. Navigation timing is zero but for
// five fields that read the current time, the memory figures are
// constants, nothing is recorded as an entry and observers never report.
#include <array>

#include "js/builtins.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

namespace {

using Pairs = std::vector<std::pair<std::string, Value>>;

constexpr std::array<std::string_view, 5> kClockFields = {"domLoading", "domInteractive", "domContentLoadedEventStart",
                                                          "domContentLoadedEventEnd", "domComplete"};

Value performance_noop() { return Value::new_native(noop_native); }
Value empty_array() { return Value::new_native(empty_array_native); }

bool is_function_value(const Value& v) {
  return v.is_function() || v.is_heap_kind(HeapKind::Native) || v.is_heap_kind(HeapKind::Intrinsic);
}

// A field read as a property read would: its getter's answer, else its value.
Value read_field(const Value& object, std::string_view name) {
  if (std::optional<Value> getter = get_own(object, "__get_" + std::string(name));
      getter && getter->is_heap_kind(HeapKind::Native)) {
    Completion c = getter->native_fn()(object, nullptr, 0);
    return c.thrown ? Value() : std::move(c.value);
  }
  return get_own_slot(object, name).value_or(Value());
}

// The plain fields of a timing record, then the clock fields it answers.
Value timing_json(const Value& self) {
  if (!self.is_object()) return Value::new_object();
  Pairs out;
  for (const auto& [key, value] : self.props()->entries)
    if (is_public_key(key) && !is_function_value(value)) out.emplace_back(key, value);
  for (std::string_view name : kClockFields)
    if (Value v = read_field(self, name); !v.is_undefined()) out.emplace_back(std::string(name), std::move(v));
  return Value::object_from_pairs(std::move(out));
}

Completion timing_to_json(const Value& self, const Value*, size_t) { return Completion::normal(timing_json(self)); }

Completion performance_to_json(const Value& self, const Value*, size_t) {
  Value origin = self.is_object() ? read_field(self, "timeOrigin") : Value();
  Value timing = self.is_object() ? read_field(self, "timing") : Value();
  Value navigation = self.is_object() ? read_field(self, "navigation") : Value();
  return Completion::normal(Value::object_from_pairs(
      {{"timeOrigin", std::move(origin)}, {"timing", timing_json(timing)}, {"navigation", timing_json(navigation)}}));
}

Completion performance_observer_construct(const Value&, const Value*, size_t) {
  return Completion::normal(
      Value::object_from_pairs({{"observe", performance_noop()}, {"disconnect", performance_noop()}, {"takeRecords", empty_array()}}));
}

Value make_timing_object() {
  Pairs pairs;
  for (const char* key : {"navigationStart", "unloadEventStart", "unloadEventEnd", "redirectStart", "redirectEnd",
                          "fetchStart", "domainLookupStart", "domainLookupEnd", "connectStart", "connectEnd",
                          "secureConnectionStart", "requestStart", "responseStart", "responseEnd"})
    pairs.emplace_back(key, Value::number(0));
  for (std::string_view name : kClockFields) pairs.emplace_back("__get_" + std::string(name), Value::new_native(date_now_native));
  pairs.emplace_back("loadEventStart", Value::number(0));
  pairs.emplace_back("loadEventEnd", Value::number(0));
  pairs.emplace_back("toJSON", Value::new_native(timing_to_json));
  return Value::object_from_pairs(std::move(pairs));
}

Value make_navigation_object() {
  return Value::object_from_pairs({{"type", Value::number(0)},
                                   {"redirectCount", Value::number(0)},
                                   {"TYPE_NAVIGATE", Value::number(0)},
                                   {"TYPE_RELOAD", Value::number(1)},
                                   {"TYPE_BACK_FORWARD", Value::number(2)},
                                   {"toJSON", Value::new_native(timing_to_json)}});
}

}  // namespace

Value make_performance_object(const GlobalBindings& built) {
  Value timing = make_timing_object();
  Value navigation = make_navigation_object();
  Value memory = Value::object_from_pairs({{"jsHeapSizeLimit", Value::number(2190000000.0)},
                                           {"totalJSHeapSize", Value::number(20000000)},
                                           {"usedJSHeapSize", Value::number(10000000)}});
  // An empty Map, on the prototype of the realm's Map.
  Value event_counts = make_map_object();
  if (auto map = built.find("Map"); map != built.end())
    if (auto proto = get_own(map->second, "prototype"); proto && proto->is_object())
      set_property(event_counts, "__proto_override__", *proto);
  return Value::object_from_pairs({
      {"now", Value::new_native(performance_now_native)},
      {"timeOrigin", Value::number(0)},
      {"timing", std::move(timing)},
      {"navigation", std::move(navigation)},
      {"mark", performance_noop()},
      {"measure", performance_noop()},
      {"getEntriesByType", empty_array()},
      {"getEntriesByName", empty_array()},
      {"getEntries", empty_array()},
      {"clearMarks", performance_noop()},
      {"clearMeasures", performance_noop()},
      {"clearResourceTimings", performance_noop()},
      {"setResourceTimingBufferSize", performance_noop()},
      {"memory", std::move(memory)},
      {"eventCounts", std::move(event_counts)},
      {"toJSON", Value::new_native(performance_to_json)},
  });
}

Value make_performance_observer_constructor(const GlobalBindings&) {
  std::vector<Value> types;
  for (const char* type : {"mark", "measure", "navigation", "resource"}) types.push_back(Value::from_str(type));
  return Value::object_from_pairs({{"__construct__", Value::new_native(performance_observer_construct)},
                                   {"supportedEntryTypes", Value::new_array(std::move(types))}});
}

}  // namespace js
