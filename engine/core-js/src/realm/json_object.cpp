// The JSON global: its two intrinsics, not enumerable, and its tag
// (ECMA-262 §25.5).
#include "realm/global_natives.h"

namespace js {

Value make_json_object(const GlobalBindings&) {
  return Value::object_from_pairs({{"parse", Value::new_intrinsic(IntrinsicId::JsonParse)},
                                   {"stringify", Value::new_intrinsic(IntrinsicId::JsonStringify)},
                                   {"__nonenum_parse", Value::boolean(true)},
                                   {"__nonenum_stringify", Value::boolean(true)},
                                   {"@@toStringTag", Value::from_str("JSON")}});
}

}  // namespace js
