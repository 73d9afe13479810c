// The Intl namespace (ECMA-402 §8), its constructors and their instances.
// Every constructor may be called with or without new; it resolves its
// locales and options once (an IntlRecord), and the instance keeps the
// record's resolved options and the key of its ICU object as hidden
// members.
#include <array>
#include <optional>
#include <unordered_map>

#include "intl/intl_record.h"
#include "intl/locale_resolution.h"

#include "js/builtins.h"
#include "js/intl.h"
#include "js/json.h"
#include "js/object.h"
#include "js/vm.h"
#include "builtins/native_names.h"

namespace js {

namespace {

// Builds the Intl namespace from one table of kinds, each row tying a constructor to its main
// method and its initializer. A constructor call runs the row's initializer, then stores the
// resulting key and resolved options on the instance as hidden members. Methods later check the
// receiver and recover its settings from that key, so the key's text is the link between an
// instance and its ICU object. Instances take their methods from the prototype found in the
// running realm, or carry them themselves when there is none. Table positions matter: the
// constructor templates, the bound getters and the PluralRules default all refer to rows by index.
struct IntlKind {
  // Used as the property name on Intl, in the "Intl.NAME" tag and as the kind checked by the bound
  // getters.
  std::string_view name;
  // One native serves as both __construct__ and __call__ of the constructor object.
  NativeFn construct;
  std::string_view method;
  NativeFn method_native;
  // Gets the raw locales and options arguments and fills an IntlRecord, or returns the error to
  // throw.
  Initialize initialize;
};

// Declared ahead because kKinds needs the addresses of these functions while their body reads
// kKinds.
template <size_t Index>
Completion intl_construct_as(const Value&, const Value* args, size_t argc);

// In the namespace's order; a name that is none of these builds PluralRules.
constexpr std::array<IntlKind, 8> kKinds = {{
    {"DateTimeFormat", intl_construct_as<0>, "format", intl_datetime_format, initialize_date_time_format},
    {"NumberFormat", intl_construct_as<1>, "format", intl_number_format, initialize_number_format},
    {"Collator", intl_construct_as<2>, "compare", intl_collator_compare, initialize_collator},
    {"PluralRules", intl_construct_as<3>, "select", intl_plural_select, initialize_plural_rules},
    {"RelativeTimeFormat", intl_construct_as<4>, "format", intl_relative_time_format, initialize_relative_time_format},
    {"ListFormat", intl_construct_as<5>, "format", intl_list_format, initialize_list_format},
    {"Segmenter", intl_construct_as<6>, "segment", intl_segmenter_segment, initialize_segmenter},
    {"DisplayNames", intl_construct_as<7>, "of", intl_display_names_of, initialize_display_names},
}};
// The position of PluralRules in kKinds; it must follow any reordering of the table.
constexpr size_t kPluralRules = 3;

// Returns a reference to the table's own row, never a copy; intl_prototype_object relies on that
// to work out the row's index.
const IntlKind& kind_named(std::string_view name) {
  for (const IntlKind& kind : kKinds)
    if (kind.name == name) return kind;
  return kKinds[kPluralRules];
}

template <size_t Index>
Completion intl_construct_as(const Value&, const Value* args, size_t argc) {
  // A plain function pointer carries no data, so the template argument is what tells the
  // constructors apart. The receiver is ignored, which makes a call with new and one without build
  // the same instance.
  return intl_construct(kKinds[Index].name, args, argc);
}

// ECMA-402 §11.3.3, §15.3.3, §10.3.3: DateTimeFormat's and NumberFormat's
// format and Collator's compare are getters giving the method bound to the
// instance; read from anything else they throw a TypeError.
template <size_t Index>
Completion intl_bound_method_getter(const Value& self, const Value*, size_t) {
  const IntlKind& kind = kKinds[Index];
  Vm* vm = current_vm();
  std::string key;
  // The receiver is checked before the Vm, so a wrong receiver gets its own TypeError even when no
  // script is running.
  if (IntlThrow t = intl_key_of(self, kind.name, "get " + std::string(kind.method), key)) return std::move(*t);
  if (!vm) return throw_error("TypeError: no script is running");
  const Value this_value = self;
  // Binding the receiver lets a script pass the method around, as in list.map(nf.format). The
  // length is 2 for Collator because compare takes two strings, and 1 for the formatters.
  return bind_function(*vm, named_native(kind.method_native, kind.method, kind.name == "Collator" ? 2 : 1),
                       &this_value, 1);
}

// Entry i belongs to row i of kKinds, so kinds with a bound getter must come first in that table.
// A fourth getter would turn the method of row 3, PluralRules, into a getter.
constexpr NativeFn kBoundGetters[] = {intl_bound_method_getter<0>, intl_bound_method_getter<1>,
                                      intl_bound_method_getter<2>};

// The realm's Intl.NAME.prototype, when the realm's Intl holds it.
std::optional<Value> realm_intl_prototype(std::string_view name) {
  // Looks through the live globals at each construction, so it sees what the script holds under
  // Intl at that moment. If any step is missing or not an object the answer is none, and the
  // instance then holds its methods itself.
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
  // Pointer subtraction gives the row's index only if kind is an element of kKinds; a copied
  // IntlKind would make it undefined. Collator gives 2, below the three getters, so it gets
  // "__get_compare"; ListFormat gives 5 and gets a plain "format".
  const size_t index = static_cast<size_t>(&kind - kKinds.data());
  if (index < std::size(kBoundGetters))
    members.emplace_back("__get_" + std::string(kind.method),
                         named_native(kBoundGetters[index], "get " + std::string(kind.method), 0));
  else
    members.emplace_back(std::string(kind.method), named_native(kind.method_native, kind.method, kind.name == "RelativeTimeFormat" ? 2 : 1));
  if (kind.name == "DateTimeFormat") {
    members.emplace_back("formatToParts", named_native(intl_datetime_format_to_parts, "formatToParts", 1));
    members.emplace_back("formatRange", named_native(intl_datetime_format_range, "formatRange", 2));
  }
  if (kind.name == "NumberFormat") members.emplace_back("formatToParts", named_native(intl_number_format_to_parts, "formatToParts", 1));
  if (kind.name == "RelativeTimeFormat")
    members.emplace_back("formatToParts", named_native(intl_relative_time_format_to_parts, "formatToParts", 2));
  if (kind.name == "ListFormat") members.emplace_back("formatToParts", named_native(intl_list_format_to_parts, "formatToParts", 1));
  // The count is taken before the loop because the loop appends to the same vector; testing
  // members.size() instead would mark the markers and never end.
  const size_t methods = members.size();
  for (size_t i = 0; i < methods; ++i) {
    std::string_view key = members[i].first;
    // The marker names the property the script sees: "__get_format" loses its 6-character prefix
    // and yields "__nonenum_format".
    if (key.starts_with("__get_")) key.remove_prefix(6);
    // key is a view into members, which this append may reallocate. The new string is complete
    // before emplace_back runs, so key must not be read after this statement.
    members.emplace_back("__nonenum_" + std::string(key), Value::boolean(true));
  }
  members.emplace_back("@@toStringTag", Value::from_string("Intl." + std::string(kind.name)));
  members.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(members));
}

}  // namespace

// Splits a key into count fields, skipping the kind before the first '|'. With count 3,
// "X|a|b|c|d" gives "a", "b" and "c|d", since the last field keeps the rest with its bars; "X|a"
// gives "a" and two empty fields. A key without any '|' gives only empty fields.
std::vector<std::string> key_fields(const std::string& key, size_t count) {
  std::vector<std::string> out;
  size_t at = key.find('|');
  // Stops one field short of count, so the remainder goes whole into the last one.
  while (at != std::string::npos && out.size() + 1 < count) {
    const size_t next = key.find('|', at + 1);
    if (next == std::string::npos) break;
    out.push_back(key.substr(at + 1, next - at - 1));
    at = next;
  }
  out.push_back(at == std::string::npos ? std::string() : key.substr(at + 1));
  // Pads a short key with empty strings, so callers may index up to count - 1 without checking.
  out.resize(count);
  return out;
}

// Gives the key an instance built from these arguments would have, without building the instance.
// key is written only on success.
IntlThrow key_for_locales(std::string_view kind, const Value& locales, const Value& options, Initialize initialize,
                          std::string& key) {
  // Only undefined or string arguments can be remembered by their text. An object or array may
  // hold getters that run script code and answer differently each time, so it is initialized on
  // every call.
  const bool cacheable = options.is_undefined() && (locales.is_undefined() || locales.is_str());
  if (!cacheable) {
    IntlRecord record;
    if (IntlThrow t = initialize(locales, options, record)) return t;
    key = std::move(record.key);
    return std::nullopt;
  }
  constexpr size_t kLimit = 256;
  thread_local std::unordered_map<std::string, std::string> keys;
  // Undefined locales give "Collator" and the string "en" gives "Collator|en". An empty string
  // gives "Collator|", so it isn't confused with undefined.
  std::string name = std::string(kind) + (locales.is_str() ? "|" + std::string(locales.str()) : "");
  if (auto found = keys.find(name); found != keys.end()) {
    key = found->second;
    return std::nullopt;
  }
  IntlRecord record;
  // An error returns before anything is stored, so a bad locale throws again on the next call.
  if (IntlThrow t = initialize(locales, options, record)) return t;
  // The whole map is dropped at the limit, which bounds memory when a script passes ever new
  // locale strings; the only cost is initializing again.
  if (keys.size() >= kLimit) keys.clear();
  key = keys.emplace(std::move(name), std::move(record.key)).first->second;
  return std::nullopt;
}

// The opening steps for initializers: locales first, then the options object, then localeMatcher.
// The order decides which error is thrown when several arguments are bad. The matcher is validated
// and dropped, while requested and options are left for the caller to go on with.
IntlThrow begin_initialization(const Value& locales, const Value& options_arg, std::vector<std::string>& requested,
                               Value& options) {
  if (IntlThrow t = canonical_locale_list(locales, requested)) return t;
  if (IntlThrow t = coerce_intl_options(options_arg, options)) return t;
  std::optional<std::string> matcher;
  return string_option(options, "localeMatcher", {"lookup", "best fit"}, matcher);
}

Completion intl_construct(std::string_view name, const Value* args, size_t argc) {
  const IntlKind& kind = kind_named(name);
  IntlRecord record;
  if (IntlThrow t = kind.initialize(arg_at(args, argc, 0), arg_at(args, argc, 1), record)) return std::move(*t);
  // An instance never carries an empty key: where the initializer set none, the kind's name and a
  // bar, such as "Collator|", still identify it.
  if (record.key.empty()) record.key = std::string(kind.name) + "|";
  // The __nonenum_ entries keep both members out of enumeration. record is spent after this, as
  // its key and resolved options are moved out.
  std::vector<std::pair<std::string, Value>> members = {
      {"__intl_key__", Value::from_string(std::move(record.key))},
      {"__nonenum___intl_key__", Value::boolean(true)},
      {"__intl_resolved__", Value::object_from_plain_pairs(std::move(record.resolved))},
      {"__nonenum___intl_resolved__", Value::boolean(true)},
  };
  // An instance inherits its methods from the realm's prototype; without
  // one (no realm running) it holds them itself.
  if (std::optional<Value> proto = realm_intl_prototype(kind.name)) {
    members.emplace_back("__proto_override__", *proto);
  } else {
    // Here the method is a plain member rather than a bound getter, even for the first three
    // kinds, so it depends on the receiver it is called with.
    members.emplace_back("resolvedOptions", Value::new_native(intl_resolved_options));
    members.emplace_back(std::string(kind.method), Value::new_native(kind.method_native));
  }
  return Completion::normal(Value::object_from_pairs(std::move(members)));
}

// Builds the prototype, then the constructor holding it, and last links the prototype back to the
// constructor, since that link needs ctor to exist.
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
  // ECMA-402 §8: the members are not enumerable.
  std::vector<std::pair<std::string, Value>> members;
  // The table's order is the order in which the constructors are added to Intl.
  for (const IntlKind& kind : kKinds) {
    members.emplace_back(std::string(kind.name), intl_constructor_object(kind.name));
    members.emplace_back("__nonenum_" + std::string(kind.name), Value::boolean(true));
  }
  members.emplace_back("getCanonicalLocales", named_native(intl_get_canonical_locales, "getCanonicalLocales", 1));
  members.emplace_back("__nonenum_getCanonicalLocales", Value::boolean(true));
  members.emplace_back("@@toStringTag", Value::from_str("Intl"));
  members.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  return Value::object_from_pairs(std::move(members));
}

// Overwrites any Intl already bound. Instances constructed before this runs find no realm
// prototype through these globals.
void install_intl(GlobalBindings& globals) { globals["Intl"] = make_intl_namespace(); }

// A fresh object with the instance's resolved options, in their order.
Completion intl_resolved_options(const Value& self, const Value*, size_t) {
  // Looks for the instance's own hidden member, which the prototype built above doesn't have, so
  // calling resolvedOptions on the prototype itself throws.
  std::optional<Value> resolved = self.is_object() ? get_own(self, "__intl_resolved__") : std::nullopt;
  if (!resolved || !resolved->is_object())
    return throw_error("TypeError: Method resolvedOptions called on incompatible receiver");
  return Completion::normal(Value::object_from_plain_pairs(value_own_keys(*resolved)));
}

// Checks the locales before the options, so a malformed tag is reported first. The matcher is only
// validated: supported_locales gets the requested list alone, and either matcher gives the same
// result.
Completion intl_supported_locales_of(const Value&, const Value* args, size_t argc) {
  std::vector<std::string> requested;
  if (IntlThrow t = canonical_locale_list(arg_at(args, argc, 0), requested)) return std::move(*t);
  Value options;
  if (IntlThrow t = coerce_intl_options(arg_at(args, argc, 1), options)) return std::move(*t);
  std::optional<std::string> matcher;
  if (IntlThrow t = string_option(options, "localeMatcher", {"lookup", "best fit"}, matcher)) return std::move(*t);
  std::vector<Value> items;
  for (const std::string& tag : supported_locales(requested)) items.push_back(Value::from_str(tag));
  return Completion::normal(Value::new_array(std::move(items)));
}

// ECMA-402 §8.3.1 Intl.getCanonicalLocales.
Completion intl_get_canonical_locales(const Value&, const Value* args, size_t argc) {
  // Canonicalizes through the same canonical_locale_list as the constructors, so both refuse the
  // same input; the tags are returned without asking whether they are supported.
  std::vector<std::string> tags;
  if (IntlThrow t = canonical_locale_list(arg_at(args, argc, 0), tags)) return std::move(*t);
  std::vector<Value> items;
  for (const std::string& tag : tags) items.push_back(Value::from_str(tag));
  return Completion::normal(Value::new_array(std::move(items)));
}

}  // namespace js
