// Date-times of feeds: RFC 822 for RSS 2.0, RFC 3339 for Atom, RDF's dc:date
// and JSON Feed.
#include <array>
#include <cctype>

#include "base/ascii.h"
#include "news/feed.h"

namespace news {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts a leap day at the end of its year, so January and
  // February belong to the year before. 1 January 1970 becomes year 1969: era 4, year 369 of the
  // era, day 306.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 moves day zero to 1970-01-01. For that date, 4
  // * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool valid_civil(int64_t y, int m, int d) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  // 29 February passes for 2000 and 2024 but not for 1900.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[static_cast<size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
}

std::optional<int64_t> instant(int64_t y, int mo, int d, int h, int mi, int s, int64_t ms, int64_t offset_minutes) {
  // Only upper bounds are checked for the time, since both parsers return before this on a
  // negative part. Second 60 is let through for leap seconds and counts as the first second of the
  // next minute.
  if (!valid_civil(y, mo, d) || h > 23 || mi > 59 || s > 60) return std::nullopt;
  // The offset is minutes east of UTC, so it is taken away: 10:00 at +02:00 has offset 120 and
  // gives 08:00 UTC.
  const int64_t seconds = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                          h * 3600 + mi * 60 + s - offset_minutes * 60;
  return seconds * 1000 + ms;
}

// A read position over text it does not own. Each reader leaves i on the first character it did
// not take.
struct Cursor {
  std::string_view t;
  size_t i = 0;
  bool done() const { return i >= t.size(); }
  char peek() const { return done() ? '\0' : t[i]; }
  void skip_space() {
    while (!done() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  }
  // Reads 1..max digits; -1 when none.
  int64_t digits(size_t min, size_t max, size_t* count = nullptr) {
    // Digits beyond max are left unread, and digits already read stay consumed when there are
    // fewer than min, so callers give up on -1 instead of trying another reading.
    size_t n = 0;
    int64_t v = 0;
    while (!done() && n < max && t[i] >= '0' && t[i] <= '9') {
      v = v * 10 + (t[i] - '0');
      ++i;
      ++n;
    }
    if (count) *count = n;
    return n >= min ? v : -1;
  }
  // Moves on only when the character matches, so it serves for optional characters (result
  // ignored) and required ones (result tested).
  bool eat(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  std::string_view word() {
    const size_t start = i;
    while (!done() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
    return t.substr(start, i - start);
  }
};

int month_of(std::string_view w) {
  static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  if (w.size() < 3) return 0;
  // Three letters decide, in either case: "Jun", "JUNE" and "june" all give 6. 0 means no month.
  const std::string lower = base::to_ascii_lower(w.substr(0, 3));
  for (size_t k = 0; k < kMonths.size(); ++k)
    if (lower == kMonths[k]) return static_cast<int>(k) + 1;
  return 0;
}

std::optional<int64_t> zone_minutes(std::string_view w) {
  const std::string z = base::to_ascii_lower(w);
  if (z == "ut" || z == "utc" || z == "gmt" || z == "z") return 0;
  if (z == "edt") return -4 * 60;
  if (z == "est" || z == "cdt") return -5 * 60;
  if (z == "cst" || z == "mdt") return -6 * 60;
  if (z == "mst" || z == "pdt") return -7 * 60;
  if (z == "pst") return -8 * 60;
  return std::nullopt;
}

}  // namespace

std::optional<int64_t> parse_rfc822_date(std::string_view text) {
  Cursor c{text};
  c.skip_space();
  // An optional day name with its comma.
  if (std::isalpha(static_cast<unsigned char>(c.peek()))) {
    (void)c.word();
    c.skip_space();
    c.eat(',');
    c.skip_space();
  }
  const int64_t day = c.digits(1, 2);
  if (day < 0) return std::nullopt;
  c.skip_space();
  // The optional dashes here and after the month let "03-Jun-25" through as well as "03 Jun 2025".
  c.eat('-');
  const int month = month_of(c.word());
  if (month == 0) return std::nullopt;
  c.skip_space();
  c.eat('-');
  size_t year_digits = 0;
  int64_t year = c.digits(2, 4, &year_digits);
  // The year must have two or four digits. Two are completed below: 25 becomes 2025 and 70 becomes
  // 1970.
  if (year < 0 || year_digits == 3) return std::nullopt;
  // Two-digit years as RFC 2822 §4.3 reads them.
  if (year_digits == 2) year += year < 50 ? 2000 : 1900;
  c.skip_space();
  const int64_t hour = c.digits(1, 2);
  if (hour < 0 || !c.eat(':')) return std::nullopt;
  const int64_t minute = c.digits(2, 2);
  if (minute < 0) return std::nullopt;
  int64_t second = 0;
  // Seconds may be missing: "10:00 GMT" leaves second at 0.
  if (c.eat(':')) {
    second = c.digits(2, 2);
    if (second < 0) return std::nullopt;
  }
  c.skip_space();
  int64_t offset = 0;
  if (c.peek() == '+' || c.peek() == '-') {
    const bool minus = c.peek() == '-';
    ++c.i;
    const int64_t hhmm = c.digits(4, 4);
    if (hhmm < 0) return std::nullopt;
    // The four digits were read as one number: "+0530" gives 530, split into 5 * 60 + 30 = 330
    // minutes.
    offset = (hhmm / 100) * 60 + hhmm % 100;
    if (minus) offset = -offset;
  } else if (!c.done()) {
    auto z = zone_minutes(c.word());
    offset = z.value_or(0);  // an unknown zone name counts as UTC
  }
  return instant(year, month, static_cast<int>(day), static_cast<int>(hour), static_cast<int>(minute),
                 static_cast<int>(second), 0, offset);
}

std::optional<int64_t> parse_rfc3339_date(std::string_view text) {
  Cursor c{text};
  c.skip_space();
  // Unlike the RFC 822 reader, each field has a fixed width and a zone is required, so a date
  // alone or a time without a zone gives no value.
  const int64_t year = c.digits(4, 4);
  if (year < 0 || !c.eat('-')) return std::nullopt;
  const int64_t month = c.digits(2, 2);
  if (month < 0 || !c.eat('-')) return std::nullopt;
  const int64_t day = c.digits(2, 2);
  if (day < 0) return std::nullopt;
  if (!(c.eat('T') || c.eat('t') || c.eat(' '))) return std::nullopt;
  const int64_t hour = c.digits(2, 2);
  if (hour < 0 || !c.eat(':')) return std::nullopt;
  const int64_t minute = c.digits(2, 2);
  if (minute < 0 || !c.eat(':')) return std::nullopt;
  const int64_t second = c.digits(2, 2);
  if (second < 0) return std::nullopt;
  int64_t ms = 0;
  if (c.eat('.')) {
    size_t n = 0;
    int64_t scale = 100;
    while (!c.done() && c.peek() >= '0' && c.peek() <= '9') {
      // The first three fraction digits count as 100, 10 and 1 ms, and later ones are read but
      // dropped: ".5" gives 500 and ".1239" gives 123.
      if (n < 3) ms += (c.peek() - '0') * scale;
      scale /= 10;
      ++c.i;
      ++n;
    }
    if (n == 0) return std::nullopt;
  }
  int64_t offset = 0;
  // Z needs no work, as offset is already 0.
  if (c.eat('Z') || c.eat('z')) {
  } else if (c.peek() == '+' || c.peek() == '-') {
    const bool minus = c.peek() == '-';
    ++c.i;
    const int64_t oh = c.digits(2, 2);
    if (oh < 0 || !c.eat(':')) return std::nullopt;
    const int64_t om = c.digits(2, 2);
    if (om < 0 || oh > 23 || om > 59) return std::nullopt;
    offset = oh * 60 + om;
    if (minus) offset = -offset;
  } else {
    return std::nullopt;
  }
  c.skip_space();
  // Anything but white space after the zone makes the whole text invalid.
  if (!c.done()) return std::nullopt;
  return instant(year, static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                 static_cast<int>(minute), static_cast<int>(second), ms, offset);
}

}  // namespace news
