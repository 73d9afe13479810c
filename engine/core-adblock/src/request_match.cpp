// Matching one rule against a request: the option filter, the anchors and the
// segment match, where "^" stands for one separator byte or the end of the URL.
#include <array>
#include <optional>

#include "adblock/rule.h"

namespace adblock {

namespace {

// Anything but an ASCII letter, digit, "_", "-", "." or "%".
bool is_separator(unsigned char c) {
  const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == '%';
  return !word;
}

// Whether `segment` fits at q; a "^" facing the end of u makes it fit at once.
bool fits(std::string_view segment, std::string_view u, size_t q) {
  for (size_t i = 0; i < segment.size(); ++i) {
    const size_t at = q + i;
    if (segment[i] == '^') {
      if (at >= u.size()) return true;
      if (!is_separator(static_cast<unsigned char>(u[at]))) return false;
    } else if (at >= u.size() || u[at] != segment[i]) {
      return false;
    }
  }
  return true;
}

// The literal text a segment begins with, up to its first "^".
std::string_view leading_literal(std::string_view segment) { return segment.substr(0, segment.find('^')); }

// The first q in [from, end of u) where the segment fits, found by searching
// for its leading literal; npos when there is none.
size_t first_fit(std::string_view segment, std::string_view u, size_t from) {
  const std::string_view literal = leading_literal(segment);
  if (literal.empty()) {
    for (size_t q = from; q < u.size(); ++q)
      if (fits(segment, u, q)) return q;
    return std::string_view::npos;
  }
  for (size_t q = u.find(literal, from); q != std::string_view::npos; q = u.find(literal, q + 1))
    if (fits(segment, u, q)) return q;
  return std::string_view::npos;
}

bool on_any(std::string_view host, const std::vector<std::string>& domains) {
  for (const std::string& d : domains)
    if (host_on_domain(host, d)) return true;
  return false;
}

template <class List>
bool holds(const List& list, RequestType type) {
  for (RequestType t : list)
    if (t == type) return true;
  return false;
}

}  // namespace

bool host_on_domain(std::string_view host, std::string_view domain) {
  if (host.size() == domain.size()) return host == domain;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool NetworkRule::applies_to(RequestType type, bool third_party, std::string_view page_host) const {
  if (!options.types.empty() && !holds(options.types, type)) return false;
  if (holds(options.excluded_types, type)) return false;
  if (options.party == Party::ThirdPartyOnly && !third_party) return false;
  if (options.party == Party::FirstPartyOnly && third_party) return false;
  if (on_any(page_host, options.exclude_domains)) return false;
  return options.include_domains.empty() || on_any(page_host, options.include_domains);
}

namespace {

// The outcome of the segment match from one start. A later segment that fits
// nowhere fails every later start as well (segments are searched forward from
// a position that only grows with the start), and so does a match that ran
// past the end of the URL; the caller can stop there.
enum class Fit : uint8_t { Match, NotHere, NowhereLater };

// Remembers, per segment, the last search: from `from` the first fit was at
// `q`. A search from any position in [from, q] finds the same q, so trying
// successive starts never scans the same stretch of the URL twice.
class SearchMemo {
 public:
  struct Entry {
    size_t from = std::string_view::npos;
    size_t q = 0;
  };
  explicit SearchMemo(size_t segments) {
    if (segments > small_.size()) large_.resize(segments);
  }
  Entry& operator[](size_t i) { return large_.empty() ? small_[i] : large_[i]; }

 private:
  std::array<Entry, 8> small_{};
  std::vector<Entry> large_;
};

size_t memo_first_fit(std::string_view segment, std::string_view u, size_t from, SearchMemo* memo, size_t index) {
  if (!memo) return first_fit(segment, u, from);
  SearchMemo::Entry& e = (*memo)[index];
  if (e.from != std::string_view::npos && from >= e.from && (e.q == std::string_view::npos || from <= e.q)) return e.q;
  e.from = from;
  e.q = first_fit(segment, u, from);
  return e.q;
}

Fit match_from(const NetworkRule& rule, std::string_view u, size_t start, SearchMemo* memo = nullptr) {
  size_t p = start;
  for (size_t i = 0; i < rule.segments.size(); ++i) {
    const std::string& segment = rule.segments[i];
    if (segment.empty()) continue;
    if (p > u.size()) return Fit::NowhereLater;
    size_t q;
    if (i == 0) {
      if (!fits(segment, u, p)) return Fit::NotHere;
      q = p;
    } else {
      q = p < u.size() ? memo_first_fit(segment, u, p, memo, i) : std::string_view::npos;
      if (q == std::string_view::npos) {
        if (segment[0] != '^') return Fit::NowhereLater;
        q = u.size();
      }
    }
    p = q + segment.size();
  }
  if (!rule.end_anchor || p == u.size()) return Fit::Match;
  return p > u.size() ? Fit::NowhereLater : Fit::NotHere;
}

// Tries the starts that `next_start` yields in increasing order.
template <class NextStart>
bool match_some_start(const NetworkRule& rule, std::string_view u, size_t first, NextStart&& next_start) {
  std::optional<SearchMemo> memo;  // made once a second start is tried
  for (size_t s = first; s != std::string_view::npos; s = next_start(s)) {
    switch (match_from(rule, u, s, memo ? &*memo : nullptr)) {
      case Fit::Match: return true;
      case Fit::NowhereLater: return false;
      case Fit::NotHere:
        if (!memo) memo.emplace(rule.segments.size());
        break;
    }
  }
  return false;
}

}  // namespace

bool NetworkRule::matches_at(std::string_view u, size_t start) const { return match_from(*this, u, start) == Fit::Match; }

bool NetworkRule::matches_url(std::string_view u, std::string_view h) const {
  switch (anchor) {
    case RuleAnchor::StartAnchor:
      return matches_at(u, 0);
    case RuleAnchor::HostAnchor: {
      // The host's first occurrence and each label start inside it.
      const size_t s = u.find(h);
      if (s == std::string_view::npos) return false;
      return match_some_start(*this, u, s, [&](size_t at) {
        const size_t dot = h.find('.', at - s);
        return dot == std::string_view::npos ? dot : s + dot + 1;
      });
    }
    case RuleAnchor::NoAnchor:
      break;
  }
  if (u.empty()) return matches_at(u, 0);
  const std::string_view first = segments.empty() ? std::string_view() : std::string_view(segments[0]);
  const std::string_view literal = leading_literal(first);
  if (literal.empty()) {
    // Without an end anchor, the earliest start dominates every later one.
    if (first.empty() && !end_anchor) return matches_at(u, 0);
    return match_some_start(*this, u, 0, [&](size_t at) { return at + 1 < u.size() ? at + 1 : std::string_view::npos; });
  }
  // The first segment must fit at the start, so only occurrences of its leading text qualify.
  const size_t first_start = u.find(literal);
  if (first_start == std::string_view::npos) return false;  // the common case: one search
  return match_some_start(*this, u, first_start, [&](size_t at) { return u.find(literal, at + 1); });
}

std::string request_host(std::string_view url) {
  std::string_view rest = url;
  if (size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    std::string_view port = rest.substr(colon + 1);
    bool digits = !port.empty();
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    if (digits) rest = rest.substr(0, colon);
  }
  return std::string(rest);
}

std::string registrable_domain(std::string_view host) {
  static constexpr std::string_view kTwoLevel[] = {
      "co.uk",  "ac.uk",  "me.uk",  "co.nz",  "co.za",  "co.jp",  "or.jp",  "ne.jp",  "co.kr",
      "co.in",  "org.uk", "gov.uk", "com.au", "net.au", "org.au", "com.br", "com.mx", "com.ar",
      "com.tr", "com.cn", "com.hk", "com.sg", "com.tw", "com.pl", "com.es", "com.pt",
  };
  std::vector<std::string_view> labels;
  size_t start = 0;
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    if (dot > start) labels.push_back(host.substr(start, dot - start));
    start = dot + 1;
  }
  if (labels.size() <= 2) return std::string(host);
  auto join_last = [&](size_t n) {
    std::string out;
    for (size_t i = labels.size() - n; i < labels.size(); ++i) {
      if (!out.empty()) out.push_back('.');
      out += labels[i];
    }
    return out;
  };
  const std::string last_two = join_last(2);
  for (std::string_view suffix : kTwoLevel)
    if (last_two == suffix) return labels.size() == 3 ? std::string(host) : join_last(3);
  return last_two;
}

}  // namespace adblock
