// Member access shared by every Web Audio object: own members only, found by
// name each time they are read, so whatever a script assigned is seen.
#include <cmath>
#include <limits>

#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

std::string_view audio_stored_key(std::string_view name) {
  return name == "__proto__" ? std::string_view("__proto_override__") : name;
}

}  // namespace

double get_number_property(const Value& object, std::string_view name, double fallback) {
  if (!object.is_object()) return fallback;
  const PropList& props = *object.props();
  auto at = find_own_property(props, audio_stored_key(name));
  if (!at) return fallback;
  const Value& v = props.entries[*at].second;
  return v.is_number() ? v.as_number() : fallback;
}

Value get_own_property_value(const Value& object, std::string_view name) {
  if (!object.is_object()) return Value();
  const PropList& props = *object.props();
  auto at = find_own_property(props, audio_stored_key(name));
  return at ? props.entries[*at].second : Value();
}

void set_audio_param_value(const Value& node, std::string_view name, double value) {
  Value param = get_own_property_value(node, name);
  if (param.is_object()) set_property_str(param, "value", Value::number(value));
}

uint64_t audio_count_of(double d) {
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

}  // namespace js
