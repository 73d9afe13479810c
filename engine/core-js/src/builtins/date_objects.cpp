// The global Date and its prototype (ECMA-262 §21.4.2 - §21.4.4). A Date
// object is an Object with hidden "__class__" and "__time__" slots whose
// prototype holds the methods; local-time methods are the same natives as
// their UTC twins, since the engine's one time zone is UTC.
#include <cmath>
#include <optional>

#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/date.h"
#include "js/intl.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/vm.h"

namespace js {

using DatePairs = std::vector<std::pair<std::string, Value>>;

namespace {

// The running realm's Date.prototype, read through its global "Date".
Value date_prototype() {
  // Gives a default Value when no VM is running or when the global "Date" holds no object with an
  // object "prototype"; make_date_object tests for that.
  if (Vm* vm = current_vm()) {
    if (auto it = vm->globals.find("Date"); it != vm->globals.end() && it->second.is_object())
      if (auto p = get_own(it->second, "prototype"); p && p->is_object()) return *p;
  }
  return Value();
}

double current_time() { return page_date_now_ms(); }




// The time value of a Date receiver, or none for any other value.
std::optional<double> time_of(const Value& self) {
  // What makes a value a Date here is its own numeric "__time__" slot. An invalid date holds NaN,
  // which is still a number, so it passes and callers must test for it themselves.
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> t = get_own(self, "__time__");
  if (!t || !t->is_number()) return std::nullopt;
  return t->as_number();
}

Completion not_a_date() { return throw_error("TypeError: this is not a Date object."); }

// Opens a native method: it needs a parameter called self, declares the time value under the given
// name, and returns the TypeError from the enclosing function when the receiver is no Date. It
// expands to several statements, so it cannot be the body of an unbraced if.
#define DATE_RECEIVER(t)                           \
  std::optional<double> t##_ = time_of(self);      \
  if (!t##_) return not_a_date();                  \
  const double t = *t##_

// The setters write through here, so the slot receives a clipped value or NaN, and the script gets
// back the same number that was stored.
Completion store_time(const Value& self, double t) {
  const Value v = Value::number(time_clip(t));
  set_property(self, "__time__", v);
  return Completion::normal(v);
}

// ---- getters ----

enum class DateField : uint8_t { Year, Month, Day, Weekday, Hours, Minutes, Seconds, Milliseconds };

// The field is a template argument, so each getter is a plain function that fits NativeFn and
// needs no extra state to know what it reads.
template <DateField F>
Completion date_get_field(const Value& self, const Value*, size_t) {
  DATE_RECEIVER(t);
  // An invalid date must leave here, before date_fields_of casts the time value to an integer.
  if (t != t) return Completion::normal(Value::number(NAN));
  const DateFields f = date_fields_of(t);
  double v = 0;
  switch (F) {
    case DateField::Year: v = static_cast<double>(f.year); break;
    // DateFields counts months from 1 and scripts count them from 0, so December is 12 there and
    // 11 here.
    case DateField::Month: v = static_cast<double>(f.month - 1); break;
    case DateField::Day: v = static_cast<double>(f.day); break;
    case DateField::Weekday: v = f.weekday; break;
    case DateField::Hours: v = static_cast<double>(f.hours); break;
    case DateField::Minutes: v = static_cast<double>(f.minutes); break;
    case DateField::Seconds: v = static_cast<double>(f.seconds); break;
    case DateField::Milliseconds: v = static_cast<double>(f.milliseconds); break;
  }
  return Completion::normal(Value::number(v));
}
// Registered under both "getTime" and "valueOf". An invalid date needs no special case, since its
// NaN is the answer.
Completion date_get_time(const Value& self, const Value*, size_t) {
  DATE_RECEIVER(t);
  return Completion::normal(Value::number(t));
}
Completion date_get_timezone_offset(const Value& self, const Value*, size_t) {
  DATE_RECEIVER(t);
  return Completion::normal(Value::number(t != t ? NAN : 0.0));
}
// ECMA-262 §B.2.3.1.
Completion date_get_year(const Value& self, const Value*, size_t) {
  DATE_RECEIVER(t);
  if (t != t) return Completion::normal(Value::number(NAN));
  // The year is counted from 1900, so 2024 gives 124 and 1899 gives -1.
  return Completion::normal(Value::number(static_cast<double>(date_fields_of(t).year - 1900)));
}

// ---- setters (ECMA-262 §21.4.4.20 - §21.4.4.28): every given argument is
// converted, in order, before an invalid date answers NaN ----

enum class DateSetter : uint8_t { FullYear, Month, Date, Hours, Minutes, Seconds, Milliseconds };

// The value of K is also the index of its first field in targets, so DateSetter and that array
// must keep the same order. Further arguments fill the fields that follow: setHours(1, 2) starts
// at index 3 and writes the hours and then the minutes.
template <DateSetter K>
Completion date_set_fields(const Value& self, const Value* args, size_t argc) {
  DATE_RECEIVER(t);
  // The most arguments each setter takes. The limit also stops a setter at the end of its group:
  // setDate takes one, so a second argument cannot spill into the hours.
  constexpr size_t kMax = K == DateSetter::FullYear ? 3 : K == DateSetter::Month ? 2 : K == DateSetter::Date ? 1
                          : K == DateSetter::Hours  ? 4 : K == DateSetter::Minutes ? 3 : K == DateSetter::Seconds ? 2
                                                                                                                 : 1;
  double v[kMax];
  // At least one argument is converted even when none was given, and those past the limit are
  // ignored without being converted.
  const size_t given = std::max<size_t>(1, std::min(argc, kMax));
  // The time value was copied before this loop, so a conversion that runs script and changes this
  // same date does not affect the fields used below.
  for (size_t i = 0; i < given; ++i)
    if (auto thrown = number_of_arg(arg_at(args, argc, i), v[i])) return std::move(*thrown);
  // setFullYear alone starts an invalid date from +0.
  if (t != t && K != DateSetter::FullYear) return Completion::normal(Value::number(NAN));
  // By now NaN can only mean setFullYear on an invalid date; the 0 gives it 1 January 1970 at
  // midnight to start from.
  const DateFields f = date_fields_of(t != t ? 0 : t);
  double year = static_cast<double>(f.year), month = static_cast<double>(f.month - 1), day = static_cast<double>(f.day);
  double h = static_cast<double>(f.hours), mi = static_cast<double>(f.minutes), s = static_cast<double>(f.seconds),
         ms = static_cast<double>(f.milliseconds);
  double* targets[7] = {&year, &month, &day, &h, &mi, &s, &ms};
  for (size_t i = 0; i < given; ++i) *targets[static_cast<size_t>(K) + i] = v[i];
  // Fields are recombined without range checks, so an excess rolls over: setMonth(12) on a date in
  // 2024 lands in January 2025.
  return store_time(self, make_date(make_day(year, month, day), make_time(h, mi, s, ms)));
}
Completion date_set_time(const Value& self, const Value* args, size_t argc) {
  // The time value itself is not used; the macro is here to refuse a receiver that is no Date
  // before the argument is converted.
  DATE_RECEIVER(t);
  (void)t;
  double v = 0;
  if (auto thrown = number_of_arg(arg_at(args, argc, 0), v)) return std::move(*thrown);
  return store_time(self, v);
}
// ECMA-262 §B.2.3.2: years 0 to 99 mean 1900 to 1999.
Completion date_set_year(const Value& self, const Value* args, size_t argc) {
  DATE_RECEIVER(t);
  double y = 0;
  if (auto thrown = number_of_arg(arg_at(args, argc, 0), y)) return std::move(*thrown);
  if (y != y) return store_time(self, NAN);
  // Truncation comes before the range test, so 99.9 counts as 99 and means 1999. Years outside 0
  // to 99 are taken as given.
  const double yi = std::trunc(y);
  if (yi >= 0 && yi <= 99) y = 1900 + yi;
  // An invalid date starts from time 0 here as well, so setYear can make it valid again.
  const DateFields f = date_fields_of(t != t ? 0 : t);
  return store_time(self, make_date(make_day(y, static_cast<double>(f.month - 1), static_cast<double>(f.day)),
                                    make_time(static_cast<double>(f.hours), static_cast<double>(f.minutes),
                                              static_cast<double>(f.seconds), static_cast<double>(f.milliseconds))));
}

// ---- texts ----

template <std::string (*Text)(double)>
Completion date_text(const Value& self, const Value*, size_t) {
  // No NaN test is needed, because the functions used as Text answer "Invalid Date" themselves.
  DATE_RECEIVER(t);
  return Completion::normal(Value::from_string(Text(t)));
}
// The locale texts (ECMA-402 §21.4.4), through Intl.DateTimeFormat.
template <DateTimeDefaults::Kind Required, DateTimeDefaults::Kind Defaults>
Completion date_locale_text(const Value& self, const Value* args, size_t argc) {
  DATE_RECEIVER(t);
  return date_to_locale_text(t, args, argc, DateTimeDefaults{Required, Defaults});
}
Completion date_to_iso(const Value& self, const Value*, size_t) {
  DATE_RECEIVER(t);
  // Unlike the other texts, this one throws for an invalid date, and date_to_iso_string relies on
  // that, having no check of its own.
  if (t != t) return throw_error("RangeError: Invalid time value");
  return Completion::normal(Value::from_string(date_to_iso_string(t)));
}
// ECMA-262 §21.4.4.37 Date.prototype.toJSON: generic over any object, null
// for a primitive form that is a non-finite Number, else what the object's
// own toISOString gives.
Completion date_to_json(const Value& self, const Value*, size_t) {
  if (self.is_nullish()) return throw_error("TypeError: Date.prototype.toJSON called on null or undefined");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  // A primitive receiver is boxed so that the conversion, the member lookup and the call below
  // work on one and the same object.
  const Value o = self.is_object_type() ? self : box_primitive(self);
  Completion tv = to_primitive(*vm, o, "number");
  if (tv.thrown) return tv;
  // Only a Number is tested for being finite. A string or other primitive form goes on to
  // toISOString.
  if (tv.value.is_number() && !std::isfinite(tv.value.as_number())) return Completion::normal(Value::null());
  Completion method = read_member(*vm, o, "toISOString");
  if (method.thrown) return method;
  if (!is_callable(method.value)) return throw_error("TypeError: toISOString is not a function");
  // The method is found by name on the object, so a script's own toISOString is used, and its
  // result is returned whatever its type.
  return call_function(*vm, method.value, o, nullptr, 0);
}
// ECMA-262 §21.4.4.45 Date.prototype[@@toPrimitive]: OrdinaryToPrimitive
// (§7.1.1.1) over any object, "string" and "default" trying toString first.
Completion date_to_primitive(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type()) return throw_error("TypeError: Date.prototype[Symbol.toPrimitive] called on a non-object");
  // The hint must be exactly one of the three strings; nothing is converted to a string to make it
  // fit.
  const Value& hint = arg_at(args, argc, 0);
  if (!hint.is_str() || (hint.str() != "string" && hint.str() != "default" && hint.str() != "number"))
    return throw_error("TypeError: Invalid hint: " + hint.to_string());
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const bool number_first = hint.str() == "number";
  // "number" tries valueOf first, the other two hints toString. A method that is not callable is
  // skipped, and one that returns an object gives way to the next.
  for (const char* name : {number_first ? "valueOf" : "toString", number_first ? "toString" : "valueOf"}) {
    Completion method = read_member(*vm, self, name);
    if (method.thrown) return method;
    if (!is_callable(method.value)) continue;
    Completion result = call_function(*vm, method.value, self, nullptr, 0);
    // A throw ends the search as surely as a primitive does; the second method is not tried after
    // it.
    if (result.thrown || !result.value.is_object_type()) return result;
  }
  return throw_error("TypeError: Cannot convert object to primitive value");
}

}  // namespace

// Date(y, m[, d, h, min, s, ms]) fields to a time value (ECMA-262 §21.4.2.1
// step 5 and §21.4.3.4): years 0 to 99 mean 1900 to 1999.
static std::optional<Completion> time_from_fields(const Value* args, size_t argc, double& out) {
  // Defaults for missing fields: the day starts at 1 because dates count from 1, while the rest
  // start at 0. The year starts as NaN, so a call without arguments yields an invalid time.
  double f[7] = {NAN, 0, 1, 0, 0, 0, 0};
  // Arguments convert from left to right and the first throw stops the rest. Those after the
  // seventh are never looked at.
  for (size_t i = 0; i < std::min<size_t>(argc, 7); ++i)
    if (auto thrown = number_of_arg(args[i], f[i])) return thrown;
  if (f[0] == f[0]) {
    const double yi = std::trunc(f[0]);
    if (yi >= 0 && yi <= 99) f[0] = 1900 + yi;
  }
  // The result goes out through the reference, already clipped; the empty optional returned next
  // means that nothing was thrown.
  out = time_clip(make_date(make_day(f[0], f[1], f[2]), make_time(f[3], f[4], f[5], f[6])));
  return std::nullopt;
}

// No argument means now, one is a time value, a date text or another Date, and two or more are
// calendar fields. So new Date(2024) is 2024 ms after the epoch, not the year 2024.
Completion date_construct_native(const Value&, const Value* args, size_t argc) {
  double t = 0;
  if (argc == 0) {
    t = current_time();
  } else if (argc == 1) {
    const Value& v = args[0];
    // Another Date gives its time value directly. Going through its text would lose the
    // milliseconds, which toString does not print.
    if (std::optional<double> own = time_of(v)) {
      t = *own;
    } else {
      // An object is reduced to a primitive before the choice below, so one that converts to a
      // string is parsed as a date text and not read as a number.
      Value primitive = v;
      if (Vm* vm = current_vm(); vm && v.is_object()) {
        Completion c = to_primitive(*vm, v, "default");
        if (c.thrown) return c;
        primitive = std::move(c.value);
      }
      if (primitive.is_str()) {
        t = parse_date_string(primitive.str());
      } else if (auto thrown = number_of_arg(primitive, t)) {
        return std::move(*thrown);
      }
    }
    // Needed for a number given by the script, which may have a fraction or be out of range;
    // parsed texts and other dates pass through unchanged.
    t = time_clip(t);
  } else if (auto thrown = time_from_fields(args, argc, t)) {
    return std::move(*thrown);
  }
  return Completion::normal(make_date_object(t));
}
// Calling Date without new ignores the arguments and returns the current time as text, in the form
// toString gives.
Completion date_call_native(const Value&, const Value*, size_t) {
  return Completion::normal(Value::from_string(date_to_gmt_string(current_time())));
}
Completion date_utc_native(const Value&, const Value* args, size_t argc) {
  double t = 0;
  // A single argument is a year here, unlike in the constructor: Date.UTC(2024) is the start of
  // 2024.
  if (auto thrown = time_from_fields(args, argc, t)) return std::move(*thrown);
  return Completion::normal(Value::number(t));
}
Completion date_parse_native(const Value&, const Value* args, size_t argc) {
  std::string text;
  const Value& v = arg_at(args, argc, 0);
  // An object is converted through the VM, since its toString may be script and may throw. Other
  // values take the direct path, where a Symbol has to be refused by hand.
  if (Vm* vm = current_vm(); vm && v.is_object()) {
    Completion c = coerce_to_string(*vm, v);
    if (c.thrown) return c;
    text = c.value.to_string();
  } else {
    if (v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
    text = v.to_string();
  }
  return Completion::normal(Value::number(parse_date_string(text)));
}


// Collects the methods first, then the hidden marks that set their attributes, and builds the
// object from the whole list at the end.
Value make_date_prototype() {
  DatePairs p;
  // A method's "name" is its key; a symbol-keyed one shows as "[Symbol.x]" (ECMA-262 §10.2.9).
  auto add = [&](std::string_view key, NativeFn fn, uint8_t length) {
    // The key "@@toPrimitive" is shown as "[Symbol.toPrimitive]"; the property itself is still
    // stored under the "@@" key.
    std::string shown = key.starts_with("@@") ? "[Symbol." + std::string(key.substr(2)) + "]" : std::string(key);
    p.emplace_back(std::string(key), named_native(fn, shown, length));
  };
  add("getTime", date_get_time, 0);
  add("valueOf", date_get_time, 0);
  add("getFullYear", date_get_field<DateField::Year>, 0);
  add("getUTCFullYear", date_get_field<DateField::Year>, 0);
  add("getMonth", date_get_field<DateField::Month>, 0);
  add("getUTCMonth", date_get_field<DateField::Month>, 0);
  add("getDate", date_get_field<DateField::Day>, 0);
  add("getUTCDate", date_get_field<DateField::Day>, 0);
  add("getDay", date_get_field<DateField::Weekday>, 0);
  add("getUTCDay", date_get_field<DateField::Weekday>, 0);
  add("getHours", date_get_field<DateField::Hours>, 0);
  add("getUTCHours", date_get_field<DateField::Hours>, 0);
  add("getMinutes", date_get_field<DateField::Minutes>, 0);
  add("getUTCMinutes", date_get_field<DateField::Minutes>, 0);
  add("getSeconds", date_get_field<DateField::Seconds>, 0);
  add("getUTCSeconds", date_get_field<DateField::Seconds>, 0);
  add("getMilliseconds", date_get_field<DateField::Milliseconds>, 0);
  add("getUTCMilliseconds", date_get_field<DateField::Milliseconds>, 0);
  add("getTimezoneOffset", date_get_timezone_offset, 0);
  add("getYear", date_get_year, 0);
  add("setTime", date_set_time, 1);
  add("setYear", date_set_year, 1);
  add("setFullYear", date_set_fields<DateSetter::FullYear>, 3);
  add("setUTCFullYear", date_set_fields<DateSetter::FullYear>, 3);
  add("setMonth", date_set_fields<DateSetter::Month>, 2);
  add("setUTCMonth", date_set_fields<DateSetter::Month>, 2);
  add("setDate", date_set_fields<DateSetter::Date>, 1);
  add("setUTCDate", date_set_fields<DateSetter::Date>, 1);
  add("setHours", date_set_fields<DateSetter::Hours>, 4);
  add("setUTCHours", date_set_fields<DateSetter::Hours>, 4);
  add("setMinutes", date_set_fields<DateSetter::Minutes>, 3);
  add("setUTCMinutes", date_set_fields<DateSetter::Minutes>, 3);
  add("setSeconds", date_set_fields<DateSetter::Seconds>, 2);
  add("setUTCSeconds", date_set_fields<DateSetter::Seconds>, 2);
  add("setMilliseconds", date_set_fields<DateSetter::Milliseconds>, 1);
  add("setUTCMilliseconds", date_set_fields<DateSetter::Milliseconds>, 1);
  add("toISOString", date_to_iso, 0);
  add("toJSON", date_to_json, 1);
  add("toString", date_text<date_to_gmt_string>, 0);
  // Must stay directly before the toGMTString entry, which copies its function from the last pair
  // in the list.
  add("toUTCString", date_text<date_to_utc_string>, 0);
  // ECMA-262 §B.2.3.1: the same function object as toUTCString.
  p.emplace_back("toGMTString", p.back().second);
  add("toDateString", date_text<date_to_date_string>, 0);
  add("toTimeString", date_text<date_to_time_string>, 0);
  add("toLocaleString", date_locale_text<DateTimeDefaults::Any, DateTimeDefaults::All>, 0);
  add("toLocaleDateString", date_locale_text<DateTimeDefaults::Date, DateTimeDefaults::Date>, 0);
  add("toLocaleTimeString", date_locale_text<DateTimeDefaults::Time, DateTimeDefaults::Time>, 0);
  add("@@toPrimitive", date_to_primitive, 1);
  // The prototype's methods are not enumerable (ECMA-262 §21.4.4).
  const size_t methods = p.size();
  // The count is fixed before the loop because the loop appends to the same list; testing against
  // p.size() would never end.
  for (size_t i = 0; i < methods; ++i) p.emplace_back("__nonenum_" + p[i].first, Value::boolean(true));
  // @@toPrimitive is not writable, yet configurable (ECMA-262 §21.4.4.45).
  p.emplace_back("__nonwritable_@@toPrimitive", Value::boolean(true));
  return Value::object_from_pairs(std::move(p));
}

#undef DATE_RECEIVER

// The time value is stored as given, so clipping is up to the caller. Without a usable prototype
// the object is still made, just without the "__proto_override__" slot.
Value make_date_object(double t) {
  DatePairs pairs{{"__class__", Value::from_str("Date")}, {"__time__", Value::number(t)}};
  if (Value proto = date_prototype(); proto.is_object()) pairs.emplace_back("__proto_override__", std::move(proto));
  return Value::object_from_pairs(std::move(pairs));
}

}  // namespace js
