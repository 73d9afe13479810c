// Argument conversions of natives (ECMA-262 §7.1): an object's conversion
// methods run, a Symbol (and, for numbers, a BigInt) throws.
#include "builtins/argument_conversions.h"

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/vm.h"

namespace js {

// ToString of `v` into `out`; the thrown value when a conversion method threw.
std::optional<Completion> text_of_arg(const Value& v, std::string& out) {
  if (v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  if (v.is_object()) {
    if (Vm* vm = current_vm()) {
      // ToPrimitive with hint string (§7.1.1): toString first, then valueOf
      // when toString gives an object.
      Completion c = to_primitive(*vm, v, "string");
      if (c.thrown) return c;
      if (c.value.is_heap_kind(HeapKind::Symbol))
        return throw_error("TypeError: Cannot convert a Symbol value to a string");
      out = c.value.to_string();
    } else {
      out = v.to_string();
    }
  } else {
    out = v.to_string();
  }
  if (!base::utf8_valid(out)) out = base::utf8_lossy(out);
  return std::nullopt;
}

std::optional<Completion> receiver_text(const Value& self, std::string_view method, std::string& out) {
  if (self.is_nullish())
    return throw_error("TypeError: String.prototype." + std::string(method) + " called on null or undefined");
  return text_of_arg(self, out);
}

// ToNumber of `v` into `out`.
std::optional<Completion> number_of_arg(const Value& v, double& out) {
  if (v.is_number()) {
    out = v.as_number();
    return std::nullopt;
  }
  Value primitive = v;
  if (v.is_object()) {
    if (Vm* vm = current_vm()) {
      Completion c = to_primitive(*vm, v, "number");
      if (c.thrown) return c;
      primitive = std::move(c.value);
    }
  }
  if (primitive.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a number");
  if (primitive.is_heap_kind(HeapKind::BigInt)) return throw_error("TypeError: Cannot convert a BigInt value to a number");
  out = primitive_of(primitive).to_number();
  return std::nullopt;
}

}  // namespace js
