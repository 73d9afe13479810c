/*
 * Finds a string member and returns a pointer into the object itself, or null when the value is
 * not an object, lacks the key or holds another type there.
 */
#include "shell/json_member.h"

namespace shell {

const std::string* string_member(const base::JsonValue& object, std::string_view key) {
  const base::JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v && v->is_string() ? &v->string : nullptr;
}

}  // namespace shell
