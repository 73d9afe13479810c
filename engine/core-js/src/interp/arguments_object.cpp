// The arguments object of a call (see arguments_object.h).
#include "interp/arguments_object.h"

#include <charconv>

#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/object.h"

namespace js {


namespace {

// The hidden entries of a mapped list: the scope handle (a function cell of
// the callee's definition over the activation's scope, which the cycle
// collector follows), the callee (whose definition names the parameters)
// and the mask of the indices still mapped. At most this many parameters
// are mapped (the mask is a number that holds its bits exactly).
constexpr std::string_view kScopeKey = "__args_scope__";
constexpr std::string_view kCalleeKey = "__args_fn__";
constexpr std::string_view kMappedKey = "__args_mapped__";
constexpr size_t kMappedLimit = 52;

// The text lives inside the struct and has no terminator, so a view is good only as long as its
// IndexText. The 24 bytes cover the 20 digits of the largest 64-bit index.
struct IndexText {
  char buf[24];
  size_t len;
  std::string_view view() const { return {buf, len}; }
};
IndexText index_text(size_t i) {
  IndexText t;
  t.len = static_cast<size_t>(std::to_chars(t.buf, t.buf + sizeof t.buf, i).ptr - t.buf);
  return t;
}

// %ThrowTypeError% (ECMA-262 §10.2.4.1): a strict call's "callee".
Completion throw_restricted_callee(const Value&, const Value*, size_t) {
  return throw_error(
      "TypeError: 'caller', 'callee', and 'arguments' properties may not be accessed on strict mode functions or the "
      "arguments objects for calls to them");
}

// Looks a key up by scanning from the back, after may_hold has had the chance to rule it out
// without a scan. The pointer leads into the entry list, so it must not be kept across a change to
// that list.
const Value* own_entry(const PropList& p, std::string_view key) {
  if (!p.entries.may_hold(key)) return nullptr;
  // The hidden entries sit at the end of the list.
  for (size_t i = p.entries.size(); i-- > 0;)
    if (same_key(p.entries[i].first, key)) return &p.entries[i].second;
  return nullptr;
}

// Gives 0 both for a list that was never mapped and for one whose indices have all been unmapped,
// so callers need a single test.
uint64_t mapped_mask(const PropList& p) {
  const Value* m = own_entry(p, kMappedKey);
  return m && m->is_number() ? static_cast<uint64_t>(m->as_number()) : 0;
}

// The activation the list is linked to.
Env* linked_env(const PropList& p) {
  const Value* scope = own_entry(p, kScopeKey);
  return scope && scope->is_function() ? scope->fn_env() : nullptr;
}

// The binding of mapped parameter `i` there.
Value* parameter_binding(const PropList& p, size_t i) {
  // Null when the scope or callee entry is missing or not a function, or when `i` is past the
  // named parameters; callers must check before writing through the result.
  Env* env = linked_env(p);
  const Value* callee = own_entry(p, kCalleeKey);
  if (!env || !callee || !callee->is_function()) return nullptr;
  const FnDef* def = callee->fn_def();
  if (!def->call_names || i >= def->call_names->params.size()) return nullptr;
  const auto& [name, hash] = def->call_names->params[i];
  return env->map.find(BindingName(name->text, hash));
}

}  // namespace

Value make_arguments_object(const Value& callee, const Rc<Env>& env, const Value* args, size_t argc) {
  FnDef* def = callee.fn_def();
  const bool sloppy = def->sloppy;
  const CallNames* names = def->call_names.get();
  size_t mapped = 0;
  // Mapping needs a sloppy callee with plain parameters and a live scope. Only passed arguments
  // are linked: three parameters called with two arguments give mapped = 2, and the third stays
  // independent of the object.
  if (sloppy && names && names->plain && env) mapped = std::min({argc, names->params.size(), kMappedLimit});
  std::vector<std::pair<std::string, Value>> entries;
  // The counts match the entries added below: 7 fixed ones for a sloppy callee, 9 for a strict
  // one, and 3 hidden ones when mapped. Adjust them together.
  entries.reserve(argc + (sloppy ? 7 : 9) + (mapped ? 3 : 0));
  // Elements come first, so that index i sits at position i, with "length" right after them;
  // own_index_in_place and copy_arguments_in_place rely on that order.
  for (size_t i = 0; i < argc; ++i) entries.emplace_back(std::string(index_text(i).view()), args[i]);
  const Value yes = Value::boolean(true);
  entries.emplace_back("length", Value::number(static_cast<double>(argc)));
  if (sloppy) {
    entries.emplace_back("callee", callee);
  } else {
    // One function per thread serves as both getter and setter, so strict arguments objects of a
    // thread share the same thrower.
    thread_local const Value thrower = shared_named_native(throw_restricted_callee, "", 0);
    entries.emplace_back("__get_callee", thrower);
    entries.emplace_back("__set_callee", thrower);
  }
  // The iterator function and the tag text are made once a thread.
  thread_local const Value values_native = array_method_native("values");
  thread_local const Value tag = Value::from_str("Arguments");
  entries.emplace_back("@@iterator", values_native);
  entries.emplace_back("__nonenum_length", yes);
  entries.emplace_back("__nonenum_callee", yes);
  if (!sloppy) entries.emplace_back("__noconf_callee__", yes);
  entries.emplace_back("__nonenum_@@iterator", yes);
  entries.emplace_back("__class__", tag);
  if (!mapped) {
    if (sloppy) return Value::object_from_plain_pairs(std::move(entries));
    return Value::object_from_pairs(std::move(entries));
  }
  // The hidden entries go last, where own_entry starts its search.
  entries.emplace_back(std::string(kScopeKey), Value::new_function(Rc<FnDef>::share(def), env));
  entries.emplace_back(std::string(kCalleeKey), callee);
  // One bit per mapped index, lowest first: mapped = 3 gives 7.
  const uint64_t mask = mapped == 64 ? ~uint64_t{0} : (uint64_t{1} << mapped) - 1;
  entries.emplace_back(std::string(kMappedKey), Value::number(static_cast<double>(mask)));
  Value object = Value::object_from_plain_pairs(std::move(entries));
  PropList& p = *object.props();
  // With this flag set, the in-place readers below refuse the object, because its stored elements
  // can differ from the parameters they are linked to.
  p.write_marks = true;
  return object;
}

namespace {
// The mark an arguments list carries in its cell (arrays leave the byte 0).
constexpr uint8_t kArgumentsListMark = 2;
}  // namespace

// A lighter form of the arguments: an array that keeps the callee in `named`, from which
// arguments_object_of_list can build the full object later. The mark in the cell is what tells it
// from an ordinary array.
Value make_arguments_list(const Value& callee, const Value* args, size_t argc) {
  auto data = make_rc<ArrayData>();
  data->items.assign(args, args + argc);
  data->named = callee;
  Value list = Value::from_array_rc(std::move(data));
  list.cell()->intrinsic = kArgumentsListMark;
  return list;
}

bool is_arguments_list(const Value& v) { return v.is_array() && v.cell()->intrinsic == kArgumentsListMark; }

Value arguments_object_of_list(const Value& list) {
  const ArrayData& data = *list.array_data();
  const Value& callee = data.named;
  // Without a function in `named` there is no callee to describe, so the result is an ordinary
  // array of the items.
  if (!callee.is_function()) return Value::new_array(data.items);
  const std::vector<Value> items = data.items;
  // The empty scope means the object is never mapped, even for a sloppy callee.
  return make_arguments_object(callee, Rc<Env>(), items.data(), items.size());
}

// The flag alone does not settle it: unmap_argument can bring the mask down to 0 without clearing
// the flag.
bool maps_parameters(const PropList& p) { return p.write_marks && mapped_mask(p) != 0; }

void refresh_mapped_arguments(const Value& object) {
  if (!object.is_object()) return;
  PropList& p = *object.props();
  if (!mapped_mask(p)) return;
  if (Env* env = linked_env(p)) copy_linked_parameters(*env, p);
}

// Carries a write to an element over to its parameter. Keys that are not indices, and indices no
// longer mapped, leave the parameters alone: with mask 5, key "1" tests bit 1, finds 0 and
// returns.
void write_mapped_argument(const Value& object, std::string_view key, const Value& v) {
  if (!object.is_object()) return;
  const int64_t i = array_index_of_key(key);
  // This also keeps the shift below within the width of the mask.
  if (i < 0 || static_cast<uint64_t>(i) >= kMappedLimit) return;
  const PropList& p = *object.props();
  if (!(mapped_mask(p) >> i & 1)) return;
  if (Value* binding = parameter_binding(p, static_cast<size_t>(i))) {
    // The previous value is held until the binding already contains the new one, so whatever its
    // release sets off finds the binding complete.
    Value old = std::exchange(*binding, v);
  }
}

// Cuts the link between an element and its parameter while leaving both values as they are. An
// empty key cuts all links at once; otherwise one bit is cleared, so mask 7 with key "1" becomes
// 5.
void unmap_argument(const Value& object, std::string_view key) {
  if (!object.is_object()) return;
  const PropList& p = *object.props();
  const uint64_t mask = mapped_mask(p);
  if (!mask) return;
  uint64_t left = 0;
  if (!key.empty()) {
    const int64_t i = array_index_of_key(key);
    if (i < 0 || static_cast<uint64_t>(i) >= kMappedLimit) return;
    left = mask & ~(uint64_t{1} << i);
  }
  // An index that was already unmapped changes nothing and costs no property write.
  if (left != mask) set_property(object, kMappedKey, Value::number(static_cast<double>(left)));
}

// Null means only that the element cannot be read straight from its position, not that it is
// absent; the caller still has to do an ordinary lookup.
const Value* own_index_in_place(const PropList& p, size_t i) {
  if (p.accessor_listed || p.write_marks || i >= p.entries.size() || !key_names_index(p.entries[i].first, i))
    return nullptr;
  return &p.entries[i].second;
}

// Judges by layout alone, so any object laid out this way qualifies. Every check comes before
// out.clear(), so a false return leaves `out` as it was.
bool copy_arguments_in_place(const Value& v, std::vector<Value>& out) {
  if (!v.is_object()) return false;
  const PropList& p = *v.props();
  if (p.accessor_listed || p.write_marks) return false;
  ReadBorrow reading(p.borrow);
  // The layout make_arguments_object gives: the elements, then "length".
  size_t n = 0;
  while (n < p.entries.size() && own_index_in_place(p, n)) ++n;
  if (n >= p.entries.size() || !same_key(p.entries[n].first, "length")) return false;
  const Value& len = p.entries[n].second;
  // Entries "0", "1", "length" give n = 2 and need a length of 2; if a script set length to 1, the
  // copy is refused.
  if (!len.is_number() || len.as_number() != static_cast<double>(n)) return false;
  out.clear();
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(p.entries[i].second);
  return true;
}

}  // namespace js
