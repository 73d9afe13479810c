// The Intl namespace (ECMA-402 §8), its six constructors and their
// instances. Every constructor may be called with or without new; the
// locales argument is ignored and the options object is kept by reference,
// read again by each method call. Nothing is cached.
#include <array>
#include <optional>

#include "js/builtins.h"
#include "js/intl.h"
#include "js/object.h"
#include "js/vm.h"
#include "builtins/native_names.h"

namespace js {

namespace {

struct IntlKind {
  std::string_view name;
  NativeFn construct;
  std::string_view method;
  NativeFn method_native;
};

template <size_t Index>
Completion intl_construct_as(const Value&, const Value* args, size_t argc);

// In the namespace's order; a name that is none of these builds PluralRules.
constexpr std::array<IntlKind, 6> kKinds = {{
    {"DateTimeFormat", intl_construct_as<0>, "format", intl_datetime_format},
    {"NumberFormat", intl_construct_as<1>, "format", intl_number_format},
    {"Collator", intl_construct_as<2>, "compare", intl_collator_compare},
    {"PluralRules", intl_construct_as<3>, "select", intl_plural_select},
    {"RelativeTimeFormat", intl_construct_as<4>, "format", intl_relative_time_format},
    {"ListFormat", intl_construct_as<5>, "format", intl_list_format},
}};
constexpr size_t kPluralRules = 3;

const IntlKind& kind_named(std::string_view name) {
  for (const IntlKind& kind : kKinds)
    if (kind.name == name) return kind;
  return kKinds[kPluralRules];
}

template <size_t Index>
Completion intl_construct_as(const Value&, const Value* args, size_t argc) {
  return Completion::normal(intl_construct(kKinds[Index].name, args, argc));
}

// ECMA-402 §11.3.3, §15.3.3, §10.3.3: DateTimeFormat's and NumberFormat's
// format and Collator's compare are getters giving the method bound to the
// instance; read from anything else they throw a TypeError.
template <size_t Index>
Completion intl_bound_method_getter(const Value& self, const Value*, size_t) {
  const IntlKind& kind = kKinds[Index];
  Vm* vm = current_vm();
  if (!vm || !self.is_object() || !has_own(self, "__intl_opts__"))
    return throw_error("TypeError: Method get Intl." + std::string(kind.name) + ".prototype." +
                       std::string(kind.method) + " called on incompatible receiver");
  const Value this_value = self;
  return bind_function(*vm, named_native(kind.method_native, kind.method, kind.name == "Collator" ? 2 : 1),
                       &this_value, 1);
}

constexpr NativeFn kBoundGetters[] = {intl_bound_method_getter<0>, intl_bound_method_getter<1>,
                                      intl_bound_method_getter<2>};

// The realm's Intl.NAME.prototype, when the realm's Intl holds it.
std::optional<Value> realm_intl_prototype(std::string_view name) {
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  auto intl = vm->globals.find("Intl");
  if (intl == vm->globals.end() || !intl->second.is_object()) return std::nullopt;
  std::optional<Value> ctor = get_own(intl->second, name);
  if (!ctor || !ctor->is_object()) return std::nullopt;
  std::optional<Value> proto = get_own(*ctor, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  return proto;
}

// ECMA-402 §11.3, §15.3 and the rest: each prototype holds resolvedOptions
// and its kind's method (formatToParts too where the kind has it), not
// enumerable, and the tag "Intl.NAME".
Value intl_prototype_object(const IntlKind& kind) {
  std::vector<std::pair<std::string, Value>> members = {
      {"resolvedOptions", named_native(intl_resolved_options, "resolvedOptions", 0)}};
  const size_t index = static_cast<size_t>(&kind - kKinds.data());
  if (index < std::size(kBoundGetters))
    members.emplace_back("__get_" + std::string(kind.method),
                         named_native(kBoundGetters[index], "get " + std::string(kind.method), 0));
  else
    members.emplace_back(std::string(kind.method), named_native(kind.method_native, kind.method, 1));
  if (kind.name == "DateTimeFormat") members.emplace_back("formatToParts", named_native(intl_datetime_format_to_parts, "formatToParts", 1));
  if (kind.name == "NumberFormat") members.emplace_back("formatToParts", named_native(intl_number_format_to_parts, "formatToParts", 1));
  const size_t methods = members.size();
  for (size_t i = 0; i < methods; ++i) {
    std::string_view key = members[i].first;
    if (key.starts_with("__get_")) key.remove_prefix(6);
    members.emplace_back("__nonenum_" + std::string(key), Value::boolean(true));
  }
  members.emplace_back("@@toStringTag", Value::from_string("Intl." + std::string(kind.name)));
  members.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(members));
}

}  // namespace

Value intl_construct(std::string_view name, const Value* args, size_t argc) {
  const IntlKind& kind = kind_named(name);
  // An instance inherits its methods from the realm's prototype; without
  // one (no realm running) it holds them itself.
  if (std::optional<Value> proto = realm_intl_prototype(kind.name))
    return Value::object_from_pairs({{"__intl_opts__", arg_at(args, argc, 1)},
                                     {"__nonenum___intl_opts__", Value::boolean(true)},
                                     {"__proto_override__", *proto}});
  return Value::object_from_plain_pairs({
      {"__intl_opts__", arg_at(args, argc, 1)},
      {"resolvedOptions", Value::new_native(intl_resolved_options)},
      {std::string(kind.method), Value::new_native(kind.method_native)},
  });
}

Value intl_constructor_object(std::string_view name) {
  const IntlKind& kind = kind_named(name);
  Value prototype = intl_prototype_object(kind);
  Value ctor = Value::object_from_pairs({
      {"__construct__", Value::new_native(kind.construct)},
      {"__call__", Value::new_native(kind.construct)},
      {"supportedLocalesOf", named_native(intl_supported_locales_of, "supportedLocalesOf", 1)},
      {"__nonenum_supportedLocalesOf", Value::boolean(true)},
      {"prototype", prototype},
      {"__nonenum_prototype", Value::boolean(true)},
  });
  set_property(prototype, "constructor", ctor);
  set_property(prototype, "__nonenum_constructor", Value::boolean(true));
  return ctor;
}

Value make_intl_namespace() {
  std::vector<std::pair<std::string, Value>> members;
  members.reserve(kKinds.size() + 1);
  for (const IntlKind& kind : kKinds) members.emplace_back(std::string(kind.name), intl_constructor_object(kind.name));
  members.emplace_back("getCanonicalLocales", Value::new_native(intl_get_canonical_locales));
  return Value::object_from_plain_pairs(std::move(members));
}

void install_intl(GlobalBindings& globals) { globals["Intl"] = make_intl_namespace(); }

Completion intl_resolved_options(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_plain_pairs({
      {"locale", Value::from_str("en-US")},
      {"calendar", Value::from_str("gregory")},
      {"numberingSystem", Value::from_str("latn")},
      {"timeZone", Value::from_str("UTC")},
  }));
}

Completion intl_supported_locales_of(const Value&, const Value*, size_t) {
  return Completion::normal(Value::new_array({Value::from_str("en-US")}));
}

// A string gives itself in a one-element Array, an Array a shallow copy;
// any other value an empty Array. Nothing is checked or canonicalised.
Completion intl_get_canonical_locales(const Value&, const Value* args, size_t argc) {
  const Value& locales = arg_at(args, argc, 0);
  if (locales.is_str()) return Completion::normal(Value::new_array({locales}));
  if (!locales.is_array()) return Completion::normal(Value::new_array({}));
  std::vector<Value> items;
  {
    const ArrayData& data = *locales.array_data();
    ReadBorrow reading(data.borrow);
    items = data.items;
  }
  return Completion::normal(Value::new_array(std::move(items)));
}

}  // namespace js
