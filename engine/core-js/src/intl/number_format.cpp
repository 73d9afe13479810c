// Intl.NumberFormat (ECMA-402 §15) on ICU's number formatter: the options
// resolve to an ICU number skeleton, and format and formatToParts run the
// cached formatter of the locale and skeleton. Number and BigInt
// toLocaleString format through the same steps.
#include <algorithm>
#include <cmath>
#include <vector>

#include <unicode/formattedvalue.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>
#include <unicode/ucurr.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "intl/number_digits.h"
#include "intl/number_parts.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/object.h"

namespace js {

namespace {

using icu::number::LocalizedNumberFormatter;

// ECMA-402 §6.6.2 IsSanctionedSingleUnitIdentifier.
bool is_sanctioned_unit(std::string_view unit) {
  // The match is exact and case-sensitive, so "Meter" is refused. Names with a dash of their own,
  // such as "fluid-ounce", stand whole in the table.
  static constexpr std::string_view kUnits[] = {
      "acre", "bit", "byte", "celsius", "centimeter", "day", "degree", "fahrenheit", "fluid-ounce", "foot", "gallon",
      "gigabit", "gigabyte", "gram", "hectare", "hour", "inch", "kilobit", "kilobyte", "kilogram", "kilometer",
      "liter", "megabit", "megabyte", "meter", "microsecond", "mile", "mile-scandinavian", "milliliter",
      "millimeter", "millisecond", "minute", "month", "nanosecond", "ounce", "percent", "petabyte", "pound",
      "second", "stone", "terabit", "terabyte", "week", "yard", "year"};
  return std::find(std::begin(kUnits), std::end(kUnits), unit) != std::end(kUnits);
}

// ECMA-402 §6.6.3 IsWellFormedUnitIdentifier: a unit, or "A-per-B".
bool is_well_formed_unit(std::string_view unit) {
  if (is_sanctioned_unit(unit)) return true;
  // The split is at the first "-per-", and 5 is the length of that text: "kilometer-per-hour"
  // splits at 9 into "kilometer" and "hour". Both halves must be plain units, so a chain such as
  // "meter-per-second-per-second" fails, its second half being "second-per-second".
  const size_t per = unit.find("-per-");
  return per != std::string_view::npos && is_sanctioned_unit(unit.substr(0, per)) &&
         is_sanctioned_unit(unit.substr(per + 5));
}

// This checks form alone: any three ASCII letters in either case pass, whether or not a currency
// of that code exists. The caller upper-cases the code afterwards.
bool is_currency_code(std::string_view code) {
  return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// Works on its own copy and changes ASCII letters only, so the result does not depend on the C
// locale.
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// The number of minor-unit digits ISO 4217 gives the currency (2 for one
// ICU does not know).
int currency_digits(const std::string& code) {
  const icu::UnicodeString text = icu_text(code);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t digits = ucurr_getDefaultFractionDigits(text.getBuffer(), &status);
  return U_SUCCESS(status) ? digits : 2;
}

// A numbering system's name: 3 to 8 letters or digits, in dash-joined
// groups (the Unicode "type" production).
bool is_type_sequence(std::string_view text) {
  // `run` counts the characters of the current group. The loop goes one step past the end so that
  // the end of the text closes the last group just as a dash does. Empty text and a leading,
  // trailing or doubled dash all close a group of length 0 and are refused: "latn" passes with a
  // run of 4, "latn-" fails.
  size_t run = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-') {
      if (run < 3 || run > 8) return false;
      run = 0;
      continue;
    }
    const char c = text[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    ++run;
  }
  return true;
}

// A negative count is taken as 0; converted straight to size_t it would ask for an enormous
// string.
std::string repeated(char c, int n) { return std::string(static_cast<size_t>(std::max(n, 0)), c); }

std::string_view rounding_mode_stem(std::string_view mode) {
  // ICU's "up" means away from zero and "down" towards zero, hence "expand" and "trunc" map to
  // them, while ceiling and floor go by the number line. At whole numbers halfExpand takes -2.5 to
  // -3 where halfCeil takes it to -2.
  static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
      {"ceil", "rounding-mode-ceiling"},      {"floor", "rounding-mode-floor"},
      {"expand", "rounding-mode-up"},         {"trunc", "rounding-mode-down"},
      {"halfCeil", "rounding-mode-half-ceiling"}, {"halfFloor", "rounding-mode-half-floor"},
      {"halfExpand", "rounding-mode-half-up"}, {"halfTrunc", "rounding-mode-half-down"},
      {"halfEven", "rounding-mode-half-even"}};
  for (const auto& [name, stem] : kModes)
    if (name == mode) return stem;
  return "rounding-mode-half-up";
}

// Builds the stem from a base and a suffix, then renames the three results ICU spells without
// "auto": "exceptZero" gives "sign-auto-except-zero" and so "sign-except-zero", but with
// accounting it stays "sign-accounting-except-zero". "never" returns first because it hides the
// sign in either case. A plain "sign-auto" is ICU's default, and the caller leaves it out of the
// skeleton.
std::string sign_stem(std::string_view display, bool accounting) {
  if (display == "never") return "sign-never";
  std::string stem = accounting ? "sign-accounting" : "sign-auto";
  if (display == "always") stem += "-always";
  if (display == "exceptZero") stem += "-except-zero";
  if (display == "negative") stem += "-negative";
  if (stem == "sign-auto-always") return "sign-always";
  if (stem == "sign-auto-except-zero") return "sign-except-zero";
  if (stem == "sign-auto-negative") return "sign-negative";
  return stem;
}

// The increment `n` at `digits` fraction digits as decimal text: 5 at 2 as "0.05".
std::string increment_text(int n, int digits) {
  // Zeros are put in front until there is at least one digit before the point. For 5 at 2, two
  // zeros give "005" and the point goes in at index 1, for "0.05"; 25 at 1 needs no padding and
  // gives "2.5"; at 0 digits the number is returned as it is.
  std::string text = std::to_string(n);
  if (digits <= 0) return text;
  if (static_cast<int>(text.size()) <= digits) text.insert(0, repeated('0', digits + 1 - static_cast<int>(text.size())));
  text.insert(text.size() - static_cast<size_t>(digits), ".");
  return text;
}

}  // namespace


// Works in two phases: the options are read in order first, then the digit settings are settled
// from them. `d` is filled in along the way, so after a returned error it may be half changed and
// must not be used.
IntlThrow read_digit_options(const Value& options, int fraction_min_default, int fraction_max_default, bool compact,
                             DigitOptions& d) {
  std::optional<int> mnid;
  if (IntlThrow t = number_option(options, "minimumIntegerDigits", 1, 21, mnid)) return t;
  d.min_integer = mnid.value_or(1);
  // These four are held as raw values because whether they are converted depends on
  // roundingPriority, which is read later. A pair that turns out not to be needed is never
  // range-checked: with minimumSignificantDigits 2 under "auto", a minimumFractionDigits of 500
  // raises no error.
  Value mnfd, mxfd, mnsd, mxsd;
  if (IntlThrow t = read_intl_option(options, "minimumFractionDigits", mnfd)) return t;
  if (IntlThrow t = read_intl_option(options, "maximumFractionDigits", mxfd)) return t;
  if (IntlThrow t = read_intl_option(options, "minimumSignificantDigits", mnsd)) return t;
  if (IntlThrow t = read_intl_option(options, "maximumSignificantDigits", mxsd)) return t;
  std::optional<int> increment;
  if (IntlThrow t = number_option(options, "roundingIncrement", 1, 5000, increment)) return t;
  d.rounding_increment = increment.value_or(1);
  // The range 1 to 5000 alone is not enough: 3 lies inside it but is not in this list, and is
  // refused here.
  static constexpr int kIncrements[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000};
  if (std::find(std::begin(kIncrements), std::end(kIncrements), d.rounding_increment) == std::end(kIncrements))
    return throw_error("RangeError: roundingIncrement value is out of range.");
  std::optional<std::string> mode, priority, trailing;
  if (IntlThrow t = string_option(options, "roundingMode",
                                  {"ceil", "floor", "expand", "trunc", "halfCeil", "halfFloor", "halfExpand",
                                   "halfTrunc", "halfEven"},
                                  mode))
    return t;
  if (IntlThrow t = string_option(options, "roundingPriority", {"auto", "morePrecision", "lessPrecision"}, priority))
    return t;
  if (IntlThrow t = string_option(options, "trailingZeroDisplay", {"auto", "stripIfInteger"}, trailing)) return t;
  d.rounding_mode = mode.value_or("halfExpand");
  d.trailing_zero_display = trailing.value_or("auto");
  const std::string asked_priority = priority.value_or("auto");
  const bool has_sd = !mnsd.is_undefined() || !mxsd.is_undefined();
  const bool has_fd = !mnfd.is_undefined() || !mxfd.is_undefined();
  // With a priority other than "auto" both kinds of digits are needed and stay true. Under "auto"
  // significant digits win over fraction digits, and compact notation with neither kind given
  // leaves both false, which selects its own rounding further down.
  bool need_sd = true, need_fd = true;
  if (asked_priority == "auto") {
    need_sd = has_sd;
    if (need_sd || (!has_fd && compact)) need_fd = false;
  }
  if (need_sd) {
    if (has_sd) {
      std::optional<int> lo, hi;
      if (IntlThrow t = default_number_option(mnsd, "minimumSignificantDigits", 1, 21, lo)) return t;
      d.min_significant = lo.value_or(1);
      // The minimum just settled is the lower bound for the maximum, so the minimum has to be
      // converted first. A minimum of 5 with a maximum of 3 is then out of range without a
      // separate comparison.
      if (IntlThrow t = default_number_option(mxsd, "maximumSignificantDigits", d.min_significant, 21, hi)) return t;
      d.max_significant = hi.value_or(21);
    } else {
      d.min_significant = 1, d.max_significant = 21;
    }
  }
  if (need_fd) {
    if (has_fd) {
      std::optional<int> lo, hi;
      if (IntlThrow t = default_number_option(mnfd, "minimumFractionDigits", 0, 100, lo)) return t;
      if (IntlThrow t = default_number_option(mxfd, "maximumFractionDigits", 0, 100, hi)) return t;
      // At least one of the two was given, so when `lo` is empty `hi` holds a value. The missing
      // side moves its default to fit the given one: a currency default of 2 with a maximum of 0
      // gives a minimum of min(2, 0) = 0, and a default maximum of 3 with a minimum of 5 gives 5.
      // Only two explicit values can contradict each other.
      if (!lo) {
        lo = std::min(fraction_min_default, *hi);
      } else if (!hi) {
        hi = std::max(fraction_max_default, *lo);
      } else if (*lo > *hi) {
        return throw_error("RangeError: maximumFractionDigits value is out of range.");
      }
      d.min_fraction = *lo, d.max_fraction = *hi;
    } else {
      d.min_fraction = fraction_min_default, d.max_fraction = fraction_max_default;
    }
  }
  // Compact notation's own rounding: whole numbers, or two significant digits where that shows
  // more, so 1.234 thousand becomes 1.2 and 123.4 thousand becomes 123. initialize_number_format
  // recognises this case by these very values, so a change here needs the same change there.
  if (!need_sd && !need_fd) {
    d.min_fraction = 0, d.max_fraction = 0, d.min_significant = 1, d.max_significant = 2;
    d.show_fraction = d.show_significant = true;
    d.rounding_priority = "morePrecision";
  } else if (asked_priority == "auto") {
    d.show_significant = has_sd;
    d.show_fraction = !has_sd;
  } else {
    d.show_fraction = d.show_significant = true;
    d.rounding_priority = asked_priority;
  }
  // precision_stem writes an increment at max_fraction digits alone, so the fraction length has to
  // be fixed and significant digits have no place. An increment of 5 with 2 and 2 fraction digits
  // passes and means steps of 0.05.
  if (d.rounding_increment != 1 && (d.show_significant || d.min_fraction != d.max_fraction))
    return throw_error("RangeError: roundingIncrement needs equal fraction digits and no significant digits.");
  return std::nullopt;
}

std::string precision_stem(const DigitOptions& d, bool compact_rounding) {
  // With no precision stem ICU applies its built-in compact rounding; any stem given here would
  // replace it.
  if (compact_rounding) return "";
  // The "/w" option makes ICU drop the fraction when it is all zeros: with two fraction digits 5
  // prints as "5", while 5.5 still prints as "5.50".
  const std::string strip = d.trailing_zero_display == "stripIfInteger" ? "/w" : "";
  if (d.rounding_increment != 1) return "precision-increment/" + increment_text(d.rounding_increment, d.max_fraction) + strip;
  // In ICU's notation "0" is a digit always shown and "#" one shown only when needed: a minimum of
  // 2 and a maximum of 4 give ".00##".
  const std::string fraction = d.max_fraction == 0 ? std::string("precision-integer")
                                                   : "." + repeated('0', d.min_fraction) +
                                                         repeated('#', d.max_fraction - d.min_fraction);
  // Here "@" is a required significant digit and "#" an optional one: 2 to 5 digits give "@@###".
  const std::string significant = repeated('@', d.min_significant) + repeated('#', d.max_significant - d.min_significant);
  // When both kinds count, one stem carries them, with a last letter for the conflict: "r" keeps
  // the result with more precision, "s" the one with less. Two fraction digits and 1 to 3
  // significant digits under morePrecision give ".00/@##r". With no fraction digits the fraction
  // half is a bare ".".
  if (d.show_fraction && d.show_significant) {
    const std::string fd = d.max_fraction == 0 ? "." : fraction;
    return fd + "/" + significant + (d.rounding_priority == "morePrecision" ? "r" : "s") + strip;
  }
  if (d.show_significant) return significant + strip;
  return fraction + strip;
}


// Reads and checks the options, then records the resolved settings in `out`, and last builds the
// cache key from the same values. Nothing is written to `out` before the last check has passed, so
// an error leaves it untouched. Script can see the order of the reads through getters, so a new
// option must be read at the place the standard gives it.
IntlThrow initialize_number_format(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  Value options;
  if (IntlThrow t = begin_initialization(locales, options_arg, requested, options)) return t;
  std::optional<std::string> numbering, style, currency, currency_display, currency_sign, unit, unit_display,
      notation, compact_display, sign_display;
  if (IntlThrow t = string_option(options, "numberingSystem", {}, numbering)) return t;
  if (numbering && !is_type_sequence(*numbering))
    return throw_error("RangeError: Invalid numberingSystem : " + *numbering);
  ResolvedLocale locale = resolve_locale(requested, {{"nu", numbering}});
  if (IntlThrow t = string_option(options, "style", {"decimal", "percent", "currency", "unit"}, style)) return t;
  if (IntlThrow t = string_option(options, "currency", {}, currency)) return t;
  // The form of the code is checked whatever the style is, so a malformed currency throws even for
  // "decimal". The same goes for the unit below.
  if (currency && !is_currency_code(*currency)) return throw_error("RangeError: Invalid currency code : " + *currency);
  if (IntlThrow t = string_option(options, "currencyDisplay", {"code", "symbol", "narrowSymbol", "name"}, currency_display))
    return t;
  if (IntlThrow t = string_option(options, "currencySign", {"standard", "accounting"}, currency_sign)) return t;
  if (IntlThrow t = string_option(options, "unit", {}, unit)) return t;
  if (unit && !is_well_formed_unit(*unit)) return throw_error("RangeError: Invalid unit argument for Intl.NumberFormat() '" + *unit + "'");
  if (IntlThrow t = string_option(options, "unitDisplay", {"short", "narrow", "long"}, unit_display)) return t;
  const std::string style_v = style.value_or("decimal");
  // A missing currency or unit is reported only after the options about both have been read, so a
  // bad unitDisplay is the error raised when both are wrong.
  if (style_v == "currency" && !currency) return throw_error("TypeError: Currency code is required with currency style.");
  if (style_v == "unit" && !unit) return throw_error("TypeError: Unit is required with unit style.");
  if (IntlThrow t = string_option(options, "notation", {"standard", "scientific", "engineering", "compact"}, notation))
    return t;
  const std::string notation_v = notation.value_or("standard");
  const bool compact = notation_v == "compact";
  // Upper-casing before the code reaches the record and the key lets "usd" and "USD" share one
  // formatter.
  const std::string currency_code = currency ? upper_ascii(*currency) : "";
  // Default fraction digits: 0 to 0 for percent, 0 to 3 otherwise. A currency takes its own count
  // for both ends, such as 2 for USD and 0 for JPY, but only in standard notation; in compact or
  // scientific notation it keeps 0 to 3.
  int fraction_min = 0, fraction_max = style_v == "percent" ? 0 : 3;
  if (style_v == "currency" && notation_v == "standard") {
    fraction_min = fraction_max = currency_digits(currency_code);
  }
  DigitOptions digits;
  if (IntlThrow t = read_digit_options(options, fraction_min, fraction_max, compact, digits)) return t;
  if (IntlThrow t = string_option(options, "compactDisplay", {"short", "long"}, compact_display)) return t;
  // useGrouping: a boolean or one of the strings (ECMA-402 §15.1.2 step 29).
  Value grouping_value;
  if (IntlThrow t = read_intl_option(options, "useGrouping", grouping_value)) return t;
  const std::string grouping_default = compact ? "min2" : "auto";
  std::string grouping = grouping_default;
  // Undefined keeps the default and the boolean true means "always". Every falsy value, such as
  // false, null, 0 or an empty string, turns grouping off; whatever is left is converted to text
  // and must name a mode.
  if (grouping_value.is_undefined()) {
  } else if (grouping_value.is_bool() && grouping_value.to_boolean()) {
    grouping = "always";
  } else if (!grouping_value.to_boolean()) {
    grouping = "false";
  } else {
    std::string text;
    if (IntlThrow t = text_of_arg(grouping_value, text)) return t;
    // The strings "true" and "false" both mean the default. "false" is a truthy string, so unlike
    // the boolean it does not turn grouping off.
    if (text == "true" || text == "false") text = grouping_default;
    if (text != "min2" && text != "auto" && text != "always")
      return throw_error("RangeError: Value " + text + " out of range for Intl.NumberFormat options property useGrouping");
    grouping = text;
  }
  if (IntlThrow t = string_option(options, "signDisplay", {"auto", "never", "always", "exceptZero", "negative"}, sign_display))
    return t;

  const std::string numbering_name = numbering_system_of(locale);
  out.add("locale", locale.tag);
  out.add("numberingSystem", numbering_name);
  out.add("style", style_v);
  // A currency given with another style was checked above but is not recorded, nor does it reach
  // the skeleton. The unit is treated the same way.
  if (style_v == "currency") {
    out.add("currency", currency_code);
    out.add("currencyDisplay", currency_display.value_or("symbol"));
    out.add("currencySign", currency_sign.value_or("standard"));
  }
  if (style_v == "unit") {
    out.add("unit", *unit);
    out.add("unitDisplay", unit_display.value_or("short"));
  }
  out.add("minimumIntegerDigits", Value::number(digits.min_integer));
  if (digits.show_significant) {
    out.add("minimumSignificantDigits", Value::number(digits.min_significant));
    out.add("maximumSignificantDigits", Value::number(digits.max_significant));
  }
  if (digits.show_fraction) {
    out.add("minimumFractionDigits", Value::number(digits.min_fraction));
    out.add("maximumFractionDigits", Value::number(digits.max_fraction));
  }
  // Grouping that is off is reported as the boolean false, the other modes as strings.
  out.add("useGrouping", grouping == "false" ? Value::boolean(false) : Value::from_str(grouping));
  out.add("notation", notation_v);
  if (compact) out.add("compactDisplay", compact_display.value_or("short"));
  out.add("signDisplay", sign_display.value_or("auto"));
  out.add("roundingMode", digits.rounding_mode);
  out.add("roundingIncrement", Value::number(digits.rounding_increment));
  out.add("trailingZeroDisplay", digits.trailing_zero_display);
  out.add("roundingPriority", digits.rounding_priority);

  // The ICU skeleton of the same settings.
  std::vector<std::string> stems;
  // ICU's percent stem only adds the sign; the scale does the multiplication, so that 0.25 prints
  // as 25%.
  if (style_v == "percent") stems.push_back("percent scale/100");
  if (style_v == "currency") {
    stems.push_back("currency/" + currency_code);
    // "symbol" adds no width stem, since it is what ICU does by default.
    const std::string display = currency_display.value_or("symbol");
    if (display == "narrowSymbol") stems.push_back("unit-width-narrow");
    if (display == "code") stems.push_back("unit-width-iso-code");
    if (display == "name") stems.push_back("unit-width-full-name");
  }
  if (style_v == "unit") {
    stems.push_back("unit/" + *unit);
    const std::string display = unit_display.value_or("short");
    stems.push_back(display == "narrow" ? "unit-width-narrow" : display == "long" ? "unit-width-full-name" : "unit-width-short");
  }
  if (notation_v == "scientific") stems.push_back("scientific");
  if (notation_v == "engineering") stems.push_back("engineering");
  // An absent compactDisplay compares unequal to "long" and so falls to short, the same default
  // the record got above.
  if (compact) stems.push_back(compact_display == "long" ? "compact-long" : "compact-short");
  // No flag marks compact notation's own rounding, so it is recognised by the values
  // read_digit_options sets for it.
  const bool compact_rounding = compact && digits.rounding_priority == "morePrecision" && digits.max_significant == 2 &&
                                digits.max_fraction == 0 && digits.show_fraction && digits.show_significant;
  if (std::string p = precision_stem(digits, compact_rounding); !p.empty()) stems.push_back(p);
  // Written even for the default mode, because ICU left to itself rounds half to even: 2.5 to a
  // whole number would give 2 and not 3.
  stems.emplace_back(rounding_mode_stem(digits.rounding_mode));
  // A minimum of 3 gives "integer-width/+000", which prints 7 as 007; the plus sign leaves the
  // upper end open, so longer numbers are not cut. One digit is ICU's default and needs no stem.
  if (digits.min_integer > 1) stems.push_back("integer-width/+" + repeated('0', digits.min_integer));
  // "auto" has no stem here because it is ICU's default grouping.
  if (grouping == "false") stems.push_back("group-off");
  if (grouping == "always") stems.push_back("group-on-aligned");
  if (grouping == "min2") stems.push_back("group-min2");
  const std::string sign = sign_stem(sign_display.value_or("auto"), currency_sign == "accounting" && style_v == "currency");
  if (sign != "sign-auto") stems.push_back(sign);
  UErrorCode status = U_ZERO_ERROR;
  // The key takes the locale with all keys in force, not `locale.tag`, which can lack a numbering
  // system that came from the options; two formatters differing only in that would otherwise share
  // a key. Percent style in en-US with no other options gives "NumberFormat|en-US|percent
  // scale/100 precision-integer rounding-mode-half-up".
  out.key = "NumberFormat|" + locale.icu.toLanguageTag<std::string>(status) + "|";
  for (size_t i = 0; i < stems.size(); ++i) out.key += (i ? " " : "") + stems[i];
  return std::nullopt;
}

const LocalizedNumberFormatter* number_formatter(const std::string& key) {
  // The formatter is built from the key's text and nothing else, so a setting that affects the
  // output has to be part of the key, or objects with different settings would get the same
  // formatter.
  return cached_icu_object<LocalizedNumberFormatter>(key, [&]() -> std::unique_ptr<LocalizedNumberFormatter> {
    // "NumberFormat|<locale>|<skeleton>"
    const std::vector<std::string> parts = key_fields(key, 2);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    icu::UnicodeString skeleton = icu_text(parts[1]);
    UParseError parse{};
    icu::number::UnlocalizedNumberFormatter unlocalized =
        icu::number::NumberFormatter::forSkeleton(skeleton, parse, status);
    // One check covers both steps: a failure from parsing the locale tag stays in `status`, so a
    // bad tag and a bad skeleton both end in null.
    if (U_FAILURE(status)) return nullptr;
    return std::make_unique<LocalizedNumberFormatter>(unlocalized.locale(locale));
  });
}

namespace {

// The formatted value of ToNumeric(x): a BigInt exactly, anything else as
// its Number.
IntlThrow format_numeric(const std::string& key, const Value& x, icu::number::FormattedNumber& out,
                         double* number = nullptr) {
  // The conversion may run script, so it comes before the cached formatter
  // is taken.
  double d = 0;
  const bool big = x.is_heap_kind(HeapKind::BigInt);
  if (!big)
    if (IntlThrow t = number_of_arg(x, d)) return t;
  // For a BigInt this hands back 0. That is enough for number_part_type, which only asks whether
  // the number is NaN or infinite.
  if (number) *number = d;
  const LocalizedNumberFormatter* formatter = number_formatter(key);
  if (!formatter) return throw_error("RangeError: Unsupported number format options");
  UErrorCode status = U_ZERO_ERROR;
  if (big) {
    // The BigInt goes to ICU as decimal text, since a double would lose digits beyond 2^53:
    // 9007199254740993 would come out ending in 2.
    const std::string digits = x.to_string();
    out = formatter->formatDecimal(icu::StringPiece(digits), status);
  } else {
    out = formatter->formatDouble(d, status);
  }
  if (U_FAILURE(status)) return throw_error("RangeError: The number could not be formatted");
  return std::nullopt;
}

Completion number_text(const std::string& key, const Value& x) {
  icu::number::FormattedNumber formatted;
  if (IntlThrow t = format_numeric(key, x, formatted)) return std::move(*t);
  UErrorCode status = U_ZERO_ERROR;
  return Completion::normal(Value::from_string(utf8_text(formatted.toString(status))));
}

// Names the part for an ICU field. `x` is needed because ICU marks the text of NaN and infinity as
// an integer field too, and `text` with `start` because one sign field serves for both plus and
// minus. The -1 that number_parts uses for uncovered text falls to "literal".
std::string_view number_part_type(int32_t field, const icu::UnicodeString& text, int32_t start, double x) {
  switch (field) {
    case UNUM_INTEGER_FIELD:
      if (std::isnan(x)) return "nan";
      if (std::isinf(x)) return "infinity";
      return "integer";
    case UNUM_FRACTION_FIELD: return "fraction";
    case UNUM_DECIMAL_SEPARATOR_FIELD: return "decimal";
    case UNUM_EXPONENT_SYMBOL_FIELD: return "exponentSeparator";
    case UNUM_EXPONENT_SIGN_FIELD: return "exponentMinusSign";
    case UNUM_EXPONENT_FIELD: return "exponentInteger";
    case UNUM_GROUPING_SEPARATOR_FIELD: return "group";
    case UNUM_CURRENCY_FIELD: return "currency";
    case UNUM_PERCENT_FIELD: return "percentSign";
    case UNUM_PERMILL_FIELD: return "permille";
    case UNUM_SIGN_FIELD: return text.charAt(start) == u'+' ? "plusSign" : "minusSign";
    case UNUM_MEASURE_UNIT_FIELD: return "unit";
    case UNUM_COMPACT_FIELD: return "compact";
    default: return "literal";
  }
}

}  // namespace

std::vector<NumberPart> number_parts(const icu::FormattedValue& formatted, double x) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatted.toString(status);
  // Each UTF-16 unit takes the type of the narrowest number field holding it.
  std::vector<int32_t> field(static_cast<size_t>(text.length()), -1);
  // ICU's fields overlap, as the integer field of "1,234.5" spans all of "1,234" with the
  // separator inside it. By width the comma (1) beats the integer (5), and the parts become "1",
  // ",", "234", ".", "5". Units no field covers keep -1.
  std::vector<int32_t> width(static_cast<size_t>(text.length()), INT32_MAX);
  icu::ConstrainedFieldPosition position;
  // Fields of other categories are passed over, so text that only they cover counts as literal.
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  while (formatted.nextPosition(position, status) && U_SUCCESS(status)) {
    const int32_t w = position.getLimit() - position.getStart();
    for (int32_t i = position.getStart(); i < position.getLimit() && i < text.length(); ++i)
      if (w < width[static_cast<size_t>(i)]) width[static_cast<size_t>(i)] = w, field[static_cast<size_t>(i)] = position.getField();
  }
  std::vector<NumberPart> parts;
  for (int32_t i = 0; i < text.length();) {
    int32_t j = i + 1;
    // A field's span is one part, and so is a run of literal text.
    while (j < text.length() && field[static_cast<size_t>(j)] == field[static_cast<size_t>(i)] &&
           (field[static_cast<size_t>(i)] == -1 || width[static_cast<size_t>(j)] == width[static_cast<size_t>(i)]))
      ++j;
    // The last member tells whether the part is literal text. Every unit lands in exactly one
    // part, so the parts joined in order give the whole text again, and empty text gives no parts.
    parts.push_back({number_part_type(field[static_cast<size_t>(i)], text, i, x), utf8_text(text.tempSubStringBetween(i, j)),
                     field[static_cast<size_t>(i)] == -1});
    i = j;
  }
  return parts;
}

IntlThrow intl_key_of(const Value& self, std::string_view kind, std::string_view method, std::string& key) {
  if (self.is_object()) {
    if (std::optional<Value> k = get_own(self, "__intl_key__"); k && k->is_str()) {
      std::string_view text = k->str();
      // The kind must be followed directly by "|", so a longer kind that merely begins with the
      // same letters does not match. The size test comes first because it keeps the index in
      // range. This is also what stops a method from running on another Intl object.
      if (text.size() > kind.size() && text.substr(0, kind.size()) == kind && text[kind.size()] == '|') {
        // A copy is needed: `text` only views the string held by `k`, which ends with this block.
        key = std::string(text);
        return std::nullopt;
      }
    }
  }
  return throw_error("TypeError: Method Intl." + std::string(kind) + ".prototype." + std::string(method) +
                     " called on incompatible receiver");
}

Completion intl_number_format(const Value& self, const Value* args, size_t argc) {
  std::string key;
  // The receiver is checked before the argument is converted, so a wrong receiver throws before
  // the argument's conversion can run script.
  if (IntlThrow t = intl_key_of(self, "NumberFormat", "format", key)) return std::move(*t);
  return number_text(key, arg_at(args, argc, 0));
}

Completion intl_number_format_to_parts(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "NumberFormat", "formatToParts", key)) return std::move(*t);
  const Value& x = arg_at(args, argc, 0);
  icu::number::FormattedNumber formatted;
  double number = 0;
  // The converted number comes back as well, since the formatted text alone does not let
  // number_parts tell NaN and infinity from digits.
  if (IntlThrow t = format_numeric(key, x, formatted, &number)) return std::move(*t);
  std::vector<Value> parts;
  for (const NumberPart& part : number_parts(formatted, number))
    parts.push_back(Value::object_from_plain_pairs(
        {{"type", Value::from_str(part.type)}, {"value", Value::from_string(part.text)}}));
  return Completion::normal(Value::new_array(std::move(parts)));
}

Completion number_to_locale_string(const Value& self, const Value* args, size_t argc) {
  // Accepts a number itself or an object whose "__primitive__" property holds one; anything else
  // throws before locales and options are looked at.
  if (!self.is_number() && !(self.is_object() && get_own(self, "__primitive__") && get_own(self, "__primitive__")->is_number()))
    return throw_error("TypeError: Number.prototype.toLocaleString requires that 'this' be a Number");
  const Value x = self.is_number() ? self : *get_own(self, "__primitive__");
  // Despite its name, the function called does not test for a BigInt: format_numeric picks the
  // path by the value's own kind, so a Number works there too.
  return bigint_to_locale_string(x, args, argc);
}

Completion bigint_to_locale_string(const Value& big, const Value* args, size_t argc) {
  std::string key;
  // Runs the same initialisation as the constructor but keeps only the key, so errors in locales
  // or options are raised before the value is formatted.
  if (IntlThrow t = key_for_locales("NumberFormat", arg_at(args, argc, 0), arg_at(args, argc, 1), initialize_number_format, key))
    return std::move(*t);
  return number_text(key, big);
}

}  // namespace js
