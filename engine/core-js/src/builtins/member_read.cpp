// value.name and value[key] by the built-in tables of each kind.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/utf8.h"
#include "builtins/dom_hooks.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "builtins/regex_methods.h"
#include "interp/member_access.h"
#include "realm/global_natives.h"
#include "js/regex.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/runtime_helpers.h"
#include "js/bytecode.h"
#include "js/buffers.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Value string_method_native(std::string_view name);
Value promise_method(std::string_view name);

Completion native_has_own_property(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  std::string key = "undefined";
  if (argc)
    if (Completion k = property_key_from(args[0], key); k.thrown) return k;
  // A live collection owns the indices of its members now.
  if (self.is_object() && is_html_collection(*self.props())) {
    uint64_t index = 0;
    if (index_property_name(key, index) && std::to_string(index) == key && live_collection_has_index(self, index))
      return Completion::normal(Value::boolean(true));
  }
  // A proxy answers through its getOwnPropertyDescriptor trap.
  std::optional<OwnDescriptor> d;
  if (Completion c = get_own_property(self, key, d); c.thrown) return c;
  return Completion::normal(Value::boolean(d.has_value()));
}

namespace {

Completion native_property_is_enumerable(const Value& self, const Value* args, size_t argc) {
  if (self.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  std::string key = "undefined";
  if (argc)
    if (Completion k = property_key_from(args[0], key); k.thrown) return k;
  std::optional<OwnDescriptor> d;
  if (Completion c = get_own_property(self, key, d); c.thrown) return c;
  return Completion::normal(Value::boolean(d && d->enumerable));
}

// Whether `self` is on the prototype chain of the argument (ECMA-262
// §20.1.3.3); an object without a link of its own inherits from the
// receiver of `Object.prototype` reads, which has no link either.
// Object.prototype.isPrototypeOf (ECMA-262 §20.1.3.3): the argument's
// [[GetPrototypeOf]] taken step by step (a proxy's trap answering for it)
// until this value or null. A chain a trap makes longer at every step ends
// at a bound.
Completion native_is_prototype_of(const Value& self, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (!v.is_object_type()) return Completion::normal(Value::boolean(false));
  if (self.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  if (!self.is_object_type()) return Completion::normal(Value::boolean(false));
  constexpr int kChainBound = 100000;
  Value link = v;
  for (int depth = 0; depth < kChainBound; ++depth) {
    Completion up = prototype_of(link);
    if (up.thrown) return up;
    if (!up.value.is_object_type()) return Completion::normal(Value::boolean(false));
    if (strict_equals(up.value, self)) return Completion::normal(Value::boolean(true));
    link = std::move(up.value);
  }
  return Completion::normal(Value::boolean(false));
}

Completion native_return_this(const Value& self, const Value*, size_t) { return Completion::normal(self); }

// Object.prototype.toLocaleString (ECMA-262 §20.1.3.5): Invoke(this,
// "toString"), so a toString a script put on a prototype answers.
Completion native_object_to_locale_string(const Value& self, const Value*, size_t) {
  if (self.is_nullish()) return throw_error("TypeError: Object.prototype.toLocaleString called on null or undefined");
  Vm* vm = current_vm();
  if (!vm) return native_this_to_string(self, nullptr, 0);
  // A toString that is this native again nests natives: bounded as calls are.
  if (vm->native_depth >= kMaxNativeNesting) return throw_error("RangeError: Maximum call stack size exceeded");
  Completion method = read_member(*vm, self, "toString");
  if (method.thrown) return method;
  if (!is_callable(method.value)) return throw_error("TypeError: toString is not a function");
  ++vm->native_depth;
  Completion r = call_function(*vm, method.value, self, nullptr, 0);
  --vm->native_depth;
  return r;
}

// Object.prototype.valueOf (ECMA-262 §20.1.3.7): ToObject(this).
Completion native_object_value_of(const Value& self, const Value*, size_t) {
  if (self.is_nullish()) return throw_error("TypeError: Cannot convert undefined or null to object");
  return Completion::normal(box_primitive(self));
}

// Object.prototype's own method of the name as the realm holds it, for the
// names its methods have (ECMA-262 §20.1.3, Annex B.2.2): a script's
// replacement answers where the table's native would. Other names (its
// `constructor`, a script's additions) are read where the kind's own
// prototype has had its say.
std::optional<Value> object_prototype_method(std::string_view name) {
  static constexpr std::string_view kMethodNames[] = {
      "toString", "toLocaleString", "valueOf", "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
      "__defineGetter__", "__defineSetter__", "__lookupGetter__", "__lookupSetter__"};
  if (std::find(std::begin(kMethodNames), std::end(kMethodNames), name) == std::end(kMethodNames)) return std::nullopt;
  Vm* vm = current_vm();
  return vm ? builtin_prototype_own(*vm, "Object", name) : std::nullopt;
}

Value universal_method(std::string_view name) {
  if (std::optional<Value> own = object_prototype_method(name)) return *own;
  if (Value native = object_prototype_native(name); !native.is_undefined()) return native;
  return legacy_accessor_method(name);
}

Value or_universal(Value v, std::string_view name) { return v.is_undefined() ? universal_method(name) : v; }

size_t visible_param_count(const FnDef& def) {
  size_t n = 0;
  for (const std::string& p : *def.params)
    if (p.empty() || p[0] != '\0') ++n;
  return n;
}

}  // namespace

Value object_prototype_native(std::string_view name) {
  if (name == "hasOwnProperty") return shared_named_native(native_has_own_property, "hasOwnProperty", 1);
  if (name == "propertyIsEnumerable")
    return shared_named_native(native_property_is_enumerable, "propertyIsEnumerable", 1);
  if (name == "isPrototypeOf") return shared_named_native(native_is_prototype_of, "isPrototypeOf", 1);
  if (name == "toLocaleString") return shared_named_native(native_object_to_locale_string, "toLocaleString", 0);
  if (name == "valueOf") return shared_named_native(native_object_value_of, "valueOf", 0);
  return Value();
}

Completion native_this_to_string(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::from_string(self.to_string()));
}

// String.prototype.toString and valueOf (ECMA-262 §22.1.3.32, §22.1.3.35):
// thisStringValue, a TypeError for anything but a string or its wrapper.
Completion native_this_string_value(const Value& self, const Value*, size_t) {
  if (self.is_str()) return Completion::normal(self);
  if (self.is_object())
    if (std::optional<Value> p = get_own(self, "__primitive__"); p && p->is_str()) return Completion::normal(*p);
  return throw_error("TypeError: String.prototype.valueOf requires that 'this' be a String");
}

Completion native_object_to_string(const Value& self, const Value*, size_t) {
  // Wrappers, errors and dates read through this name answer with their own text.
  if (self.is_object() && (has_own(self, "__primitive__") || has_own(self, "__errname__") || has_own(self, "__time__")))
    return Completion::normal(Value::from_string(self.to_string()));
  return object_prototype_to_string(self, nullptr, 0);
}

Value get_member(const Value& v, std::string_view name) {
  if (v.is_nullish()) return Value();
  if (v.is_number() || v.is_bool()) {
    // The prototype's own methods, which a wrapper object (`new Number(1)`)
    // reads too: `(1).valueOf === Number.prototype.valueOf`.
    if (v.is_bool()) return or_universal(boolean_method_native(name), name);
    return or_universal(number_method_native(name), name);
  }
  switch (v.cell()->kind) {
    case HeapKind::Str:
      if (name == "length") return Value::number(static_cast<double>(v.str_record()->chars));
      if (name == "replace") return shared_intrinsic(IntrinsicId::StrReplace);
      if (name == "replaceAll") return shared_intrinsic(IntrinsicId::StrReplaceAll);
      if (name == "toString") return shared_named_native(native_this_string_value, "toString", 0);
      if (name == "valueOf") return shared_named_native(native_this_string_value, "valueOf", 0);
      if (Value m = string_regex_method_native(name); !m.is_undefined()) return m;
      return or_universal(string_method_native(name), name);
    case HeapKind::Symbol: {
      if (name == "description") return Value::from_string(symbol_description(v.str()));
      // Symbol.prototype.toString gives "Symbol(description)" and valueOf
      // the symbol itself (ECMA-262 §20.4.3.3, §20.4.3.4).
      if (name == "toString") return shared_named_native(native_this_to_string, "toString", 0);
      if (name == "valueOf") return shared_named_native(native_return_this, "valueOf", 0);
      return universal_method(name);
    }
    case HeapKind::BigInt:
      if (name == "valueOf") return shared_native(bigint_value_of_native);
      if (name == "toString") return shared_native(bigint_to_string_native);
      if (name == "toLocaleString") return shared_native(bigint_to_locale_string_native);
      return universal_method(name);
    case HeapKind::Regex: {
      const RegexRecord& re = *v.regex();
      if (re.props.is_object())
        if (auto own = get_own(re.props, name)) return *own;
      auto flag = [&](char c) { return Value::boolean(re.flags.find(c) != std::string::npos); };
      if (name == "source") return Value::from_str(regexp_source_text(re.source));
      if (name == "flags") return Value::from_str(re.flags);
      if (name == "global") return flag('g');
      if (name == "ignoreCase") return flag('i');
      if (name == "multiline") return flag('m');
      if (name == "dotAll") return flag('s');
      if (name == "sticky") return flag('y');
      if (name == "unicode") return flag('u');
      if (name == "hasIndices") return flag('d');
      if (name == "unicodeSets") return flag('v');
      if (name == "lastIndex") return regexp_last_index_value(v);
      if (Value m = regex_method_native(name); !m.is_undefined()) return m;
      return universal_method(name);
    }
    case HeapKind::Function: {
      if (auto own = get_own(v, name)) return *own;
      const FnDef& def = *v.fn_def();
      if (name == "call") return shared_intrinsic(IntrinsicId::FnCall);
      if (name == "apply") return shared_intrinsic(IntrinsicId::FnApply);
      if (name == "bind") return shared_intrinsic(IntrinsicId::FnBind);
      if ((name == "name" || name == "length") && function_key_deleted(v, name)) {
        // What Function.prototype (or the class extended) holds.
        if (auto base = get_own(v, "__staticbase__")) return get_member(*base, name);
        return name == "name" ? Value::from_str("") : Value::number(0);
      }
      if (name == "name") return def.name ? Value::from_rc_str(def.name) : Value::from_str("");
      if (name == "length") return Value::number(static_cast<double>(visible_param_count(def)));
      if (name == "toString") return function_to_string_native();
      if (name == "prototype") return makes_own_prototype(def) ? function_prototype(v) : Value();
      if (auto base = get_own(v, "__staticbase__")) return get_member(*base, name);
      // What %GeneratorFunction.prototype%, %AsyncFunction.prototype% and
      // %AsyncGeneratorFunction.prototype% tag such functions with
      // (ECMA-262 §27.3.3.3, §27.7.3.2, §27.4.3.3).
      if (name == "@@toStringTag" && (def.is_async || def.is_generator))
        return Value::from_str(!def.is_async ? "GeneratorFunction"
                               : def.is_generator ? "AsyncGeneratorFunction" : "AsyncFunction");
      return universal_method(name);
    }
    case HeapKind::Native:
    case HeapKind::Intrinsic:
      if (name == "call") return shared_intrinsic(IntrinsicId::FnCall);
      if (name == "apply") return shared_intrinsic(IntrinsicId::FnApply);
      if (name == "bind") return shared_intrinsic(IntrinsicId::FnBind);
      if (name == "name" || name == "length") {
        if (auto own = native_own_property(v, name)) return *own;
        return name == "name" ? Value::from_str("") : Value::number(0);
      }
      if (name == "toString") return function_to_string_native();
      return universal_method(name);
    case HeapKind::Array: {
      if (name == "length") return Value::number(static_cast<double>(v.array_data()->items.size()));
      if (auto named = array_extra_prop_get(v, name)) return std::move(*named);
      uint8_t id = array_method_intrinsic_id(name);
      if (id != 255) return shared_intrinsic(static_cast<IntrinsicId>(id));
      return or_universal(array_method_native(name), name);
    }
    case HeapKind::Object: {
      if (auto own = get_own(v, name)) {
        if (!own->is_undefined()) return *own;
        return universal_method(name);
      }
      // A promise reads Promise.prototype's methods (the read without a
      // realm; read_member asks the realm's prototype first).
      if (is_promise(v)) {
        Value m = promise_method(name);
        if (!m.is_undefined()) return m;
      }
      // A primitive's wrapper object (`new String("ab")`, ToObject) reads the
      // primitive's length, characters and methods; valueOf gives the primitive.
      if (auto prim = get_own(v, "__primitive__"); prim && !prim->is_object()) {
        Value r = prim->is_str() ? get_index(*prim, Value::from_str(name)) : get_member(*prim, name);
        if (!r.is_undefined()) return r;
      }
      if (auto kind = get_own(v, "__proto_kind__"); kind && kind->is_str()) {
        Value probe;
        if (kind->str() == "string") probe = Value::from_str("");
        else if (kind->str() == "number") probe = Value::number(0);
        else if (kind->str() == "array") probe = Value::new_array({});
        else if (kind->str() == "boolean") probe = Value::boolean(false);
        else if (kind->str() == "symbol") probe = Value::new_symbol_from_str("@@sym:0:");
        if (!probe.is_undefined()) {
          Value r = get_member(probe, name);
          if (!r.is_undefined()) return r;
        }
      }
      // Object.create(null) and the objects made from it inherit nothing.
      if (chain_ends_at_null(v)) return Value();
      if (name == "call" || name == "apply" || name == "bind") {
        if (has_own(v, "__bound_target__"))
          return shared_intrinsic(name == "call" ? IntrinsicId::FnCall
                                                     : name == "apply" ? IntrinsicId::FnApply : IntrinsicId::FnBind);
        if ((has_own(v, "__errctor__") || has_own(v, "__call__")) && name != "bind")
          return shared_intrinsic(name == "call" ? IntrinsicId::FnCall : IntrinsicId::FnApply);
      }
      if (name == "toString") {
        // A callable object (a constructor, a bound function) inherits
        // Function.prototype's.
        if (is_callable(v)) return function_to_string_native();
        // Wrappers, errors and dates answer with their own text; every other
        // object reads Object.prototype's toString, as the realm holds it.
        if (!has_own(v, "__primitive__") && !has_own(v, "__errname__") && !has_own(v, "__time__"))
          if (std::optional<Value> own = object_prototype_method(name)) return *own;
        return shared_named_native(native_object_to_string, "toString", 0);
      }
      return universal_method(name);
    }
    case HeapKind::Dom:
      if (const DomHooks* hooks = dom_hooks()) {
        if (v.is_window() && hooks->window_read) return hooks->window_read(v.dom_document(), name);
        return hooks->read(v.dom_document(), v.dom_node(), name);
      }
      return universal_method(name);
    case HeapKind::CanvasCtx:
      if (const DomHooks* hooks = dom_hooks(); hooks && hooks->canvas_read)
        if (Value r = hooks->canvas_read(v, name); !r.is_undefined()) return r;
      return universal_method(name);
    default: return universal_method(name);
  }
}

Value get_index(const Value& v, const Value& key) {
  if (v.is_str() && key.is_number()) {
    double d = key.as_number();
    if (d >= 0 && std::floor(d) == d) {
      std::string_view s = v.str();
      auto want = static_cast<size_t>(d);
      const StrData& text = *v.str_data();
      if (text.ascii) return want < s.size() ? char_str(s.substr(want, 1)) : Value();
      if (want >= text.chars) return Value();
      size_t start = text.byte_of_scalar(want), pos = start;
      base::utf8_next(s, pos);
      return char_str(s.substr(start, pos - start));
    }
  }
  // Only the canonical decimal text of an index names a character.
  if (v.is_str() && key.is_str()) {
    if (int64_t i = element_index_of(key); i >= 0) return get_index(v, Value::number(static_cast<double>(i)));
  }
  if (v.is_array()) {
    if (int64_t i = element_index_of(key); i >= 0) {
      const auto& items = v.array_data()->items;
      return static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : Value();
    }
  }
  if (v.is_object()) {
    std::string k = to_property_key(key);
    if (auto p = get_own_slot(v, k)) return *p;
  }
  return get_member(v, to_property_key(key));
}

bool index_value_text_eq(const Value& v, const Value& index, std::string_view text) {
  return get_index(v, index).to_string() == text;
}

}  // namespace js
