// Intl.DateTimeFormat (ECMA-402 §11) on ICU: the component options become a
// skeleton that ICU's pattern generator turns into the locale's pattern (or
// dateStyle/timeStyle pick the locale's own), the hour cycle is written into
// it, and format and formatToParts run the cached SimpleDateFormat of the
// locale, time zone and pattern. Date's toLocaleString, toLocaleDateString
// and toLocaleTimeString format through the same steps.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/fpositer.h>
#include <unicode/gregocal.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/date.h"
#include "js/intl.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// One date-time component option: its name, its values and the skeleton
// letters of each (ECMA-402 Table 7).
struct Component {
  // The property name read from the options, and also the name the component is reported under.
  std::string_view name;
  // Pairs of option value and skeleton letters. Empty for fractionalSecondDigits, which is read as
  // a number instead.
  std::vector<std::pair<std::string_view, std::string_view>> values;
};

// The row order is the order in which the options are read, the skeleton letters are joined and
// the components are reported. Apart from fractionalSecondDigits a row must have 2, 3, 5 or 6
// values, because initialize_date_time_format switches on that size and its default case indexes
// six entries. The hour letter "j" is ICU's placeholder for the locale's preferred hour and is
// replaced once the hour cycle is known.
const std::vector<Component>& components() {
  static const std::vector<Component> table = {
      {"weekday", {{"narrow", "EEEEE"}, {"short", "EEE"}, {"long", "EEEE"}}},
      {"era", {{"narrow", "GGGGG"}, {"short", "G"}, {"long", "GGGG"}}},
      {"year", {{"2-digit", "yy"}, {"numeric", "y"}}},
      {"month", {{"2-digit", "MM"}, {"numeric", "M"}, {"narrow", "MMMMM"}, {"short", "MMM"}, {"long", "MMMM"}}},
      {"day", {{"2-digit", "dd"}, {"numeric", "d"}}},
      {"dayPeriod", {{"narrow", "BBBBB"}, {"short", "B"}, {"long", "BBBB"}}},
      {"hour", {{"2-digit", "jj"}, {"numeric", "j"}}},
      {"minute", {{"2-digit", "mm"}, {"numeric", "m"}}},
      {"second", {{"2-digit", "ss"}, {"numeric", "s"}}},
      {"fractionalSecondDigits", {}},
      {"timeZoneName",
       {{"short", "z"}, {"long", "zzzz"}, {"shortOffset", "O"}, {"longOffset", "OOOO"}, {"shortGeneric", "v"},
        {"longGeneric", "vvvv"}}},
  };
  return table;
}

// The pattern letter of an hour cycle.
char16_t hour_letter(std::string_view hc) {
  // K counts 0 to 11, h 1 to 12, k 1 to 24 and H 0 to 23. A name not tested here, "h23" among
  // them, gets H.
  if (hc == "h11") return u'K';
  if (hc == "h12") return u'h';
  if (hc == "h24") return u'k';
  return u'H';
}

// Each hour letter of `pattern` outside quotes as `letter`; with a 24-hour
// letter the day period ("a", "b", "B") and the blank before it go.
icu::UnicodeString with_hour_cycle(const icu::UnicodeString& pattern, char16_t letter) {
  // With the letter H, "h:mm a" becomes "H:mm": the h is exchanged, ":mm" and the blank are
  // copied, then the a takes that blank away and is itself dropped.
  const bool twelve = letter == u'h' || letter == u'K';
  icu::UnicodeString out;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    // A doubled quote flips the flag twice and so leaves it as it was. The quote itself is copied
    // by the last branch.
    if (c == u'\'') quoted = !quoted;
    if (!quoted && (c == u'h' || c == u'H' || c == u'k' || c == u'K')) {
      // Letters are exchanged one for one, so the width survives: "hh" becomes "HH".
      out.append(letter);
    } else if (!quoted && !twelve && (c == u'a' || c == u'b' || c == u'B')) {
      // The blank was already copied, so it is cut from the end of the output: an ordinary, a
      // narrow no-break or a no-break space.
      while (out.length() > 0 && (out.endsWith(u" ") || out.endsWith(u"\u202f") || out.endsWith(u"\u00a0")))
        out.truncate(out.length() - 1);
    } else {
      out.append(c);
    }
  }
  return out;
}

// The hour cycle the pattern's hour letter stands for, or none.
std::optional<std::string_view> hour_cycle_of(const icu::UnicodeString& pattern) {
  // The first hour letter outside quotes decides, so in "d 'h' HH" the quoted h is passed over and
  // the answer is "h23". The views returned point at literals and stay valid.
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    if (c == u'K') return "h11";
    if (c == u'h') return "h12";
    if (c == u'H') return "h23";
    if (c == u'k') return "h24";
  }
  return std::nullopt;
}

// The component values a pattern shows (ECMA-402 resolvedOptions reports
// what the chosen pattern holds, not what was asked).
std::map<std::string, std::string> components_of(const icu::UnicodeString& pattern) {
  // Reads runs of equal letters. "MMM d, y" gives month "short", day "numeric" and year "numeric";
  // the blanks and the comma match no case.
  std::map<std::string, std::string> out;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length();) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') {
      quoted = !quoted;
      ++i;
      continue;
    }
    // A run of one letter is one field and its length selects the style. The index moves past the
    // run before anything else, so each path below makes progress.
    int32_t n = 1;
    while (i + n < pattern.length() && pattern.charAt(i + n) == c) ++n;
    i += n;
    // A quote differs from the letter being counted, so a run cannot cross into or out of quoted
    // text.
    if (quoted) continue;
    // For months, whose one or two letters mean digits and whose longer runs mean words. Five
    // letters or more give the name passed in.
    auto text_or_number = [n](std::string_view narrow) -> std::string {
      if (n == 1) return "numeric";
      if (n == 2) return "2-digit";
      if (n == 3) return "short";
      if (n == 4) return "long";
      return std::string(narrow);
    };
    switch (c) {
      // One to three letters all mean the short weekday name.
      case u'E': case u'c': case u'e': out["weekday"] = n >= 5 ? "narrow" : n == 4 ? "long" : "short"; break;
      case u'G': out["era"] = n >= 5 ? "narrow" : n == 4 ? "long" : "short"; break;
      case u'y': case u'u': case u'U': case u'r': out["year"] = n == 2 ? "2-digit" : "numeric"; break;
      case u'M': case u'L': out["month"] = text_or_number("narrow"); break;
      case u'd': out["day"] = n == 2 ? "2-digit" : "numeric"; break;
      // The plain AM/PM letter "a" is left to the default case, so a pattern such as "h:mm a"
      // reports no dayPeriod.
      case u'B': case u'b': out["dayPeriod"] = n >= 5 ? "narrow" : n == 4 ? "long" : "short"; break;
      case u'h': case u'H': case u'k': case u'K': out["hour"] = n == 2 ? "2-digit" : "numeric"; break;
      case u'm': out["minute"] = n == 2 ? "2-digit" : "numeric"; break;
      case u's': out["second"] = n == 2 ? "2-digit" : "numeric"; break;
      // Capped at 3, the largest value the option accepts.
      case u'S': out["fractionalSecondDigits"] = std::to_string(std::min(n, 3)); break;
      case u'z': out["timeZoneName"] = n >= 4 ? "long" : "short"; break;
      case u'O': out["timeZoneName"] = n >= 4 ? "longOffset" : "shortOffset"; break;
      case u'v': out["timeZoneName"] = n >= 4 ? "longGeneric" : "shortGeneric"; break;
      default: break;
    }
  }
  return out;
}

// IANA time zone names as ICU knows them, found without regard to case.
std::optional<std::string> canonical_time_zone(std::string_view asked) {
  // Built on the first call and kept. The keys are in lower case and the values keep ICU's
  // spelling, so "europe/paris" finds "Europe/Paris".
  static const std::map<std::string, std::string> zones = [] {
    std::map<std::string, std::string> out;
    std::unique_ptr<icu::StringEnumeration> all(icu::TimeZone::createEnumeration());
    UErrorCode status = U_ZERO_ERROR;
    // A null id marks the end of the enumeration. If ICU gives no enumeration the table stays
    // empty and each name asked for is refused.
    while (all) {
      const icu::UnicodeString* id = all->snext(status);
      if (!id || U_FAILURE(status)) break;
      std::string name = utf8_text(*id);
      std::string lower = name;
      // The cast to unsigned char is needed because tolower is undefined for negative char values.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      out.emplace(std::move(lower), std::move(name));
    }
    return out;
  }();
  std::string lower(asked);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto found = zones.find(lower);
  if (found == zones.end()) return std::nullopt;
  // The names of this list are reported as "UTC": "Etc/GMT" is first found in the table, then
  // folded here. Other names are returned in ICU's spelling, with no alias followed.
  static constexpr std::string_view kUtc[] = {"etc/utc", "etc/gmt", "gmt", "utc", "etc/uct", "uct",
                                              "etc/universal", "universal", "etc/zulu", "zulu",
                                              "etc/greenwich", "greenwich", "gmt0", "etc/gmt0",
                                              "etc/gmt+0", "etc/gmt-0", "gmt+0", "gmt-0"};
  if (std::find(std::begin(kUtc), std::end(kUtc), lower) != std::end(kUtc)) return "UTC";
  return found->second;
}

// Turns ICU's calendar type into the name used in locale tags, such as "gregory" for "gregorian".
// Falls back to "gregory" when ICU makes no calendar.
std::string calendar_name(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(locale, status));
  if (U_FAILURE(status) || !cal) return "gregory";
  std::string type = cal->getType();
  if (type == "gregorian") return "gregory";
  if (type == "ethiopic-amete-alem") return "ethioaa";
  return type;
}

// The "patterns|" prefix keeps these entries apart from the formatters in the cache. The cache
// owns the generator, so callers must not delete it.
icu::DateTimePatternGenerator* pattern_generator(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = locale.toLanguageTag<std::string>(status);
  return cached_icu_object<icu::DateTimePatternGenerator>("patterns|" + tag, [&] {
    UErrorCode make_status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> g(icu::DateTimePatternGenerator::createInstance(locale, make_status));
    return U_SUCCESS(make_status) ? std::move(g) : nullptr;
  });
}

// Text that names no style, the empty string included, gives kNone, which makes ICU leave out that
// half. The caller relies on this when just one of dateStyle and timeStyle is set.
icu::DateFormat::EStyle style_of(std::string_view s) {
  if (s == "full") return icu::DateFormat::kFull;
  if (s == "long") return icu::DateFormat::kLong;
  if (s == "medium") return icu::DateFormat::kMedium;
  if (s == "short") return icu::DateFormat::kShort;
  return icu::DateFormat::kNone;
}

// Builds the formatter from the key alone, as initialize_date_time_format wrote it. The object is
// shared by the calls that use the same key, so a caller must not change its settings.
icu::SimpleDateFormat* date_formatter(const std::string& key) {
  return cached_icu_object<icu::SimpleDateFormat>(key, [&]() -> std::unique_ptr<icu::SimpleDateFormat> {
    // "DateTimeFormat|<locale>|<zone>|<pattern>"
    const std::vector<std::string> parts = key_fields(key, 3);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    auto format = std::make_unique<icu::SimpleDateFormat>(icu_text(parts[2]), locale, status);
    if (U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone. ICU answers an unknown id with a GMT-like zone
    // instead of an error, so the name has to be checked earlier, in canonical_time_zone.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu_text(parts[1] == "UTC" ? "Etc/UTC" : parts[1])));
    // Dates before 1582 in the proleptic Gregorian calendar, as Date counts them.
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(format->getCalendar()))) {
      // The change is made on the formatter's own calendar, hence the const_cast above. A calendar
      // not derived from GregorianCalendar fails the dynamic_cast and is left as it is.
      UErrorCode change = U_ZERO_ERROR;
      // -8.64e15 milliseconds is the earliest time value a Date can hold, so no valid date falls
      // before the switch from the Julian calendar.
      gregorian->setGregorianChange(-8.64e15, change);
    }
    return format;
  });
}

// Several ICU fields share one part type: the four hour fields, for example, all become "hour". A
// field not listed is reported as literal text.
std::string_view date_part_type(int32_t field) {
  switch (field) {
    case UDAT_ERA_FIELD: return "era";
    case UDAT_YEAR_FIELD: case UDAT_EXTENDED_YEAR_FIELD: case UDAT_YEAR_WOY_FIELD: return "year";
    case UDAT_YEAR_NAME_FIELD: return "yearName";
    case UDAT_RELATED_YEAR_FIELD: return "relatedYear";
    case UDAT_MONTH_FIELD: case UDAT_STANDALONE_MONTH_FIELD: return "month";
    case UDAT_DATE_FIELD: return "day";
    case UDAT_HOUR_OF_DAY1_FIELD: case UDAT_HOUR_OF_DAY0_FIELD: case UDAT_HOUR1_FIELD: case UDAT_HOUR0_FIELD:
      return "hour";
    case UDAT_MINUTE_FIELD: return "minute";
    case UDAT_SECOND_FIELD: return "second";
    case UDAT_FRACTIONAL_SECOND_FIELD: return "fractionalSecond";
    case UDAT_DAY_OF_WEEK_FIELD: case UDAT_DOW_LOCAL_FIELD: case UDAT_STANDALONE_DAY_FIELD: return "weekday";
    case UDAT_AM_PM_FIELD: case UDAT_AM_PM_MIDNIGHT_NOON_FIELD: case UDAT_FLEXIBLE_DAY_PERIOD_FIELD:
      return "dayPeriod";
    case UDAT_TIMEZONE_FIELD: case UDAT_TIMEZONE_RFC_FIELD: case UDAT_TIMEZONE_GENERIC_FIELD:
    case UDAT_TIMEZONE_SPECIAL_FIELD: case UDAT_TIMEZONE_LOCALIZED_GMT_OFFSET_FIELD: case UDAT_TIMEZONE_ISO_FIELD:
    case UDAT_TIMEZONE_ISO_LOCAL_FIELD:
      return "timeZoneName";
    default: return "literal";
  }
}

// The time value a format call takes: now for undefined, else ToNumber
// (a Date gives its time value), TimeClip'd; NaN is a RangeError.
IntlThrow time_value_of(const Value& date, double& out) {
  if (date.is_undefined()) {
    out = date_now_native(Value(), nullptr, 0).value.to_number();
  } else if (std::optional<Value> slot = date.is_object() ? get_own(date, "__time__") : std::nullopt;
             slot && slot->is_number()) {
    // An own numeric "__time__" is used directly, so the object's valueOf is not run.
    out = slot->as_number();
  } else if (IntlThrow t = number_of_arg(date, out)) {
    return t;
  }
  // Clipping turns values beyond 8.64e15 in either direction, and the infinities, into NaN, so the
  // one test below catches them along with failed number conversions.
  out = time_clip(out);
  if (std::isnan(out)) return throw_error("RangeError: Invalid time value");
  return std::nullopt;
}

// Shared by format and formatToParts. `fields` may be null when the caller wants no positions. ICU
// appends to `text`, so it should come in empty.
IntlThrow formatted_date(const std::string& key, double t, icu::UnicodeString& text, icu::FieldPositionIterator* fields) {
  icu::SimpleDateFormat* format = date_formatter(key);
  if (!format) return throw_error("RangeError: Unsupported date format options");
  UErrorCode status = U_ZERO_ERROR;
  format->format(t, text, fields, status);
  if (U_FAILURE(status)) return throw_error("RangeError: The date could not be formatted");
  return std::nullopt;
}

// The interval formatter of a DateTimeFormat key: the skeleton of its
// pattern, in the same locale and time zone.
icu::DateIntervalFormat* interval_formatter(const std::string& key) {
  // The prefix is needed because the plain key already names a SimpleDateFormat, an object of
  // another type. The fields are still split from the key without the prefix, so their positions
  // match date_formatter's.
  return cached_icu_object<icu::DateIntervalFormat>("interval|" + key, [&]() -> std::unique_ptr<icu::DateIntervalFormat> {
    const std::vector<std::string> parts = key_fields(key, 3);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    // Interval patterns are looked up by skeleton, so the finished pattern is turned back into
    // one: "MMM d, y" gives "yMMMd".
    const icu::UnicodeString skeleton = icu::DateTimePatternGenerator::staticGetSkeleton(icu_text(parts[2]), status);
    std::unique_ptr<icu::DateIntervalFormat> format(icu::DateIntervalFormat::createInstance(skeleton, locale, status));
    if (U_FAILURE(status) || !format) return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu_text(parts[1] == "UTC" ? "Etc/UTC" : parts[1])));
    return format;
  });
}

// Browsers write the blank before a day period as an ordinary space where
// CLDR has a narrow no-break one (formatToParts keeps it), and so do we.
Value text_with_plain_spaces(icu::UnicodeString text) {
  text.findAndReplace(u"\u202f", u" ");
  return Value::from_string(utf8_text(text));
}

// format's text.
Completion date_text(const std::string& key, double t) {
  icu::UnicodeString text;
  if (IntlThrow e = formatted_date(key, t, text, nullptr)) return std::move(*e);
  return Completion::normal(text_with_plain_spaces(std::move(text)));
}

}  // namespace

// Options are read first, in an order script can observe, then a pattern is chosen, and last the
// record is filled from that pattern. A throw on the way leaves the record without entries.
// `defaults` says which components count as asked for and which are added when none of those is
// present.
IntlThrow initialize_date_time_format(const Value& locales, const Value& options_arg, DateTimeDefaults defaults,
                                      IntlRecord& out) {
  std::vector<std::string> requested;
  Value options;
  if (IntlThrow t = begin_initialization(locales, options_arg, requested, options)) return t;
  std::optional<std::string> calendar, numbering, hour_cycle, time_zone, format_matcher, date_style, time_style;
  std::optional<bool> hour12;
  if (IntlThrow t = string_option(options, "calendar", {}, calendar)) return t;
  // A malformed name throws here, before the locale is resolved with it.
  if (calendar && !valid_locale_key_value("ca", *calendar)) return throw_error("RangeError: Invalid calendar : " + *calendar);
  if (IntlThrow t = string_option(options, "numberingSystem", {}, numbering)) return t;
  if (numbering && !valid_locale_key_value("nu", *numbering))
    return throw_error("RangeError: Invalid numberingSystem : " + *numbering);
  if (IntlThrow t = bool_option(options, "hour12", hour12)) return t;
  if (IntlThrow t = string_option(options, "hourCycle", {"h11", "h12", "h23", "h24"}, hour_cycle)) return t;
  // hour12 wins over hourCycle and the locale's hc key.
  ResolvedLocale locale =
      resolve_locale(requested, {{"ca", calendar}, {"hc", hour12 ? std::optional<std::string>() : hour_cycle}, {"nu", numbering}});
  if (IntlThrow t = string_option(options, "timeZone", {}, time_zone)) return t;
  // Without a timeZone option the zone is UTC; the host's own zone is not consulted.
  std::string zone = "UTC";
  if (time_zone) {
    std::optional<std::string> canonical = canonical_time_zone(*time_zone);
    if (!canonical) return throw_error("RangeError: Invalid time zone specified: " + *time_zone);
    zone = *canonical;
  }
  // The component options, in table order.
  std::map<std::string, std::string> asked;
  // Collects the letters in table order: year "numeric" and month "short" give "y" and then "MMM",
  // so "yMMM".
  std::string skeleton;
  for (const Component& component : components()) {
    if (component.name == "fractionalSecondDigits") {
      std::optional<int> digits;
      if (IntlThrow t = number_option(options, "fractionalSecondDigits", 1, 3, digits)) return t;
      if (digits) {
        asked["fractionalSecondDigits"] = std::to_string(*digits);
        // One S for each digit, so 2 adds "SS".
        skeleton += std::string(static_cast<size_t>(*digits), 'S');
      }
      continue;
    }
    std::optional<std::string> value;
    std::vector<std::string_view> names;
    // The allowed values as a list for the reader.
    IntlThrow thrown;
    // The allowed values are passed as a braced list, whose length is fixed where it is written,
    // so each row size of the table needs its own case.
    switch (component.values.size()) {
      case 2: thrown = string_option(options, component.name, {component.values[0].first, component.values[1].first}, value); break;
      case 3:
        thrown = string_option(options, component.name,
                               {component.values[0].first, component.values[1].first, component.values[2].first}, value);
        break;
      case 5:
        thrown = string_option(options, component.name,
                               {component.values[0].first, component.values[1].first, component.values[2].first,
                                component.values[3].first, component.values[4].first},
                               value);
        break;
      default:
        thrown = string_option(options, component.name,
                               {component.values[0].first, component.values[1].first, component.values[2].first,
                                component.values[3].first, component.values[4].first, component.values[5].first},
                               value);
        break;
    }
    if (thrown) return thrown;
    if (!value) continue;
    asked[std::string(component.name)] = *value;
    // Adds the letters that belong to the value chosen, such as "MMMM" for month "long".
    for (const auto& [name, letters] : component.values)
      if (name == *value) skeleton += letters;
  }
  if (IntlThrow t = string_option(options, "formatMatcher", {"basic", "best fit"}, format_matcher)) return t;
  if (IntlThrow t = string_option(options, "dateStyle", {"full", "long", "medium", "short"}, date_style)) return t;
  if (IntlThrow t = string_option(options, "timeStyle", {"full", "long", "medium", "short"}, time_style)) return t;
  // A style already fixes the whole pattern, so it cannot be mixed with components. The map is
  // sorted by name, so with both hour and day asked for the message names day.
  if ((date_style || time_style) && !asked.empty())
    return throw_error("TypeError: Can't set option " + asked.begin()->first + " when " +
                       (date_style ? "dateStyle" : "timeStyle") + " is used");
  if (!date_style && !time_style) {
    // ECMA-402 §11.1.2 steps 36-37: the defaults when no component is asked.
    bool need_defaults = true;
    // Era and timeZoneName are in neither list, so asking for one of them alone still brings in
    // the defaults: era "short" with the date defaults gives "GyMd".
    static constexpr std::string_view kDateFields[] = {"weekday", "year", "month", "day"};
    static constexpr std::string_view kTimeFields[] = {"dayPeriod", "hour", "minute", "second", "fractionalSecondDigits"};
    // With Time required the date fields are not looked at. A weekday of "long" then still gets
    // the time defaults, and the skeleton is "EEEEjms".
    if (defaults.required != DateTimeDefaults::Time)
      for (std::string_view f : kDateFields) need_defaults = need_defaults && !asked.count(std::string(f));
    if (defaults.required != DateTimeDefaults::Date)
      for (std::string_view f : kTimeFields) need_defaults = need_defaults && !asked.count(std::string(f));
    // These two tests let All through both, giving "yMdjms", while Date or Time passes one of
    // them.
    if (need_defaults && defaults.defaults != DateTimeDefaults::Time) skeleton += "yMd";
    if (need_defaults && defaults.defaults != DateTimeDefaults::Date) skeleton += "jms";
  }

  // The hour cycle in force: hour12, else hourCycle or the locale's hc key,
  // else the locale's own.
  UErrorCode status = U_ZERO_ERROR;
  icu::DateTimePatternGenerator* generator = pattern_generator(locale.icu);
  if (!generator) return throw_error("RangeError: No date patterns for the locale");
  // Asks for the locale's pattern for a lone hour and reads the cycle off its letter: "h a" means
  // h12 and "HH" means h23.
  const std::string locale_hc(hour_cycle_of(generator->getBestPattern(u"j", status)).value_or("h23"));
  std::optional<std::string> hc;
  // True gives h11 where the locale's own cycle is h11 or h23, and h12 otherwise. False gives h23
  // in each locale.
  if (hour12) {
    const bool default_is_11_or_23 = locale_hc == "h11" || locale_hc == "h23";
    hc = *hour12 ? (default_is_11_or_23 ? "h11" : "h12") : "h23";
  } else if (!locale.value_of("hc").empty()) {
    // The hourCycle option was handed to resolve_locale above, so it arrives here as the resolved
    // hc key. If hc stays empty, the locale's own hour letter is kept.
    hc = locale.value_of("hc");
  }
  icu::UnicodeString pattern;
  if (date_style || time_style) {
    // This formatter is made just to read the locale's pattern and is then dropped. The one that
    // formats is built later from the key. A style left out is passed as the empty string, which
    // style_of maps to kNone.
    std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
        style_of(date_style.value_or("")), style_of(time_style.value_or("")), locale.icu));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get());
    if (!simple) return throw_error("RangeError: No date patterns for the locale");
    simple->toPattern(pattern);
  } else {
    icu::UnicodeString sk = icu_text(skeleton);
    // Replaces each j, so the width is kept: "jjmm" with h23 becomes "HHmm". Naming the cycle here
    // lets the generator pick a pattern made for it.
    if (hc) sk.findAndReplace(u"j", icu::UnicodeString(hour_letter(*hc)));
    // A day period in words goes with the 12-hour clock.
    else if (asked.count("dayPeriod")) sk.findAndReplace(u"j", u"h");
    // The match option makes the hour width follow the skeleton, so a "2-digit" hour is not
    // narrowed to the locale's usual width.
    pattern = generator->getBestPattern(sk, UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
    if (U_FAILURE(status)) return throw_error("RangeError: No date pattern for the options");
  }
  // Needed for the style patterns, which were made without knowing hc. Where the letter already
  // fits, the pattern's hours stay the same.
  if (hc) pattern = with_hour_cycle(pattern, hour_letter(*hc));

  const std::string numbering_name = numbering_system_of(locale);
  out.add("locale", locale.tag);
  out.add("calendar", calendar_name(locale.icu));
  out.add("numberingSystem", numbering_name);
  out.add("timeZone", zone);
  // A pattern without an hour letter, such as "M/d/y", reports neither hourCycle nor hour12.
  if (std::optional<std::string_view> shown_hc = hour_cycle_of(pattern)) {
    out.add("hourCycle", *shown_hc);
    out.add("hour12", Value::boolean(*shown_hc == "h11" || *shown_hc == "h12"));
  }
  if (date_style || time_style) {
    if (date_style) out.add("dateStyle", *date_style);
    if (time_style) out.add("timeStyle", *time_style);
  } else {
    // Reported from the pattern, so a locale that writes a component in another width than asked
    // for shows the width it uses.
    const std::map<std::string, std::string> shown = components_of(pattern);
    for (const Component& component : components()) {
      auto found = shown.find(std::string(component.name));
      if (found == shown.end()) continue;
      // components_of writes "1", "2" or "3" for this entry, so the conversion to a number cannot
      // fail.
      if (component.name == "fractionalSecondDigits") out.add("fractionalSecondDigits", Value::number(std::stoi(found->second)));
      else out.add(std::string(component.name), found->second);
    }
  }
  // The field order must match what date_formatter and interval_formatter split, for example
  // "DateTimeFormat|en-US|UTC|M/d/y". Options that end in the same locale, zone and pattern share
  // one formatter.
  out.key = "DateTimeFormat|" + locale.icu.toLanguageTag<std::string>(status) + "|" + zone + "|" + utf8_text(pattern);
  return std::nullopt;
}

// The form without explicit defaults, which passes a default-constructed DateTimeDefaults.
IntlThrow initialize_date_time_format(const Value& locales, const Value& options, IntlRecord& out) {
  return initialize_date_time_format(locales, options, DateTimeDefaults{}, out);
}

// The receiver is checked before the date is converted, so a wrong receiver is reported even when
// the date is bad too.
Completion intl_datetime_format(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "DateTimeFormat", "format", key)) return std::move(*t);
  double time = 0;
  if (IntlThrow t = time_value_of(arg_at(args, argc, 0), time)) return std::move(*t);
  return date_text(key, time);
}

// Formats once while ICU records where each field lies, then cuts the text at those positions.
// Text between fields becomes literal parts.
Completion intl_datetime_format_to_parts(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "DateTimeFormat", "formatToParts", key)) return std::move(*t);
  double time = 0;
  if (IntlThrow t = time_value_of(arg_at(args, argc, 0), time)) return std::move(*t);
  icu::UnicodeString text;
  icu::FieldPositionIterator fields;
  if (IntlThrow t = formatted_date(key, time, text, &fields)) return std::move(*t);
  std::vector<Value> parts;
  auto push = [&](std::string_view type, int32_t a, int32_t b) {
    // Skips empty ranges, so two fields that touch have no empty literal between them. The offsets
    // count UTF-16 units of the text.
    if (b <= a) return;
    parts.push_back(Value::object_from_plain_pairs(
        {{"type", Value::from_str(type)}, {"value", Value::from_string(utf8_text(text.tempSubStringBetween(a, b)))}}));
  };
  icu::FieldPosition position;
  int32_t at = 0;
  // For "3/7/2024" the fields are 0 to 1, 2 to 3 and 4 to 8, which gives month "3", literal "/",
  // day "7", literal "/" and year "2024".
  while (fields.next(position)) {
    push("literal", at, position.getBeginIndex());
    push(date_part_type(position.getField()), position.getBeginIndex(), position.getEndIndex());
    // The maximum keeps the position from moving back if a field ends before one already passed.
    at = std::max(at, position.getEndIndex());
  }
  // Whatever follows the last field, or the whole text if there were no fields.
  push("literal", at, text.length());
  return Completion::normal(Value::new_array(std::move(parts)));
}

// ECMA-402 §11.3.5 formatRange: both dates ToNumber'd and TimeClip'd.
Completion intl_datetime_format_range(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "DateTimeFormat", "formatRange", key)) return std::move(*t);
  // Tested before either date is converted, because time_value_of would take undefined to mean the
  // current time.
  if (arg_at(args, argc, 0).is_undefined() || arg_at(args, argc, 1).is_undefined())
    return throw_error("TypeError: startDate and endDate are required");
  double from = 0, to = 0;
  if (IntlThrow t = time_value_of(arg_at(args, argc, 0), from)) return std::move(*t);
  if (IntlThrow t = time_value_of(arg_at(args, argc, 1), to)) return std::move(*t);
  icu::DateIntervalFormat* format = interval_formatter(key);
  if (!format) return throw_error("RangeError: Unsupported date format options");
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateInterval interval(from, to);
  // Both calls share the status, so the check below covers the formatting and the conversion to
  // text.
  icu::UnicodeString text = format->formatToValue(interval, status).toString(status);
  if (U_FAILURE(status)) return throw_error("RangeError: The dates could not be formatted");
  return Completion::normal(text_with_plain_spaces(std::move(text)));
}

// An invalid date gives a fixed text before the locales and options are looked at, so bad options
// do not throw in that case.
Completion date_to_locale_text(double t, const Value* args, size_t argc, DateTimeDefaults defaults) {
  if (std::isnan(t)) return Completion::normal(Value::from_str("Invalid Date"));
  // Each entry fixes one pair of defaults. The lambdas capture nothing, so they can stand in a
  // constexpr table of callbacks.
  static constexpr Initialize kInitialize[] = {
      [](const Value& l, const Value& o, IntlRecord& r) { return initialize_date_time_format(l, o, {DateTimeDefaults::Any, DateTimeDefaults::All}, r); },
      [](const Value& l, const Value& o, IntlRecord& r) { return initialize_date_time_format(l, o, {DateTimeDefaults::Date, DateTimeDefaults::Date}, r); },
      [](const Value& l, const Value& o, IntlRecord& r) { return initialize_date_time_format(l, o, {DateTimeDefaults::Time, DateTimeDefaults::Time}, r); },
  };
  // Same order as kInitialize, as one index serves both. The kinds need separate names because the
  // same locales and options lead to different patterns under different defaults.
  static constexpr std::string_view kKinds[] = {"DateTimeFormat-all", "DateTimeFormat-date", "DateTimeFormat-time"};
  // Only `required` picks the entry; `defaults.defaults` is not consulted, so a caller's pair has
  // to be one of the three in the table.
  const size_t which = defaults.required == DateTimeDefaults::Date ? 1 : defaults.required == DateTimeDefaults::Time ? 2 : 0;
  std::string key;
  if (IntlThrow e = key_for_locales(kKinds[which], arg_at(args, argc, 0), arg_at(args, argc, 1), kInitialize[which], key))
    return std::move(*e);
  return date_text(key, t);
}

}  // namespace js
