// The rest element of an object pattern (`const {a, ...rest} = o`): a new
// object with the source's own enumerable properties but the keys the
// pattern named before it (ECMA-262 §14.3.3.3 CopyDataProperties).
#include <algorithm>

#include "js/builtins.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

Completion object_rest_native(const Value&, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  if (source.is_nullish()) return throw_error("TypeError: Cannot destructure " + source.to_string());
  std::vector<std::string> taken;
  if (const Value& keys = arg_at(args, argc, 1); keys.is_array())
    for (const Value& k : keys.array_data()->items) taken.push_back(script_property_key(k));
  auto named = [&](const std::string& key) { return std::find(taken.begin(), taken.end(), key) != taken.end(); };
  std::vector<std::pair<std::string, Value>> out;
  if (source.is_object()) {
    for (const auto& [key, value] : source.props()->entries)
      if (is_public_key(key) && !named(key) && !has_own(source, "__nonenum_" + key)) out.emplace_back(key, value);
  } else if (source.is_array()) {
    const std::vector<Value>& items = source.array_data()->items;
    for (size_t i = 0; i < items.size(); ++i)
      if (std::string key = std::to_string(i); !named(key)) out.emplace_back(std::move(key), items[i]);
  }
  return Completion::normal(Value::object_from_pairs(std::move(out)));
}

}  // namespace js
