// document.cookie assignment. The text is script input: every step below
// reads it once from left to right, sizes nothing by it beyond the pair and
// attribute limits, and an ill-formed piece is skipped, never an error.
#include "dom/document_cookie.h"

#include <array>
#include <chrono>
#include <limits>
#include <string>

#include "base/ascii.h"
#include "js/date.h"
#include "url/url.h"

namespace js {

namespace {

// RFC 6265bis §5.1.1: the delimiters between date tokens.
bool is_date_delimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// 1*2DIGIT at `pos`, leaving pos after them; none when there is no digit.
std::optional<int> take_digits(std::string_view token, size_t& pos, size_t least, size_t most) {
  int value = 0;
  size_t count = 0;
  while (pos < token.size() && count < most && base::is_ascii_digit(token[pos])) {
    value = value * 10 + (token[pos] - '0');
    ++pos;
    ++count;
  }
  if (count < least) return std::nullopt;
  return value;
}

// The productions "time", "day-of-month" and "year": digits, then the end
// or a non-digit and anything.
bool ends_token(std::string_view token, size_t pos) { return pos == token.size() || !base::is_ascii_digit(token[pos]); }

bool match_time(std::string_view token, std::array<int, 3>& hms) {
  size_t pos = 0;
  for (size_t field = 0; field < 3; ++field) {
    if (field > 0) {
      if (pos >= token.size() || token[pos] != ':') return false;
      ++pos;
    }
    std::optional<int> v = take_digits(token, pos, 1, 2);
    if (!v) return false;
    hms[field] = *v;
  }
  return ends_token(token, pos);
}

bool match_number(std::string_view token, size_t least, size_t most, int& out) {
  size_t pos = 0;
  std::optional<int> v = take_digits(token, pos, least, most);
  if (!v || !ends_token(token, pos)) return false;
  out = *v;
  return true;
}

bool match_month(std::string_view token, int& out) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return false;
  for (int i = 0; i < 12; ++i)
    if (base::equals_ignore_ascii_case(token.substr(0, 3), kMonths[i])) {
      out = i + 1;
      return true;
    }
  return false;
}

int cookie_month_days(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// RFC 6265bis §5.6: leading and trailing SP and HTAB go.
std::string_view trim_cookie_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// RFC 6265bis §5.6.2 Max-Age: an optional "-" and digits; none otherwise.
// The magnitude saturates, so a huge number is still "far away".
std::optional<int64_t> parse_max_age(std::string_view text) {
  if (text.empty() || !(base::is_ascii_digit(text[0]) || text[0] == '-')) return std::nullopt;
  const bool negative = text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) {
    if (!base::is_ascii_digit(c)) return std::nullopt;
    if (v < std::numeric_limits<int64_t>::max() / 10) v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// RFC 6265bis §5.1.4: the directory of the request path.
std::string_view default_cookie_path(std::string_view document_path) {
  if (document_path.empty() || document_path[0] != '/') return "/";
  const size_t slash = document_path.rfind('/');
  return slash == 0 ? std::string_view("/") : document_path.substr(0, slash);
}

bool cookie_path_matches(std::string_view request, std::string_view cookie) {
  if (request == cookie) return true;
  return request.starts_with(cookie) && (cookie.ends_with('/') || request[cookie.size()] == '/');
}

}  // namespace

std::optional<int64_t> parse_cookie_date(std::string_view text) {
  bool found_time = false, found_day = false, found_month = false, found_year = false;
  std::array<int, 3> hms{};
  int day = 0, month = 0, year = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_date_delimiter(static_cast<unsigned char>(text[pos]))) ++pos;
    const size_t start = pos;
    while (pos < text.size() && !is_date_delimiter(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::string_view token = text.substr(start, pos - start);
    if (token.empty()) break;
    if (!found_time && match_time(token, hms)) found_time = true;
    else if (!found_day && match_number(token, 1, 2, day)) found_day = true;
    else if (!found_month && match_month(token, month)) found_month = true;
    else if (!found_year && match_number(token, 2, 4, year)) found_year = true;
  }
  if (!found_time || !found_day || !found_month || !found_year) return std::nullopt;
  if (year >= 70 && year <= 99) year += 1900;
  else if (year >= 0 && year <= 69) year += 2000;
  if (day < 1 || day > cookie_month_days(year, month) || year < 1601 || hms[0] > 23 || hms[1] > 59 || hms[2] > 59)
    return std::nullopt;
  const auto days = static_cast<int64_t>(make_day(year, month - 1, day));
  return days * 86400 + hms[0] * 3600 + hms[1] * 60 + hms[2];
}

std::optional<ParsedCookie> parse_cookie_assignment(std::string_view text, std::string_view document_path,
                                                    int64_t now) {
  // RFC 6265bis §5.6 step 1: a control character other than HTAB voids it.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u <= 0x1F && u != 0x09) || u == 0x7F) return std::nullopt;
  }
  const size_t semicolon = text.find(';');
  const std::string_view pair = text.substr(0, semicolon);
  std::string_view attributes = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon);
  // A pair without "=" is a value with the empty name (RFC 6265bis §5.6 step 3).
  const size_t equals = pair.find('=');
  const std::string_view name = equals == std::string_view::npos ? std::string_view() : trim_cookie_space(pair.substr(0, equals));
  const std::string_view value = trim_cookie_space(equals == std::string_view::npos ? pair : pair.substr(equals + 1));
  if (name.empty() && value.empty()) return std::nullopt;
  if (name.size() + value.size() > kMaxCookiePairBytes) return std::nullopt;

  std::optional<int64_t> max_age, expires;
  std::string_view path;
  while (!attributes.empty()) {
    attributes.remove_prefix(1);  // the ";"
    const size_t next = attributes.find(';');
    const std::string_view av = attributes.substr(0, next);
    attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next);
    const size_t eq = av.find('=');
    const std::string_view av_name = trim_cookie_space(av.substr(0, eq));
    const std::string_view av_value = eq == std::string_view::npos ? std::string_view() : trim_cookie_space(av.substr(eq + 1));
    if (av_value.size() > kMaxCookieAttributeBytes) continue;
    if (base::equals_ignore_ascii_case(av_name, "max-age")) {
      if (std::optional<int64_t> delta = parse_max_age(av_value)) max_age = *delta;
    } else if (base::equals_ignore_ascii_case(av_name, "expires")) {
      if (std::optional<int64_t> date = parse_cookie_date(av_value)) expires = *date;
    } else if (base::equals_ignore_ascii_case(av_name, "path")) {
      path = av_value.empty() || av_value[0] != '/' ? std::string_view() : av_value;
    }
  }
  // A cookie for another path is kept by a jar, but this document never
  // sees it: the list is what the document sees, so it stays as it was.
  if (!cookie_path_matches(document_path.empty() ? std::string_view("/") : document_path,
                    path.empty() ? default_cookie_path(document_path) : path))
    return std::nullopt;
  // Max-Age wins over Expires (RFC 6265bis §5.7 step 3).
  const bool expired = max_age ? *max_age <= 0 : expires && *expires <= now;
  return ParsedCookie{std::string(name), std::string(value), expired};
}

void parse_document_cookie(std::string_view text) {
  std::optional<url::Url> page = url::parse(document_url());
  if (!page || (page->scheme != "http" && page->scheme != "https")) return;
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::optional<ParsedCookie> cookie = parse_cookie_assignment(text, page->path_str(), now);
  if (!cookie) return;
  if (!cookie->remove) {
    // Past the count the oldest entry goes to make room for a new name.
    const auto list = document_cookies();
    bool present = false;
    for (const auto& entry : list) present = present || entry.first == cookie->name;
    if (!present && list.size() >= kMaxDocumentCookies) store_cookie_entry({list.front().first, "", true});
  }
  store_cookie_entry(*cookie);
}

}  // namespace js
