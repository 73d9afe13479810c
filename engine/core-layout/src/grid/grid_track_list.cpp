// Track lists of grid templates: tokens, repeat() and single track sizes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"
#include "layout/grid_track_algorithm.h"
#include "layout/grid_tracks.h"
#include "layout/length.h"
#include "words/decimal_integer.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// repeat() and minmax() nested deeper than this add nothing / read as auto, so
// page CSS cannot drive the recursion deep.
constexpr int kMaxTrackNesting = 32;

// The parenthesis is part of each prefix, so min-content, max-content and minmax( do not match.
bool begins_with_calc_family(std::string_view t) {
  return t.starts_with("calc(") || t.starts_with("min(") || t.starts_with("max(") || t.starts_with("clamp(");
}

// An empty result leaves the fallback to the caller: an unreadable number becomes 1 before fr, 0
// before px, and an invalid breadth in parse_breadth.
std::optional<float> track_number(std::string_view text) { return css::parse_number(base::trim_white_space(text)); }

// Index of the ")" closing the "(" just before `open_end`, or npos.
std::size_t matching_paren(std::string_view text, std::size_t open_end) {
  // Starts at 1 for the parenthesis already passed, so the first unbalanced ")" is the match.
  std::int64_t depth = 1;
  for (std::size_t i = open_end; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

std::string_view skip_leading_white_space(std::string_view text) {
  std::size_t pos = 0;
  while (std::size_t n = words::white_space_len_at(text, pos)) pos += n;
  return text.substr(pos);
}

// An explicit repeat() count: an optional "+" and digits; anything else is 1.
std::uint64_t repeat_count(std::string_view text) {
  return words::parse_unsigned_decimal(base::trim_white_space(text)).value_or(1);
}

// The comparison is exact after trimming, so any other spelling is treated as an explicit count.
bool is_auto_repeat(std::string_view count_text) {
  std::string_view t = base::trim_white_space(count_text);
  return t == "auto-fill" || t == "auto-fit";
}

// For both minmax kinds b holds the minimum, so minmax(100px, 1fr) counts as 100. Plain flexible
// and content-sized tracks count as 0.
float fixed_part(const TrackSize& t) {
  switch (t.kind) {
    case TrackKind::Fixed: return t.a;
    case TrackKind::MinMaxFixed:
    case TrackKind::MinMaxFlex: return t.b;
    default: return 0;
  }
}

// How often an auto-fill / auto-fit list repeats in `reference`.
std::uint64_t auto_repeat_count(const std::vector<TrackSize>& inner, float reference, float gap) {
  float fixed = 0;
  for (const TrackSize& t : inner) fixed += fixed_part(t);
  // One repetition of n tracks has n - 1 gaps inside it; the gap to the next repetition is added
  // in the division below.
  float s = static_cast<float>(inner.size()) - 1.0f;
  s = s * gap + fixed;
  // Tracks without any size would otherwise give a division by zero or a meaningless count.
  if (!(s > 0)) return 1;
  // n repetitions take n * s + (n - 1) * gap, hence the gap added on both sides. With a reference
  // of 500, a gap of 10 and one 100px track, 510 / 110 gives 4, which takes 430; a fifth would
  // need 540.
  auto r = base::saturating_cast<std::uint64_t>(std::floor((reference + gap) / (s + gap)));
  return r == 0 ? 1 : r;
}

void parse_track_list_into(std::string_view text, float reference, float em, float gap, int depth,
                           std::vector<TrackSize>& out);

// The tracks of one repeat(); `body` is the text between its parentheses.
void append_repeat(std::string_view body, float reference, float em, float gap, int depth,
                   std::vector<TrackSize>& out) {
  auto parts = split_top_level_comma(body);
  if (!parts || depth >= kMaxTrackNesting) return;
  std::vector<TrackSize> inner;
  // The repeated part is parsed once and then copied, so a large count costs no further parsing.
  parse_track_list_into(parts->second, reference, em, gap, depth + 1, inner);
  if (inner.empty()) return;
  std::uint64_t times =
      is_auto_repeat(parts->first) ? auto_repeat_count(inner, reference, gap) : repeat_count(parts->first);
  // Both loops test the limit, because a huge count or a long inner list could each pass it alone.
  for (std::uint64_t i = 0; i < times && out.size() < kMaxGridTracks; ++i) {
    for (const TrackSize& t : inner) {
      if (out.size() >= kMaxGridTracks) break;
      out.push_back(t);
    }
  }
}

// Calls on_repeat(body) for each repeat() with a matching ")" and
// on_token(token) for every other token, left to right, while keep_going().
template <class OnRepeat, class OnToken>
void scan_track_list(std::string_view text, OnRepeat on_repeat, OnToken on_token) {
  std::string_view rest = base::trim_white_space(text);
  while (!rest.empty()) {
    if (rest.size() >= 7 && rest.starts_with("repeat(")) {
      std::size_t close = matching_paren(rest, 7);
      if (close != std::string_view::npos) {
        // The callbacks return false once the track limit is reached, which ends the scan before
        // the rest of the text is read.
        if (!on_repeat(rest.substr(7, close - 7))) return;
        rest = skip_leading_white_space(rest.substr(close + 1));
        continue;
      }
    }
    // A repeat( without its closing parenthesis also lands here and is passed on as an ordinary
    // token. The text never starts with white space at this point, so the token is not empty and
    // the loop advances.
    std::size_t len = grid_token_len(rest);
    if (!on_token(rest.substr(0, len))) return;
    rest = skip_leading_white_space(rest.substr(len));
  }
}

void parse_track_list_into(std::string_view text, float reference, float em, float gap, int depth,
                           std::vector<TrackSize>& out) {
  scan_track_list(
      text,
      [&](std::string_view body) {
        append_repeat(body, reference, em, gap, depth, out);
        return out.size() < kMaxGridTracks;
      },
      [&](std::string_view token) {
        // parse_track_size counts nesting from 0 again, so minmax() inside a deep repeat() still
        // has its full allowance.
        out.push_back(parse_track_size(token, reference, em));
        return out.size() < kMaxGridTracks;
      });
}

// Counts tracks without building them, multiplying the inner count by the repetitions. An
// auto-fill or auto-fit list counts once, because repeat_count gives 1 for text that is not a
// number.
std::uint64_t count_grid_tracks(std::string_view text, int depth) {
  std::uint64_t total = 0;
  scan_track_list(
      text,
      [&](std::string_view body) {
        auto parts = split_top_level_comma(body);
        if (parts && depth < kMaxTrackNesting) {
          std::uint64_t inner = count_grid_tracks(parts->second, depth + 1);
          std::uint64_t times = repeat_count(parts->first);
          // Dividing first detects a product above the limit without computing it, so a huge count
          // cannot wrap around to a small number.
          std::uint64_t product = (inner != 0 && times > kMaxGridTracks / inner) ? kMaxGridTracks : times * inner;
          // Both terms are at most kMaxGridTracks, so the sum cannot overflow before it is capped.
          total = std::min(kMaxGridTracks, total + std::min(product, kMaxGridTracks));
        }
        return total < kMaxGridTracks;
      },
      [&](std::string_view) {
        ++total;
        return total < kMaxGridTracks;
      });
  return total;
}

// Reads one track size, function forms first and then units. Text that fits no form becomes Auto.
TrackSize parse_track_size_at(std::string_view text, float reference, float em, int depth) {
  text = base::trim_white_space(text);
  if (begins_with_calc_family(text)) {
    auto v = eval_calc(text, em, reference);
    if (!v) return {TrackKind::Auto, 0, 0};
    // A calc result below zero, or one that is NaN, becomes 0.
    return {TrackKind::Fixed, *v > 0 ? *v : 0.0f, 0};
  }
  if (text.size() >= 8 && text.starts_with("minmax(") && text.ends_with(")")) {
    if (depth >= kMaxTrackNesting) return {TrackKind::Auto, 0, 0};
    // The numbers are the 7 characters of the prefix and the closing parenthesis, so minmax(a,b)
    // leaves a,b. Without a top-level comma the text falls through to the tests below.
    if (auto parts = split_top_level_comma(text.substr(7, text.size() - 8))) {
      TrackSize lo = parse_track_size_at(parts->first, reference, em, depth + 1);
      TrackSize hi = parse_track_size_at(parts->second, reference, em, depth + 1);
      // Only a fixed minimum is kept; auto, content keywords and an fr count as 0.
      float minimum = lo.kind == TrackKind::Fixed ? lo.a : 0.0f;
      if (hi.kind == TrackKind::Flex) return {TrackKind::MinMaxFlex, hi.a, minimum};
      if (hi.kind == TrackKind::Fixed) return {TrackKind::MinMaxFixed, hi.a, minimum};
      // A maximum that is neither fixed nor an fr is treated like 1fr: minmax(100px, auto) becomes
      // a flexible track of factor 1 and minimum 100.
      return {TrackKind::MinMaxFlex, 1, minimum};
    }
  }
  // fit-content(limit): the content's size, at most the limit but never
  // below its min-content size (CSS Grid 1 §7.2.4).
  if (text.size() >= 13 && text.starts_with("fit-content(") && text.ends_with(")")) {
    if (depth >= kMaxTrackNesting) return {TrackKind::Auto, 0, 0};
    const TrackSize limit = parse_track_size_at(text.substr(12, text.size() - 13), reference, em, depth + 1);
    // The limit must resolve to a fixed length; anything else turns the whole track into Auto.
    if (limit.kind != TrackKind::Fixed) return {TrackKind::Auto, 0, 0};
    return {TrackKind::FitContent, limit.a, 0};
  }
  auto before = [&](std::size_t suffix) { return track_number(text.substr(0, text.size() - suffix)); };
  if (text.size() >= 2 && text.ends_with("fr")) return {TrackKind::Flex, before(2).value_or(1.0f), 0};
  if (text.ends_with("%")) {
    auto n = before(1);
    return {TrackKind::Fixed, n ? reference * (*n / 100.0f) : 0.0f, 0};
  }
  if (text.ends_with("px")) return {TrackKind::Fixed, before(2).value_or(0.0f), 0};
  // Has to come before the em test, since rem also ends in em and the leftover 2r of 2rem would
  // not be read as a number.
  if (text.size() >= 3 && text.ends_with("rem")) {
    auto n = before(3);
    return {TrackKind::Fixed, n ? *n * root_font_size() : 0.0f, 0};
  }
  if (text.ends_with("em")) {
    auto n = before(2);
    return {TrackKind::Fixed, n ? *n * em : 0.0f, 0};
  }
  if (text == "auto") return {TrackKind::Auto, 0, 0};
  if (text == "min-content") return {TrackKind::MinContent, 0, 0};
  if (text == "max-content") return {TrackKind::MaxContent, 0, 0};
  // A bare number without a unit is taken as a length.
  if (auto n = css::parse_number(text)) return {TrackKind::Fixed, *n, 0};
  return {TrackKind::Auto, 0, 0};
}

// A <track-breadth> as a sizing function: a length or percentage (none
// without a reference), min-content, max-content, auto, an fr or fit-content().
struct Breadth {
  // Invalid is the default, so returning an empty Breadth reports text that cannot be used here.
  enum class Kind : std::uint8_t { Length, MinContent, MaxContent, Auto, Flex, FitContent, Invalid } kind = Kind::Invalid;
  float value = 0;
};

// Unlike parse_track_size_at, this keeps auto apart from unreadable text, which function_at needs
// in order to reject a bad minmax(). Keywords and forms with a meaning of their own are handled
// first, and lengths are left to parse_track_size_at.
Breadth parse_breadth(std::string_view text, std::optional<float> reference, float em, int depth) {
  text = base::trim_white_space(text);
  using K = Breadth::Kind;
  if (text == "auto") return {K::Auto, 0};
  if (text == "min-content") return {K::MinContent, 0};
  if (text == "max-content") return {K::MaxContent, 0};
  if (text.size() >= 13 && text.starts_with("fit-content(") && text.ends_with(")")) {
    if (depth >= kMaxTrackNesting) return {};
    const Breadth limit = parse_breadth(text.substr(12, text.size() - 13), reference, em, depth + 1);
    if (limit.kind == K::Length) return {K::FitContent, limit.value};
    // fit-content() of a percentage without a reference acts as max-content
    // clamped by nothing (CSS Grid 2 §7.2.1).
    return text.find('%') != std::string_view::npos ? Breadth{K::MaxContent, 0} : Breadth{};
  }
  if (text.ends_with("%")) {
    // A percentage of an unknown size acts as auto; with a parenthesis in the text it is no plain
    // percentage and is invalid.
    if (!reference) return text.find('(') == std::string_view::npos ? Breadth{K::Auto, 0} : Breadth{};
  }
  if (text.size() >= 2 && text.ends_with("fr") && !begins_with_calc_family(text)) {
    auto n = track_number(text.substr(0, text.size() - 2));
    // A missing or negative factor is invalid here, while parse_track_size_at falls back to 1 for
    // a missing one.
    if (!n || *n < 0) return {};
    return {K::Flex, *n};
  }
  // A calc expression with a percentage would be computed against 0 below, giving a wrong length,
  // so it acts as auto as well.
  if (begins_with_calc_family(text) && !reference && text.find('%') != std::string_view::npos) return {K::Auto, 0};
  // The fallback reference of 0 has no effect on plain percentages or calc expressions containing
  // one, as those returned above when no reference was given.
  const TrackSize t = parse_track_size_at(text, reference.value_or(0.0f), em, depth);
  // Other kinds, such as a nested minmax() or the Auto that stands for unreadable text, are no
  // valid breadth.
  if (t.kind == TrackKind::Fixed) return {K::Length, t.a};
  return {};
}

// Reads one track into a separate minimum and maximum. Text that cannot be used yields the default
// TrackFunction, so a list keeps its number of tracks.
TrackFunction function_at(std::string_view text, std::optional<float> reference, float em, int depth) {
  text = base::trim_white_space(text);
  using K = Breadth::Kind;
  TrackFunction f;
  if (text.size() >= 8 && text.starts_with("minmax(") && text.ends_with(")")) {
    if (depth >= kMaxTrackNesting) return f;
    auto parts = split_top_level_comma(text.substr(7, text.size() - 8));
    if (!parts) return f;
    const Breadth lo = parse_breadth(parts->first, reference, em, depth + 1);
    const Breadth hi = parse_breadth(parts->second, reference, em, depth + 1);
    // An fr is accepted as a maximum but not as a minimum, and fit-content() as neither. One bad
    // side discards the other too, since f has not been touched yet.
    if (lo.kind == K::Invalid || lo.kind == K::Flex || lo.kind == K::FitContent || hi.kind == K::Invalid ||
        hi.kind == K::FitContent)
      return f;
    switch (lo.kind) {
      case K::Length: f.min = MinSizing::Fixed; f.min_px = std::fmax(0.0f, lo.value); break;
      case K::MinContent: f.min = MinSizing::MinContent; break;
      case K::MaxContent: f.min = MinSizing::MaxContent; break;
      // Only Auto is left here after the checks above.
      default: f.min = MinSizing::Auto; break;
    }
    switch (hi.kind) {
      case K::Length: f.max = MaxSizing::Fixed; f.max_value = std::fmax(0.0f, hi.value); break;
      case K::MinContent: f.max = MaxSizing::MinContent; break;
      case K::MaxContent: f.max = MaxSizing::MaxContent; break;
      case K::Flex: f.max = MaxSizing::Flex; f.max_value = hi.value; break;
      default: f.max = MaxSizing::Auto; break;
    }
    return f;
  }
  const Breadth b = parse_breadth(text, reference, em, depth);
  switch (b.kind) {
    case K::Length:
      f.min = MinSizing::Fixed;
      f.min_px = std::fmax(0.0f, b.value);
      f.max = MaxSizing::Fixed;
      // A plain length is both minimum and maximum, so the clamped value is reused and the track
      // starts with its base equal to its limit.
      f.max_value = f.min_px;
      break;
    case K::MinContent: f.min = MinSizing::MinContent; f.max = MaxSizing::MinContent; break;
    case K::MaxContent: f.min = MinSizing::MaxContent; f.max = MaxSizing::MaxContent; break;
    // Only the maximum is set; the minimum stays as a default TrackFunction has it.
    case K::Flex: f.max = MaxSizing::Flex; f.max_value = b.value; break;
    case K::FitContent: f.max = MaxSizing::FitContent; f.max_value = std::fmax(0.0f, b.value); break;
    default: break;
  }
  return f;
}

// The size a track takes when counting auto repetitions: its fixed maximum,
// else its fixed minimum, else nothing.
float repeat_measure(const TrackFunction& t) {
  // The minimum wins over a smaller maximum, as it does when the tracks are sized: minmax(200px,
  // 100px) measures 200.
  if (t.max == MaxSizing::Fixed) return t.min == MinSizing::Fixed ? std::fmax(t.max_value, t.min_px) : t.max_value;
  return t.min == MinSizing::Fixed ? t.min_px : 0.0f;
}

// Where an auto repetition sits in a parsed list, its tracks parsed once.
struct AutoRepeat {
  // Index of the first repeated track in the output list. It stays valid while the list is read,
  // because later tracks are only appended.
  std::size_t at = 0;
  std::size_t length = 0;
};

// Appends the tracks of a list to out and records an auto repetition instead of expanding it. Its
// count depends on the size of all other tracks, which is known only after the whole list has been
// read.
void functions_into(std::string_view text, std::optional<float> reference, float em, float gap, int depth,
                    std::vector<TrackFunction>& out, std::optional<AutoRepeat>& auto_repeat) {
  scan_track_list(
      text,
      [&](std::string_view body) {
        auto parts = split_top_level_comma(body);
        // A repeat() that is malformed or nested too deep is passed over, and scanning goes on
        // with the next token.
        if (!parts || depth >= kMaxTrackNesting) return out.size() < kMaxGridTracks;
        std::vector<TrackFunction> inner;
        // Stays empty, because an auto repetition below the top level is dropped and not recorded.
        std::optional<AutoRepeat> nested;
        functions_into(parts->second, reference, em, gap, depth + 1, inner, nested);
        if (inner.empty()) return out.size() < kMaxGridTracks;
        const bool automatic = is_auto_repeat(parts->first);
        // One auto repetition per list, at its top level (CSS Grid 2 §7.2.3.1).
        if (automatic && (depth > 0 || auto_repeat)) return out.size() < kMaxGridTracks;
        const bool fit = automatic && base::trim_white_space(parts->first) == "auto-fit";
        if (automatic) auto_repeat = AutoRepeat{out.size(), inner.size()};
        // An auto repetition goes in once here, and expand_auto_repeat adds the further copies.
        const std::uint64_t times = automatic ? 1 : repeat_count(parts->first);
        for (std::uint64_t i = 0; i < times && out.size() < kMaxGridTracks; ++i) {
          for (TrackFunction t : inner) {
            if (out.size() >= kMaxGridTracks) break;
            // Set on the copy for each track, so tracks of an auto-fill or a counted repeat() are
            // explicitly not collapsible.
            t.collapsible = fit;
            out.push_back(t);
          }
        }
        return out.size() < kMaxGridTracks;
      },
      [&](std::string_view token) {
        out.push_back(function_at(token, reference, em, depth));
        return out.size() < kMaxGridTracks;
      });
}

// Repeats the auto repetition as often as the whole list fits the space
// (CSS Grid 2 §7.2.3.2); once without a space or with tracks of no size.
void expand_auto_repeat(std::vector<TrackFunction>& out, const AutoRepeat& r, std::optional<float> space,
                        float gap) {
  // The last test covers a list cut off at the track limit in the middle of the repetition, where
  // the recorded range would reach past the end.
  if (!space || r.length == 0 || r.at + r.length > out.size()) return;
  float others = 0, inner = 0;
  for (std::size_t i = 0; i < out.size(); ++i) (i >= r.at && i < r.at + r.length ? inner : others) += repeat_measure(out[i]);
  const float other_count = static_cast<float>(out.size() - r.length);
  // Each repeated track brings one gap with it; the list has one gap fewer than tracks, which the
  // gap added to the room below makes up for.
  const float per_repeat = inner + gap * static_cast<float>(r.length);
  if (!(per_repeat > 0)) return;
  // For 100px repeat(auto-fill, 50px) in a space of 300 with a gap of 10, the room is 300 - 100 -
  // 10 + 10 = 200 and one repetition takes 60. That gives 3 repetitions and a total of 280.
  const float room = *space - others - gap * other_count + gap;
  // The small tolerance keeps rounding errors from losing a repetition that fits exactly.
  std::uint64_t times = base::saturating_cast<std::uint64_t>(std::floor(room / per_repeat + 1e-4f));
  // At least one repetition remains even when it does not fit.
  times = std::clamp<std::uint64_t>(times, 1, kMaxGridTracks);
  std::vector<TrackFunction> copy(out.begin() + static_cast<std::ptrdiff_t>(r.at),
                                  out.begin() + static_cast<std::ptrdiff_t>(r.at + r.length));
  std::vector<TrackFunction> extra;
  // Starts at 1 because the list already holds the first repetition, and counts the extra tracks
  // toward the limit before inserting them.
  for (std::uint64_t i = 1; i < times && out.size() + extra.size() < kMaxGridTracks; ++i)
    for (const TrackFunction& t : copy) {
      if (out.size() + extra.size() >= kMaxGridTracks) break;
      extra.push_back(t);
    }
  // Inserting right behind the first repetition keeps the tracks written after it at the end.
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(r.at + r.length), extra.begin(), extra.end());
}

}  // namespace

// Length of the token at the start of the text. White space ends it only outside parentheses, so
// minmax(10px, 1fr) auto gives 17, the whole function.
std::size_t grid_token_len(std::string_view text) {
  std::int64_t depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && words::white_space_len_at(text, pos) > 0) return pos;
    ++pos;
  }
  return text.size();
}

// Splits at the first comma outside parentheses, so 2, minmax(10px, 1fr) keeps the function whole
// in the second part. The parts are copies with their white space left in place, so callers trim
// them; without such a comma there is no result.
std::optional<std::pair<std::string, std::string>> split_top_level_comma(std::string_view text) {
  std::int64_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == ',' && depth == 0) return std::pair{std::string(text.substr(0, i)), std::string(text.substr(i + 1))};
  }
  return std::nullopt;
}

std::vector<TrackSize> parse_track_list(std::string_view text, float reference, float em, float gap) {
  std::vector<TrackSize> out;
  parse_track_list_into(text, reference, em, gap, 0, out);
  return out;
}

TrackSize parse_track_size(std::string_view text, float reference, float em) {
  return parse_track_size_at(text, reference, em, 0);
}

std::uint64_t parse_grid_tracks(std::string_view text) { return count_grid_tracks(text, 0); }

// The reference serves both as the base for percentages and as the space an auto repetition fills.
// Expansion waits until the list is complete, because it needs the sizes of the tracks behind the
// repetition too.
std::vector<TrackFunction> parse_track_functions(std::string_view text, std::optional<float> reference, float em,
                                                 float gap) {
  std::vector<TrackFunction> out;
  std::optional<AutoRepeat> auto_repeat;
  functions_into(text, reference, em, gap, 0, out, auto_repeat);
  if (auto_repeat) expand_auto_repeat(out, *auto_repeat, reference, gap);
  return out;
}

TrackFunction parse_track_function(std::string_view text, std::optional<float> reference, float em) {
  return function_at(text, reference, em, 0);
}

}  // namespace layout
