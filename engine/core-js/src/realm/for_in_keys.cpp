// The keys a for-in loop visits (ECMA-262 §14.7.5.9 EnumerateObjectProperties):
// the object's own enumerable string keys, then each prototype's in turn.
// A key comes once, and not at all when a nearer object on the chain has it,
// enumerable or not. The keys are collected before the first pass.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// As deep as member reads follow a chain.
constexpr int kChainDepth = 64;

}  // namespace

Completion for_in_keys_native(const Value&, const Value* args, size_t argc) {
  Value level = arg_at(args, argc, 0);
  std::vector<Value> out;
  if (level.is_nullish()) return Completion::normal(Value::new_array({}));
  // The levels passed and their enumerable keys; every own key of a nearer
  // level hides the same key further up, so those keys are gathered only
  // once a farther level has an enumerable key to show (most chains end at
  // prototypes with none).
  std::vector<Value> passed;
  std::vector<std::string> shadowed;  // sorted
  size_t gathered = 0;                // the passed levels whose keys are in `shadowed`
  for (int depth = 0; depth < kChainDepth; ++depth) {
    std::vector<std::string> keys;
    if (Completion c = enumerable_own_keys_of(level, keys); c.thrown) return c;
    if (!keys.empty() && gathered < passed.size()) {
      for (; gathered < passed.size(); ++gathered) {
        std::vector<std::string> all;
        if (Completion c = own_property_keys(passed[gathered], all); c.thrown) return c;
        shadowed.insert(shadowed.end(), std::make_move_iterator(all.begin()), std::make_move_iterator(all.end()));
      }
      std::sort(shadowed.begin(), shadowed.end());
    }
    for (const std::string& k : keys)
      if (!k.starts_with("@@") && !std::binary_search(shadowed.begin(), shadowed.end(), k))
        out.push_back(Value::from_str(shown_key(k)));
    Completion next = prototype_of(level);
    if (next.thrown) return next;
    if (!next.value.is_object() && !next.value.is_function()) break;
    passed.push_back(std::move(level));
    level = std::move(next.value);
  }
  return Completion::normal(Value::new_array(std::move(out)));
}

}  // namespace js
