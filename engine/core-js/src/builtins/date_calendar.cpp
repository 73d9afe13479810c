// Time values and the proleptic Gregorian calendar (ECMA-262 §21.4.1), the
// date texts and the parser of date strings. The engine has one time zone,
// UTC: local time is UTC, so every local form equals its UTC twin.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "base/utf8.h"
#include "js/date.h"

namespace js {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr char kWeekdayNames[] = "SunMonTueWedThuFriSat";
constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Rounds toward negative infinity where C++ division rounds toward zero: floor_div(-1, 400) is -1,
// not 0. Days before 1970 and years before 0 depend on this.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a civil date (month 1..12), by the 400-year era method.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the year's end, where it shifts no later month.
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = m > 2 ? m - 3 : m + 9;
  // With March as month 0, (153 * mp + 2) / 5 is the number of days before month mp: April (1)
  // gives 31 and May (2) gives 61.
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the day count from 0000-03-01 to
  // 1970-01-01. For 1970-01-01 itself, era 4 gives 584388 and doe is 135080, so the result is 0.
  return era * 146097 + doe - 719468;
}

std::string two_digits(int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
  return buf;
}
std::string three_digits(int64_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(v));
  return buf;
}
// A year as the date texts print it: at least four digits, "-" before a negative one.
std::string year_text(int64_t y) {
  // The sign stands outside the padded number, so year -5 prints as "-0005"; "%04lld" on the
  // negative value would count the sign in the width and print "-005".
  char buf[32];
  std::snprintf(buf, sizeof buf, y < 0 ? "-%04lld" : "%04lld", static_cast<long long>(y < 0 ? -y : y));
  return buf;
}
// Both name tables are packed three letters to a name, so the index is scaled by 3. Weekdays count
// from 0 for Sunday, months from 1 for January.
std::string_view weekday_name(int w) { return std::string_view(kWeekdayNames + 3 * w, 3); }
std::string_view month_name(int m) { return std::string_view(kMonthNames + 3 * (m - 1), 3); }

std::string clock_text(const DateFields& f) {
  return two_digits(f.hours) + ":" + two_digits(f.minutes) + ":" + two_digits(f.seconds);
}

// ---- the parser ----

struct DateScanner {
  std::string_view text;
  size_t pos = 0;
  bool done() const { return pos >= text.size(); }
  // The end of the text reads as '\0', which matches none of the characters the parsers look for,
  // so they can peek and eat without a bounds check.
  char peek() const { return done() ? '\0' : text[pos]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
  // Exactly `n` digits.
  std::optional<int64_t> digits(size_t n) {
    // The position moves only once the whole run has matched; on failure it stays where it was.
    if (pos + n > text.size()) return std::nullopt;
    int64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    pos += n;
    return v;
  }
  // One or more digits (at most nine).
  std::optional<int64_t> number() {
    // The cap of nine digits keeps the value far inside 64 bits. A tenth digit is left in the text
    // for the caller's next step to meet.
    size_t start = pos;
    int64_t v = 0;
    while (!done() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 9) v = v * 10 + (text[pos++] - '0');
    if (pos == start) return std::nullopt;
    return v;
  }
  void skip_spaces() {
    while (!done() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  // Takes a run of ASCII letters in either case, since setting bit 0x20 folds upper case to lower.
  // The result is empty, and the position unmoved, when no letter comes next.
  std::string_view word() {
    size_t start = pos;
    while (!done() && ((text[pos] | 0x20) >= 'a' && (text[pos] | 0x20) <= 'z')) ++pos;
    return text.substr(start, pos - start);
  }
};

bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

int64_t days_in_month(int64_t year, int64_t month) {
  static constexpr int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table directly, so it must already be known to be 1 to 12; parse_iso
  // checks it before it reads the day.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The offset is minutes east of UTC and is therefore subtracted: 12:00 at +02:00 (120) becomes
// 10:00 UTC. Fields that fit their syntax can still give NaN here, when the moment lies outside
// the range time_clip keeps.
double compose(int64_t y, int64_t mon, int64_t d, int64_t h, int64_t mi, int64_t s, int64_t ms, int64_t offset_min) {
  const double day = static_cast<double>(days_from_civil(y, mon, d));
  const double t = day * kMsPerDay + static_cast<double>(h * 3600000 + mi * 60000 + s * 1000 + ms) -
                   static_cast<double>(offset_min) * 60000.0;
  return time_clip(t);
}

// ECMA-262 §21.4.1.32 Date Time String Format: YYYY[-MM[-DD]] or ±YYYYYY…,
// then optionally THH:mm[:ss[.sss]] and Z or ±HH:mm. A date alone is UTC;
// a date-time without an offset is local time, which is UTC here.
std::optional<double> parse_iso(std::string_view text, bool lenient) {
  DateScanner sc{text};
  // The lenient reading browsers also take: one-digit fields and a space
  // before the clock ("2024-1-5 7:30"), local time, which is UTC here.
  auto field = [&]() -> std::optional<int64_t> {
    if (!lenient) return sc.digits(2);
    const size_t start = sc.pos;
    std::optional<int64_t> v = sc.number();
    // number() may take up to nine digits, so the length is checked afterwards: "5" and "05" pass
    // while "123" is refused.
    return v && sc.pos - start <= 2 ? v : std::nullopt;
  };
  int64_t year = 0;
  if (sc.peek() == '+' || sc.peek() == '-') {
    const bool negative = sc.peek() == '-';
    ++sc.pos;
    std::optional<int64_t> y = sc.digits(6);
    // Year zero has one spelling in the six-digit form, "+000000"; "-000000" is refused.
    if (!y || (negative && *y == 0)) return std::nullopt;
    year = negative ? -*y : *y;
  } else {
    std::optional<int64_t> y = sc.digits(4);
    if (!y) return std::nullopt;
    year = *y;
  }
  // Parts left out keep these values, so "2024" alone means 2024-01-01 at 00:00:00.000 UTC.
  int64_t month = 1, day = 1, h = 0, mi = 0, s = 0, ms = 0, offset = 0;
  if (sc.eat('-')) {
    std::optional<int64_t> m = field();
    if (!m || !in_range(*m, 1, 12)) return std::nullopt;
    month = *m;
    if (sc.eat('-')) {
      std::optional<int64_t> d = field();
      // A day past the month's end is an illegal value (ECMA-262 §21.4.1.32):
      // 2024-02-30 is no date.
      if (!d || !in_range(*d, 1, days_in_month(year, month))) return std::nullopt;
      day = *d;
    }
  }
  if (sc.eat('T') || sc.eat('t') || (lenient && sc.eat(' '))) {
    std::optional<int64_t> hh = field();
    // Once a clock has begun, hour, colon and minutes are required. The lenient reading relaxes
    // the hour alone: minutes and seconds still need two digits.
    if (!hh || !sc.eat(':')) return std::nullopt;
    std::optional<int64_t> mm = sc.digits(2);
    if (!mm) return std::nullopt;
    h = *hh, mi = *mm;
    if (sc.eat(':')) {
      std::optional<int64_t> ss = sc.digits(2);
      if (!ss) return std::nullopt;
      s = *ss;
      if (sc.eat('.')) {
        size_t start = sc.pos;
        // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 ms and ".123456" gives 123.
        // Digits after the third are consumed but add nothing.
        int64_t frac = 0, scale = 100;
        while (!sc.done() && sc.peek() >= '0' && sc.peek() <= '9') {
          frac += (sc.peek() - '0') * scale;
          scale /= 10;
          ++sc.pos;
        }
        if (sc.pos == start) return std::nullopt;
        ms = frac;
      }
    }
    // Hour 24 is accepted only as exactly 24:00:00.000, the end of the day, which compose carries
    // into midnight of the next day.
    if (h > 24 || mi > 59 || s > 59 || (h == 24 && (mi || s || ms))) return std::nullopt;
    // The empty branch is deliberate in effect: "Z" is consumed and the offset stays 0, and no
    // numeric offset may follow it.
    if (sc.eat('Z') || sc.eat('z')) {
    } else if (sc.peek() == '+' || sc.peek() == '-') {
      const int sign = sc.peek() == '-' ? -1 : 1;
      ++sc.pos;
      std::optional<int64_t> oh = sc.digits(2);
      if (!oh || !sc.eat(':')) return std::nullopt;
      std::optional<int64_t> om = sc.digits(2);
      if (!om || *oh > 23 || *om > 59) return std::nullopt;
      // The sign covers hours and minutes together, so "-05:30" becomes -330.
      offset = sign * (*oh * 60 + *om);
    }
  }
  // Leftover text fails the whole parse, which lets parse_date_string go on to its next reader.
  if (!sc.done()) return std::nullopt;
  return compose(year, month, day, h, mi, s, ms, offset);
}

// Compares the first three letters without regard to case and ignores the rest, so "jan", "JAN"
// and "January" all give 1. The second and third letters in the table are already lower case, so
// only the input's are folded.
std::optional<int64_t> month_of_name(std::string_view w) {
  if (w.size() < 3) return std::nullopt;
  for (int m = 0; m < 12; ++m) {
    std::string_view name(kMonthNames + 3 * m, 3);
    if ((w[0] | 0x20) == (name[0] | 0x20) && (w[1] | 0x20) == name[1] && (w[2] | 0x20) == name[2]) return m + 1;
  }
  return std::nullopt;
}

// The texts of toString, toUTCString and RFC 2822: an optional weekday,
// then "Mon DD YYYY" or "DD Mon YYYY", a clock HH:mm[:ss], and a zone
// ("GMT", "UTC", "UT", "Z", "GMT+hhmm", "+hhmm"; none is UTC), with an
// optional parenthesised comment after it.
std::optional<double> parse_textual(std::string_view text) {
  DateScanner sc{text};
  sc.skip_spaces();
  std::string_view w = sc.word();
  std::optional<int64_t> month;
  if (!w.empty()) {
    month = month_of_name(w);
    if (!month) {
      // A weekday name, then maybe a comma.
      if (w.size() < 3) return std::nullopt;
      sc.eat(',');
      sc.skip_spaces();
    }
  }
  int64_t day = 0, year = 0;
  // After a weekday the month may come next, as in "Tue Jan 02 2024", or the day, as in "Tue, 02
  // Jan 2024". An empty word here means the day comes first, and the month is read after it.
  if (!month) {
    w = sc.word();
    if (!w.empty()) {
      month = month_of_name(w);
      if (!month) return std::nullopt;
    }
  }
  sc.skip_spaces();
  if (month) {
    std::optional<int64_t> d = sc.number();
    if (!d) return std::nullopt;
    day = *d;
  } else {
    std::optional<int64_t> d = sc.number();
    if (!d) return std::nullopt;
    day = *d;
    sc.skip_spaces();
    sc.eat('-');
    month = month_of_name(sc.word());
    if (!month) return std::nullopt;
  }
  sc.eat(',');
  sc.skip_spaces();
  const bool negative_year = sc.eat('-');
  // The start is kept so that the count of digits, not the value, marks a short year: "49" becomes
  // 2049 and "50" becomes 1950, while "0049" stays year 49.
  const size_t year_start = sc.pos;
  std::optional<int64_t> y = sc.number();
  if (!y) return std::nullopt;
  year = negative_year ? -*y : *y;
  // Two-digit years of RFC 2822's obsolete form.
  if (!negative_year && sc.pos - year_start <= 2) year = *y < 50 ? 2000 + *y : 1900 + *y;
  // The day is held to 31 and not to the month's own length, so "Feb 30 2024" is composed as 1
  // March 2024.
  if (day < 1 || day > 31) return std::nullopt;
  int64_t h = 0, mi = 0, s = 0, offset = 0;
  sc.skip_spaces();
  if (!sc.done() && sc.peek() >= '0' && sc.peek() <= '9') {
    std::optional<int64_t> hh = sc.number();
    if (!hh || !sc.eat(':')) return std::nullopt;
    std::optional<int64_t> mm = sc.number();
    if (!mm) return std::nullopt;
    h = *hh, mi = *mm;
    if (sc.eat(':')) {
      std::optional<int64_t> ss = sc.number();
      if (!ss) return std::nullopt;
      s = *ss;
    }
    if (h > 24 || mi > 59 || s > 59) return std::nullopt;
  }
  sc.skip_spaces();
  std::string_view zone = sc.word();
  // Zone names are compared exactly, in upper case. An empty word passes too, for a bare "+hhmm"
  // or no zone at all.
  if (!zone.empty() && zone != "GMT" && zone != "UTC" && zone != "UT" && zone != "Z") return std::nullopt;
  if (sc.peek() == '+' || sc.peek() == '-') {
    const int sign = sc.peek() == '-' ? -1 : 1;
    ++sc.pos;
    std::optional<int64_t> hhmm = sc.digits(4);
    if (!hhmm) return std::nullopt;
    // The four digits are read as one number and split again: "+0530" reads as 530, which gives 5
    // * 60 + 30 = 330 minutes.
    offset = sign * ((*hhmm / 100) * 60 + *hhmm % 100);
  }
  sc.skip_spaces();
  if (sc.eat('(')) {
    while (!sc.done() && sc.peek() != ')') ++sc.pos;
    if (!sc.eat(')')) return std::nullopt;
  }
  sc.skip_spaces();
  if (!sc.done()) return std::nullopt;
  return compose(year, *month, day, h, mi, s, 0, offset);
}

}  // namespace

double time_clip(double t) {
  // The limit is 100,000,000 days on either side of 1970; NaN and the infinities also end up as
  // NaN.
  if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return NAN;
  // Adding +0.0 turns a negative zero into a positive one, so -0.5 is kept as +0.
  return std::trunc(t) + 0.0;
}

// The value must be finite, because casting NaN to an integer is undefined. Callers test for an
// invalid date first or put 0 in its place.
DateFields date_fields_of(double t) { return date_fields_of_ms(static_cast<int64_t>(t)); }

DateFields date_fields_of_ms(int64_t ms) {
  DateFields f;
  const int64_t day = floor_div(ms, 86400000);
  // The remainder taken directly: day * 86400000 leaves the 64-bit range
  // near its ends.
  const int64_t in_day = ms % 86400000 < 0 ? ms % 86400000 + 86400000 : ms % 86400000;
  f.hours = in_day / 3600000;
  f.minutes = in_day / 60000 % 60;
  f.seconds = in_day / 1000 % 60;
  f.milliseconds = in_day % 1000;
  // Day 0 was a Thursday, index 4. Adding 7 keeps the sum positive for earlier days: day -1 gives
  // (-1 + 7 + 4) % 7 = 3, Wednesday.
  f.weekday = static_cast<int>(((day % 7) + 7 + 4) % 7);
  // From here on days_from_civil is run backwards, through the same eras and March-based years.
  const int64_t z = day + 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // The terms take the era's leap days out of the count, so that dividing by 365 gives the year
  // within the era, 0 to 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  f.day = doy - (153 * mp + 2) / 5 + 1;
  f.month = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the March-based year before, so they move on by one
  // civil year.
  f.year = yoe + era * 400 + (f.month <= 2);
  return f;
}

double make_day(double year, double month, double date) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return NAN;
  const double y = std::trunc(year), m = std::trunc(month), dt = std::trunc(date);
  // Months outside 0 to 11 carry into the year: month 14 of 2024 becomes month 2 of 2025, and
  // month -1 becomes month 11 of 2023.
  const double ym = y + std::floor(m / 12);
  // Years this far out lie beyond every time value TimeClip keeps.
  if (std::fabs(ym) > 400000) return NAN;
  const double mn = m - std::floor(m / 12) * 12;
  // Only the first of the month goes through the calendar; the date is added as plain days. It may
  // thus be out of range: 0 names the last day of the month before.
  const auto days = static_cast<double>(days_from_civil(static_cast<int64_t>(ym), static_cast<int64_t>(mn) + 1, 1));
  return days + dt - 1;
}

// No field is range-checked, so an excess carries over: 25 hours give 90000000 ms, which make_date
// adds as a day and an hour.
double make_time(double hour, double min, double sec, double ms) {
  if (!std::isfinite(hour) || !std::isfinite(min) || !std::isfinite(sec) || !std::isfinite(ms)) return NAN;
  return std::trunc(hour) * 3600000.0 + std::trunc(min) * 60000.0 + std::trunc(sec) * 1000.0 + std::trunc(ms);
}

double make_date(double day, double time) {
  if (!std::isfinite(day) || !std::isfinite(time)) return NAN;
  const double tv = day * kMsPerDay + time;
  return std::isfinite(tv) ? tv : NAN;
}

std::string date_to_iso_string(double t) {
  const DateFields f = date_fields_of(t);
  std::string year;
  // Years 0 to 9999 take four digits; others take a sign and six, so 10000 prints as "+010000". An
  // invalid date must be stopped before this call, as date_to_iso does.
  if (f.year >= 0 && f.year <= 9999) {
    year = year_text(f.year);
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%06lld", f.year < 0 ? '-' : '+', static_cast<long long>(f.year < 0 ? -f.year : f.year));
    year = buf;
  }
  return year + "-" + two_digits(f.month) + "-" + two_digits(f.day) + "T" + clock_text(f) + "." +
         three_digits(f.milliseconds) + "Z";
}

std::string date_to_gmt_string(double t) {
  if (t != t) return "Invalid Date";
  const DateFields f = date_fields_of(t);
  return date_to_date_string(t) + " " + clock_text(f) + " GMT+0000";
}

std::string date_to_date_string(double t) {
  if (t != t) return "Invalid Date";
  const DateFields f = date_fields_of(t);
  return std::string(weekday_name(f.weekday)) + " " + std::string(month_name(static_cast<int>(f.month))) + " " +
         two_digits(f.day) + " " + year_text(f.year);
}

std::string date_to_time_string(double t) {
  if (t != t) return "Invalid Date";
  return clock_text(date_fields_of(t)) + " GMT+0000 (Coordinated Universal Time)";
}

std::string date_to_utc_string(double t) {
  if (t != t) return "Invalid Date";
  const DateFields f = date_fields_of(t);
  return std::string(weekday_name(f.weekday)) + ", " + two_digits(f.day) + " " +
         std::string(month_name(static_cast<int>(f.month))) + " " + year_text(f.year) + " " + clock_text(f) + " GMT";
}

double parse_date_string(std::string_view text) {
  std::string_view trimmed = base::trim_white_space(text);
  // Text longer than 256 bytes after trimming is not parsed at all.
  if (trimmed.empty() || trimmed.size() > 256) return NAN;
  // The strict form goes first, then the looser ones. A reader that matches ends the search even
  // when its value is NaN for being out of range, since the optional is set.
  if (std::optional<double> t = parse_iso(trimmed, false)) return *t;
  if (std::optional<double> t = parse_iso(trimmed, true)) return *t;
  if (std::optional<double> t = parse_textual(trimmed)) return *t;
  return NAN;
}

}  // namespace js
