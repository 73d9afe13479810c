// The Intl namespace (ECMA-402 §8), its six constructors and their
// instances. Every constructor may be called with or without new; the
// locales argument is ignored and the options object is kept by reference,
// read again by each method call. Nothing is cached.
#include <array>

#include "js/builtins.h"
#include "js/intl.h"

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

}  // namespace

Value intl_construct(std::string_view name, const Value* args, size_t argc) {
  const IntlKind& kind = kind_named(name);
  return Value::object_from_plain_pairs({
      {"__intl_opts__", arg_at(args, argc, 1)},
      {"resolvedOptions", Value::new_native(intl_resolved_options)},
      {std::string(kind.method), Value::new_native(kind.method_native)},
  });
}

Value intl_constructor_object(std::string_view name) {
  const NativeFn construct = kind_named(name).construct;
  return Value::object_from_plain_pairs({
      {"__construct__", Value::new_native(construct)},
      {"__call__", Value::new_native(construct)},
      {"supportedLocalesOf", Value::new_native(intl_supported_locales_of)},
  });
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
