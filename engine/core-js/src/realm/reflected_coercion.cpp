// Values stored into DOM wrappers' text-valued properties: an Object becomes
// its string form first, since the DOM bindings themselves run no script.
#include <array>

#include "js/conversions.h"

namespace js {

namespace {

constexpr std::array<std::string_view, 14> kTextProperties = {
    "id", "src", "alt", "text", "name", "type", "href", "value", "title", "label", "innerText", "className",
    "textContent", "placeholder"};

bool is_text_property(std::string_view name) {
  for (std::string_view p : kTextProperties)
    if (p == name) return true;
  return false;
}

}  // namespace

Value coerce_reflected_property(Vm& vm, std::string_view name, const Value& v) {
  if (!v.is_object() || !is_text_property(name)) return v;
  Completion c = coerce_to_string(vm, v);
  // A conversion that throws leaves the object to be stored as it is.
  if (c.thrown) return v;
  return std::move(c.value);
}

}  // namespace js
