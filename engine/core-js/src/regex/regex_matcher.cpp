// The backtracking matcher, in continuation-passing style after ECMA-262
// §22.2.2 (Pattern Semantics): matching a node at a position calls the rest of
// the match (the continuation) with the position it reached, and a node with
// several ways to match tries them in preference order.
//
// Work is bounded by one step budget per search; depth by the thread's stack
// (base::StackGuard). Single-character atoms inside sequences and repetitions
// run in loops rather than nested calls, so ordinary long matches stay shallow.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>

#include "base/stack_guard.h"
#include "base/unicode.h"
#include "js/regex.h"

namespace js {

namespace {

// Node visits allowed per search, plus an allowance per subject position so a
// plain scan over a long subject is never cut short.
constexpr uint64_t kStepBudget = 1'000'000;
constexpr uint64_t kStepsPerPosition = 16;

char32_t ascii_fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Char nodes under ignore_case: equal after the full Unicode lowercase mapping.
// For a single code point that is the simple mapping, except for U+0130, whose
// full lowercase form is two code points ("i" and U+0307) and so equals no
// other single code point's.
bool chars_equal_ignoring_case(char32_t a, char32_t b) {
  if (a == b) return true;
  if (a < 0x80 && b < 0x80) return ascii_fold(a) == ascii_fold(b);
  if (a == 0x130 || b == 0x130) return false;
  return base::simple_lower(a) == base::simple_lower(b);
}

// \d \D \w \W \s \S over ASCII as bit sets, built once; none for other letters.
const uint64_t* regex_ascii_escape_set(char letter) {
  static constexpr char kLetters[] = "dDwWsS";
  static const auto sets = [] {
    std::array<std::array<uint64_t, 2>, 6> out{};
    for (size_t i = 0; i < 6; ++i)
      for (char32_t a = 0; a < 128; ++a)
        if (regex_class_escape_match(kLetters[i], a)) out[i][a >> 6] |= uint64_t{1} << (a & 63);
    return out;
  }();
  switch (letter) {
    case 'd': return sets[0].data();
    case 'D': return sets[1].data();
    case 'w': return sets[2].data();
    case 'W': return sets[3].data();
    case 's': return sets[4].data();
    case 'S': return sets[5].data();
    default: return nullptr;
  }
}

struct Slot {
  bool set = false;
  size_t start = 0, end = 0;
};

struct Cont {
  enum class Kind : uint8_t { Accept, Sequence, GroupClose, Repeat, EndsAt, Always, Modifiers };
  Kind kind;
  const Cont* next = nullptr;
  const void* node = nullptr;  // RegexConcat (Sequence) or RegexRepeat (Repeat)
  uint64_t count = 0;          // item index (Sequence), iterations done (Repeat) or the outer flags (Modifiers)
  size_t at = 0;               // group start, iteration start, or the target (EndsAt)
  uint32_t group = 0;          // GroupClose: the group index
};

enum class Stop : uint8_t { None, Budget, Depth };

class Matcher {
 public:
  Matcher(const Regex& re, std::span<const char32_t> subject, uint64_t budget)
      : re_(re), s_(subject), n_(subject.size()), budget_(budget), slots_(re.group_count), mods_(flags_of(re)) {}

  // The flags in force where matching is: the expression's, as the
  // modifier groups around it change them.
  uint8_t modifiers() const { return mods_; }
  void set_modifiers(uint8_t mods) { mods_ = mods; }

  Stop stop() const { return stop_; }
  bool one_char_matches(const RegexNode& n, char32_t c) const { return char_node_matches(n, c); }
  static bool is_one_char(const RegexNode& n) { return is_char_node(n); }
  bool first_char_at(size_t p) const {
    return ic() ? chars_equal_ignoring_case(s_[p], *re_.first_char) : s_[p] == *re_.first_char;
  }

  std::optional<RegexMatch> attempt(size_t p) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    Cont accept{Cont::Kind::Accept};
    if (!match_node(re_.root, p, accept)) return std::nullopt;
    result_.start = p;
    return std::move(result_);
  }

 private:
  bool step() {
    if (stop_ != Stop::None) return false;
    if (++steps_ > budget_) {
      stop_ = Stop::Budget;
      return false;
    }
    if (guard_.exhausted()) {
      stop_ = Stop::Depth;
      return false;
    }
    return true;
  }

  bool ic() const { return mods_ & kModifierIgnoreCase; }
  bool ml() const { return mods_ & kModifierMultiline; }
  bool da() const { return mods_ & kModifierDotAll; }

  static uint8_t flags_of(const Regex& re) {
    return static_cast<uint8_t>((re.ignore_case ? kModifierIgnoreCase : 0) | (re.multiline ? kModifierMultiline : 0) |
                                (re.dot_all ? kModifierDotAll : 0));
  }

  // Under unicode case folding two characters outside ASCII fold into word
  // characters, U+017F into "s" and U+212A into "k" (ECMA-262 §22.2.2.9.4
  // WordCharacters).
  bool folds_into_word(char32_t c) const { return (c == 0x17F || c == 0x212A) && ic() && re_.unicode; }

  bool escape_matches(char letter, char32_t c) const {
    if ((letter == 'w' || letter == 'W') && folds_into_word(c)) return letter == 'w';
    return regex_class_escape_match(letter, c);
  }

  bool word_at(size_t p) const {
    if (p >= n_) return false;
    char32_t c = s_[p];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || folds_into_word(c);
  }

  // \p{...} under ignore_case: the code point, or one of its case forms that
  // folds as it does, holds the property (ECMA-262 §22.2.2.7.3: the set is
  // taken through Canonicalize).
  bool property_matches(const RegexProperty& prop, char32_t c) const {
    if (regex_unicode_property_match(prop.name, c) != prop.negated) return true;
    if (!ic()) return false;
    const char32_t folded = base::simple_fold(c);
    for (char32_t form : {base::simple_lower(c), base::simple_upper(c), folded})
      if (form != c && base::simple_fold(form) == folded && regex_unicode_property_match(prop.name, form) != prop.negated)
        return true;
    return false;
  }

  bool class_matches(const RegexClass& cls, char32_t c) const {
    bool fold = ic();
    for (char32_t single : cls.singles)
      if (single == c || (fold && ascii_fold(single) == ascii_fold(c))) return true;
    // Under ignore_case a letter matches a range holding either of its cases ([A-F] holds "a").
    const char32_t lower = ascii_fold(c), upper = (c >= 'a' && c <= 'z') ? c - 32 : c;
    for (auto [lo, hi] : cls.ranges)
      if ((c >= lo && c <= hi) || (fold && ((lower >= lo && lower <= hi) || (upper >= lo && upper <= hi))))
        return true;
    for (char letter : cls.escapes)
      if (escape_matches(letter, c)) return true;
    for (const auto& [name, negated] : cls.properties)
      if (regex_unicode_property_match(name, c) != negated) return true;
    return false;
  }

  // LineTerminator (ECMA-262 §12.3): what "." (without s) and the
  // multiline anchors stop at.
  static bool is_line_terminator(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

  // Whether a one-character node matches the code point at p (p < n).
  bool char_node_matches(const RegexNode& n, char32_t c) const {
    switch (n.value.index()) {
      case 0: {
        char32_t want = std::get<RegexChar>(n.value).c;
        return ic() ? chars_equal_ignoring_case(c, want) : c == want;
      }
      case 1: return da() || !is_line_terminator(c);
      case 2: {
        const auto& cls = std::get<RegexClass>(n.value);
        if (c < 128 && cls.ascii_known) return (cls.ascii[c >> 6] >> (c & 63)) & 1;
        return class_matches(cls, c) != cls.negated;
      }
      case 3: {
        const char letter = std::get<RegexClassEscape>(n.value).letter;
        if (c >= 128) return escape_matches(letter, c);
        const uint64_t* set = regex_ascii_escape_set(letter);
        return set && (set[c >> 6] >> (c & 63)) & 1;
      }
      case 4: {
        const auto& prop = std::get<RegexProperty>(n.value);
        if (c < 128 && prop.ascii_known) return (prop.ascii[c >> 6] >> (c & 63)) & 1;
        return property_matches(prop, c);
      }
      default: return false;
    }
  }

  static bool is_char_node(const RegexNode& n) { return n.value.index() <= 4; }

  // A repeat body that always consumes exactly one character: a one-character
  // node, possibly inside non-capturing groups.
  static const RegexNode* single_char_body(const RegexNode& n) {
    const RegexNode* at = &n;
    while (auto* g = std::get_if<RegexGroup>(&at->value)) {
      if (g->capture) return nullptr;
      at = g->body.get();
    }
    return is_char_node(*at) ? at : nullptr;
  }

  // The group of that name that took part (names repeat only across
  // alternatives, so at most one has); none when none did.
  std::optional<uint32_t> named_group(const std::string& name) const {
    for (const auto& [group_name, index] : re_.named_groups)
      if (group_name == name && index >= 1 && index <= slots_.size() && slots_[index - 1].set) return index;
    return std::nullopt;
  }

  // Nodes with exactly one way to match: the one-character nodes, assertions
  // and backreferences. Returns false when `n` is not one; otherwise sets
  // `matched` and moves `p` past the match.
  bool match_deterministic(const RegexNode& n, size_t& p, bool& matched) const {
    if (is_char_node(n)) {
      matched = p < n_ && char_node_matches(n, s_[p]);
      if (matched) ++p;
      return true;
    }
    switch (n.value.index()) {
      case 5: matched = p == 0 || (ml() && is_line_terminator(s_[p - 1])); return true;
      case 6: matched = p == n_ || (ml() && is_line_terminator(s_[p])); return true;
      case 7: {
        bool before = p > 0 && word_at(p - 1);
        matched = (before != word_at(p)) == std::get<RegexWordBoundary>(n.value).at_boundary;
        return true;
      }
      case 8: matched = match_backref(std::get<RegexBackref>(n.value).group, p); return true;
      case 9: {
        std::optional<uint32_t> group = named_group(std::get<RegexNamedBackref>(n.value).name);
        matched = !group || match_backref(*group, p);
        return true;
      }
      default: return false;
    }
  }

  bool match_backref(uint32_t group, size_t& p) const {
    if (group == 0 || group > re_.group_count || !slots_[group - 1].set) return true;
    const Slot& slot = slots_[group - 1];
    size_t length = slot.end - slot.start;
    if (length > n_ - p) return false;
    for (size_t i = 0; i < length; ++i) {
      char32_t a = s_[slot.start + i], b = s_[p + i];
      if (ic() ? ascii_fold(a) != ascii_fold(b) : a != b) return false;
    }
    p += length;
    return true;
  }

 public:
  bool match_node(const RegexNode& node, size_t p, const Cont& k) {
    if (!step()) return false;
    // A non-capturing group is its body (and costs no frame of its own).
    const RegexNode* at = &node;
    while (auto* g = std::get_if<RegexGroup>(&at->value)) {
      if (g->capture) break;
      at = g->body.get();
    }
    const RegexNode& n = *at;
    bool matched;
    if (match_deterministic(n, p, matched)) return matched && run(k, p);
    if (auto* g = std::get_if<RegexGroup>(&n.value)) return match_group(*g, p, k);
    if (auto* look = std::get_if<RegexLook>(&n.value)) return match_look(*look, p, k);
    if (auto* cat = std::get_if<RegexConcat>(&n.value)) return match_items(*cat, 0, p, k);
    if (auto* mod = std::get_if<RegexModifiers>(&n.value)) return match_modifiers(*mod, p, k);
    if (auto* alt = std::get_if<RegexAlt>(&n.value)) {
      for (const RegexNode& a : alt->alternatives) {
        if (!may_begin_at(a, p)) continue;
        // A deterministic alternative needs no frame of its own.
        size_t q = p;
        bool inline_match;
        bool done = match_deterministic(a, q, inline_match) ? step() && inline_match && run(k, q)
                                                             : match_node(a, p, k);
        if (done) return true;
        if (stop_ != Stop::None) return false;
      }
      return false;
    }
    return regex_repeat(std::get<RegexRepeat>(n.value), 0, p, k);
  }

 private:
  // Items from `index` on, then k. Deterministic items run in a loop.
  [[gnu::noinline]] bool match_items(const RegexConcat& cat, size_t index, size_t p, const Cont& k) {
    for (; index < cat.items.size(); ++index) {
      const RegexNode& item = cat.items[index];
      bool matched;
      if (!match_deterministic(item, p, matched)) {
        Cont rest{Cont::Kind::Sequence, &k, &cat, index};
        return match_node(item, p, rest);
      }
      if (!step() || !matched) return false;
    }
    return run(k, p);
  }

  [[gnu::noinline]] bool match_group(const RegexGroup& g, size_t p, const Cont& k) {
    Slot saved = slots_[*g.capture - 1];
    Cont close{Cont::Kind::GroupClose, &k, nullptr, 0, p, *g.capture};
    if (match_node(*g.body, p, close)) return true;
    slots_[*g.capture - 1] = saved;
    return false;
  }

  // The body under the group's flags; the rest of the match, reached
  // through the Modifiers continuation, under the flags outside it.
  [[gnu::noinline]] bool match_modifiers(const RegexModifiers& mod, size_t p, const Cont& k) {
    const uint8_t outer = mods_;
    mods_ = static_cast<uint8_t>((outer | mod.add) & ~mod.remove);
    Cont restore{Cont::Kind::Modifiers, &k, nullptr, outer, p};
    const bool matched = match_node(*mod.body, p, restore);
    mods_ = outer;
    return matched;
  }

  // Lookarounds are atomic: only the first way the body matches is tried.
  [[gnu::noinline]] bool match_look(const RegexLook& look, size_t p, const Cont& k) {
    std::vector<Slot> saved = slots_;
    bool held = false;
    if (!look.behind) {
      Cont always{Cont::Kind::Always};
      held = match_node(*look.body, p, always);
    } else if (p >= look.min_length) {
      // The shortest text before p that matches wins; starts outside the
      // body's length bounds cannot end at p and are not tried.
      size_t lowest = look.max_length && *look.max_length < p ? p - *look.max_length : 0;
      Cont ends{Cont::Kind::EndsAt, nullptr, nullptr, 0, p};
      for (size_t s = p - look.min_length;; --s) {
        if (match_node(*look.body, s, ends)) {
          held = true;
          break;
        }
        if (stop_ != Stop::None || s == lowest) break;
      }
    }
    if (stop_ != Stop::None) return false;
    if (held != look.negated) {
      if (look.negated) slots_ = saved;
      if (run(k, p)) return true;
    }
    slots_ = std::move(saved);
    return false;
  }

  bool run(const Cont& k, size_t p) {
    switch (k.kind) {
      case Cont::Kind::Accept:
        result_.end = p;
        result_.captures.clear();
        for (const Slot& slot : slots_) {
          if (slot.set) result_.captures.emplace_back(std::pair{slot.start, slot.end});
          else result_.captures.emplace_back(std::nullopt);
        }
        return true;
      case Cont::Kind::Sequence:
        return match_items(*static_cast<const RegexConcat*>(k.node), k.count + 1, p, *k.next);
      case Cont::Kind::GroupClose: {
        Slot& slot = slots_[k.group - 1];
        Slot saved = slot;
        slot = Slot{true, k.at, p};
        if (run(*k.next, p)) return true;
        slots_[k.group - 1] = saved;
        return false;
      }
      case Cont::Kind::Repeat: {
        const auto& r = *static_cast<const RegexRepeat*>(k.node);
        // An empty iteration counts towards the minimum but is refused once
        // the minimum is reached, so the loop ends (ECMA-262 §22.2.2.3.1
        // RepeatMatcher, step 2.b); the caller then goes on with the rest.
        if (p == k.at && k.count >= r.min) return false;
        return regex_repeat(r, k.count + 1, p, *k.next);
      }
      case Cont::Kind::Modifiers: {
        const uint8_t inner = mods_;
        mods_ = static_cast<uint8_t>(k.count);
        const bool matched = run(*k.next, p);
        mods_ = inner;
        return matched;
      }
      case Cont::Kind::EndsAt: return p == k.at;
      case Cont::Kind::Always: return true;
    }
    return false;
  }

  static bool at_max(const RegexRepeat& r, uint64_t count) { return r.max && *r.max <= count; }

  // One step of a repetition with `count` iterations done.
  [[gnu::noinline]] bool regex_repeat(const RegexRepeat& r, uint64_t count, size_t p, const Cont& k) {
    if (count == 0)
      if (const RegexNode* body = single_char_body(*r.body)) return repeat_single_char(r, *body, p, k);
    Cont again{Cont::Kind::Repeat, &k, &r, count, p};
    if (r.greedy) {
      if (!at_max(r, count) && iterate(r, p, again)) return true;
      if (stop_ != Stop::None) return false;
      return count >= r.min && run(k, p);
    }
    if (count < r.min) return !at_max(r, count) && iterate(r, p, again);
    if (run(k, p)) return true;
    if (at_max(r, count) || stop_ != Stop::None) return false;
    return iterate(r, p, again);
  }

  // One more iteration of the body, its groups cleared first and given
  // back when it fails.
  bool iterate(const RegexRepeat& r, size_t p, const Cont& again) {
    if (r.group_count == 0) return match_node(*r.body, p, again);
    const size_t first = r.first_group - 1, count = r.group_count;
    constexpr size_t kInline = 4;
    Slot inline_saved[kInline];
    std::vector<Slot> heap_saved;
    Slot* saved = inline_saved;
    if (count > kInline) {
      heap_saved.resize(count);
      saved = heap_saved.data();
    }
    for (size_t i = 0; i < count; ++i) {
      saved[i] = slots_[first + i];
      slots_[first + i] = Slot{};
    }
    if (match_node(*r.body, p, again)) return true;
    for (size_t i = 0; i < count; ++i) slots_[first + i] = saved[i];
    return false;
  }

  // False only where `n` cannot match at p, as it begins with a literal that
  // differs from the character there.
  bool may_begin_at(const RegexNode& n, size_t p) const {
    const RegexNode* at = &n;
    while (true) {
      if (auto* g = std::get_if<RegexGroup>(&at->value)) at = g->body.get();
      else if (auto* cat = std::get_if<RegexConcat>(&at->value); cat && !cat->items.empty()) at = &cat->items[0];
      else break;
    }
    const auto* ch = std::get_if<RegexChar>(&at->value);
    return !ch || ic() || (p < n_ && s_[p] == ch->c);
  }

  // The literal character the continuation must match first, if it begins
  // with one: the next item of a sequence, seen through group ends and
  // sequences that end.
  const RegexChar* literal_next(const Cont& k) const {
    for (const Cont* at = &k; at;) {
      if (at->kind == Cont::Kind::GroupClose) {
        at = at->next;
      } else if (at->kind == Cont::Kind::Sequence) {
        const auto& cat = *static_cast<const RegexConcat*>(at->node);
        if (at->count + 1 < cat.items.size()) return std::get_if<RegexChar>(&cat.items[at->count + 1].value);
        at = at->next;
      } else {
        return nullptr;
      }
    }
    return nullptr;
  }

  // False only where the continuation cannot match, as its literal differs.
  bool may_continue_at(const RegexChar* next, size_t q) const {
    if (!next) return true;
    return q < n_ && (ic() ? chars_equal_ignoring_case(s_[q], next->c) : s_[q] == next->c);
  }

  // A class's, property's or class escape's ASCII set, where there is one.
  static const uint64_t* ascii_set_of(const RegexNode& n) {
    if (const auto* cls = std::get_if<RegexClass>(&n.value); cls && cls->ascii_known) return cls->ascii;
    if (const auto* prop = std::get_if<RegexProperty>(&n.value); prop && prop->ascii_known) return prop->ascii;
    if (const auto* escape = std::get_if<RegexClassEscape>(&n.value)) return regex_ascii_escape_set(escape->letter);
    return nullptr;
  }

  // How many characters from p the one-character body matches, up to the
  // repeat's maximum, in a loop of its own for classes and literals. Counts
  // one step per character tried, as one_more does.
  uint64_t greedy_run(const RegexRepeat& r, const RegexNode& body, size_t p) {
    const uint64_t limit = r.max ? std::min<uint64_t>(*r.max, n_ - p) : n_ - p;
    if (limit == 0 || !step()) return 0;
    uint64_t length = 0;
    auto scan = [&](auto&& holds) {
      while (length < limit && holds(s_[p + length])) ++length;
    };
    if (const uint64_t* ascii = ascii_set_of(body))
      scan([&](char32_t c) { return c < 128 ? (ascii[c >> 6] >> (c & 63)) & 1 : char_node_matches(body, c); });
    else if (const auto* ch = std::get_if<RegexChar>(&body.value); ch && !ic())
      scan([&](char32_t c) { return c == ch->c; });
    else
      scan([&](char32_t c) { return char_node_matches(body, c); });
    // The first step above stands for the first character tried.
    steps_ += length - (length == limit ? 1 : 0);
    if (steps_ > budget_) stop_ = Stop::Budget;
    return length;
  }

  // The same order of tries as regex_repeat for a body that consumes exactly
  // one character, as a loop: greedy takes the longest run and gives back one
  // character at a time, lazy extends one character at a time. Where the
  // continuation begins with a literal, positions that do not hold it are
  // passed over without running it.
  [[gnu::noinline]] bool repeat_single_char(const RegexRepeat& r, const RegexNode& body, size_t p,
                                             const Cont& k) {
    auto one_more = [&](uint64_t done) {
      return !at_max(r, done) && p + done < n_ && step() && char_node_matches(body, s_[p + done]);
    };
    const RegexChar* next = literal_next(k);
    if (r.greedy) {
      const uint64_t run_length = greedy_run(r, body, p);
      if (stop_ != Stop::None || run_length < r.min) return false;
      for (uint64_t i = run_length;; --i) {
        if (may_continue_at(next, p + i) && run(k, p + i)) return true;
        if (stop_ != Stop::None || i == r.min) return false;
      }
    }
    uint64_t done = 0;
    for (; done < r.min; ++done)
      if (!one_more(done)) return false;
    for (;; ++done) {
      if (may_continue_at(next, p + done) && run(k, p + done)) return true;
      if (stop_ != Stop::None || !one_more(done)) return false;
    }
  }

  const Regex& re_;
  std::span<const char32_t> s_;
  size_t n_;
  uint64_t budget_;
  uint64_t steps_ = 0;
  Stop stop_ = Stop::None;
  base::StackGuard guard_;
  std::vector<Slot> slots_;
  RegexMatch result_;
  uint8_t mods_;
};

// Whether a one-character node can match some code point from U+0080 up.
// Under ignore_case an ASCII character can equal one above (U+212A KELVIN
// SIGN lowers to "k"); classes fold only ASCII letters.
bool regex_may_match_non_ascii(const Regex& re, const RegexNode& n) {
  auto holds_non_ascii_escape = [](char letter) { return letter == 's' || letter == 'S' || letter == 'W' || letter == 'D'; };
  switch (n.value.index()) {
    case 0: return std::get<RegexChar>(n.value).c >= 0x80 || re.ignore_case;
    case 2: {
      const auto& cls = std::get<RegexClass>(n.value);
      if (cls.negated || !cls.properties.empty()) return true;
      for (char32_t single : cls.singles)
        if (single >= 0x80) return true;
      for (auto [lo, hi] : cls.ranges)
        if (hi >= 0x80) return true;
      return std::any_of(cls.escapes.begin(), cls.escapes.end(), holds_non_ascii_escape);
    }
    case 3: return holds_non_ascii_escape(std::get<RegexClassEscape>(n.value).letter);
    default: return true;
  }
}

// Adds the code points a match of `n` can begin with to `set` (all of them
// sets `all`); returns whether `n` can match empty text, so that what follows
// it can begin the match too. Recurses once per nesting level, which the
// parser bounds.
bool regex_add_first_chars(const Matcher& m, const Regex& re, const RegexNode& n, Regex::FirstChars& set,
                           bool& all) {
  if (all) return true;
  if (Matcher::is_one_char(n)) {
    for (char32_t c = 0; c < 128; ++c)
      if (m.one_char_matches(n, c)) set.ascii[c >> 6] |= uint64_t{1} << (c & 63);
    set.non_ascii |= regex_may_match_non_ascii(re, n);
    return false;
  }
  if (auto* g = std::get_if<RegexGroup>(&n.value)) return regex_add_first_chars(m, re, *g->body, set, all);
  if (auto* cat = std::get_if<RegexConcat>(&n.value)) {
    for (const RegexNode& item : cat->items)
      if (!regex_add_first_chars(m, re, item, set, all)) return false;
    return true;
  }
  if (auto* alt = std::get_if<RegexAlt>(&n.value)) {
    bool empty = false;
    for (const RegexNode& a : alt->alternatives) empty |= regex_add_first_chars(m, re, a, set, all);
    return empty;
  }
  if (auto* r = std::get_if<RegexRepeat>(&n.value)) {
    if (r->max && *r->max == 0) return true;
    const bool body_empty = regex_add_first_chars(m, re, *r->body, set, all);
    return r->min == 0 || body_empty;
  }
  // A modifier group's characters are matched under other flags.
  if (std::holds_alternative<RegexModifiers>(n.value)) {
    all = true;
    return true;
  }
  // A backreference can begin with anything its group took.
  if (std::holds_alternative<RegexBackref>(n.value) || std::holds_alternative<RegexNamedBackref>(n.value)) {
    all = true;
    return true;
  }
  return true;  // assertions and lookarounds consume nothing
}

// A few code points a search looks for at once.
struct RegexCodePoints {
  char32_t at[4] = {};
  int count = 0;  // 1 to 4
};

// The first index in [from, to) holding one of `wanted`, or `to`; eight code
// points a step.
size_t regex_find_code_point(const char32_t* s, size_t from, size_t to, const RegexCodePoints& wanted) {
  __m128i want[4];
  for (int k = 0; k < 4; ++k) want[k] = _mm_set1_epi32(static_cast<int>(wanted.at[k < wanted.count ? k : 0]));
  size_t i = from;
  for (; i + 8 <= to; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    __m128i hits_a = _mm_cmpeq_epi32(a, want[0]), hits_b = _mm_cmpeq_epi32(b, want[0]);
    for (int k = 1; k < wanted.count; ++k) {
      hits_a = _mm_or_si128(hits_a, _mm_cmpeq_epi32(a, want[k]));
      hits_b = _mm_or_si128(hits_b, _mm_cmpeq_epi32(b, want[k]));
    }
    const int hits = _mm_movemask_ps(_mm_castsi128_ps(hits_a)) | _mm_movemask_ps(_mm_castsi128_ps(hits_b)) << 4;
    if (hits) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hits)));
  }
  for (; i < to; ++i)
    if (std::find(wanted.at, wanted.at + wanted.count, s[i]) != wanted.at + wanted.count) return i;
  return to;
}

// The code points of a set of first characters, when it is up to four ASCII ones.
std::optional<RegexCodePoints> regex_few_first_chars(const Regex::FirstChars& set) {
  const int count = std::popcount(set.ascii[0]) + std::popcount(set.ascii[1]);
  if (set.non_ascii || count == 0 || count > 4) return std::nullopt;
  RegexCodePoints out;
  for (int word = 0; word < 2; ++word)
    for (uint64_t bits = set.ascii[word]; bits != 0; bits &= bits - 1)
      out.at[out.count++] = static_cast<char32_t>(64 * word + std::countr_zero(bits));
  return out;
}

// Fills each class's and property's ASCII set; recurses once per nesting level.
void regex_fill_class_sets(Matcher& m, RegexNode& n) {
  auto fill = [&](auto& node) {
    node.ascii_known = false;
    uint64_t bits[2] = {0, 0};
    for (char32_t c = 0; c < 128; ++c)
      if (m.one_char_matches(n, c)) bits[c >> 6] |= uint64_t{1} << (c & 63);
    node.ascii[0] = bits[0], node.ascii[1] = bits[1];
    node.ascii_known = true;
  };
  if (auto* cls = std::get_if<RegexClass>(&n.value)) {
    fill(*cls);
  } else if (auto* prop = std::get_if<RegexProperty>(&n.value)) {
    fill(*prop);
  } else if (auto* g = std::get_if<RegexGroup>(&n.value)) {
    regex_fill_class_sets(m, *g->body);
  } else if (auto* look = std::get_if<RegexLook>(&n.value)) {
    regex_fill_class_sets(m, *look->body);
  } else if (auto* cat = std::get_if<RegexConcat>(&n.value)) {
    for (RegexNode& item : cat->items) regex_fill_class_sets(m, item);
  } else if (auto* alt = std::get_if<RegexAlt>(&n.value)) {
    for (RegexNode& a : alt->alternatives) regex_fill_class_sets(m, a);
  } else if (auto* r = std::get_if<RegexRepeat>(&n.value)) {
    regex_fill_class_sets(m, *r->body);
  } else if (auto* mod = std::get_if<RegexModifiers>(&n.value)) {
    const uint8_t outer = m.modifiers();
    m.set_modifiers(static_cast<uint8_t>((outer | mod->add) & ~mod->remove));
    regex_fill_class_sets(m, *mod->body);
    m.set_modifiers(outer);
  }
}

// The body of a greedy, unbounded one-character repetition that begins the
// pattern, when the pattern captures nothing. A failed attempt at p then
// tried the rest of the pattern after every length of the run from p, which
// covers every length of the run from each later start inside it, so the
// search can go on where that run ends.
const RegexNode* regex_leading_run_body(const Regex& re) {
  if (re.group_count != 0) return nullptr;
  const auto* cat = std::get_if<RegexConcat>(&re.root.value);
  if (!cat || cat->items.empty()) return nullptr;
  const auto* r = std::get_if<RegexRepeat>(&cat->items[0].value);
  if (!r || !r->greedy || r->max || r->min == 0 || !Matcher::is_one_char(*r->body)) return nullptr;
  return r->body.get();
}

}  // namespace

void regex_prepare_scans(Regex& re) {
  re.first_chars.reset();
  Matcher m(re, {}, 0);
  regex_fill_class_sets(m, re.root);
  Regex::FirstChars set;
  bool all = false;
  if (regex_add_first_chars(m, re, re.root, set, all) || all) return;
  re.first_chars = set;
}

base::Result<std::optional<RegexMatch>> Regex::exec_at(std::span<const char32_t> subject, size_t start) const {
  size_t n = subject.size();
  if (start > n) return std::nullopt;
  size_t last = sticky ? start : n;
  if (anchored && !multiline) {
    if (start != 0) return std::nullopt;
    last = 0;
  }
  Matcher m(*this, subject, kStepBudget + kStepsPerPosition * (n - start + 1));
  const RegexNode* leading_run = sticky ? nullptr : regex_leading_run_body(*this);
  // The few code points every match begins with, to be found by the vector scan.
  std::optional<RegexCodePoints> literal;
  if (first_char && !ignore_case) literal = RegexCodePoints{{*first_char}, 1};
  else if (first_chars) literal = regex_few_first_chars(*first_chars);
  for (size_t p = start; p <= last; ++p) {
    if (literal) {
      p = regex_find_code_point(subject.data(), p, std::min(last + 1, n), *literal);
      if (p == n || p > last) return std::nullopt;
    } else if (first_char && !first_chars) {
      if (p == n) return std::nullopt;
      if (!m.first_char_at(p)) continue;
    } else if (first_chars) {
      // A match takes at least one character, and only one of these first.
      while (p < n && p <= last && !first_chars->holds(subject[p])) ++p;
      if (p == n || p > last) return std::nullopt;
    }
    std::optional<RegexMatch> found = m.attempt(p);
    if (found) return found;
    if (m.stop() == Stop::Budget) return base::fail(kRegexBudgetExhausted);
    if (m.stop() == Stop::Depth) return base::fail(kRegexTooDeep);
    if (leading_run && p < n && m.one_char_matches(*leading_run, subject[p]))
      while (p + 1 < n && m.one_char_matches(*leading_run, subject[p + 1])) ++p;
  }
  return std::nullopt;
}

}  // namespace js
