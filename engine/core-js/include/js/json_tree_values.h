#pragma once
// A parsed JSON tree (base::JsonValue) as script values: null, booleans,
// numbers, strings and arrays as they are, each object through the caller's
// `object_of(json, convert)`, which decides its keys and reads its members
// with `convert`. The JSON reader bounds the nesting, so the walk's depth is
// bounded too.
#include <utility>
#include <vector>

#include "base/json.h"
#include "js/value.h"

namespace js {

template <class ObjectOf>
Value json_tree_value(const base::JsonValue& j, const ObjectOf& object_of) {
  auto convert = [&object_of](const base::JsonValue& item) { return json_tree_value(item, object_of); };
  switch (j.kind) {
    case base::JsonValue::Kind::Null: return Value::null();
    case base::JsonValue::Kind::Bool: return Value::boolean(j.boolean);
    case base::JsonValue::Kind::Number: return Value::number(j.number);
    case base::JsonValue::Kind::String: return Value::from_str(j.string);
    case base::JsonValue::Kind::Array: {
      std::vector<Value> items;
      items.reserve(j.array.size());
      for (const base::JsonValue& item : j.array) items.push_back(convert(item));
      return Value::new_array(std::move(items));
    }
    case base::JsonValue::Kind::Object: return object_of(j, convert);
  }
  return Value();
}

}  // namespace js
