/*
 * Turns a pattern and its flags into a Regex that is ready to match, and answers questions about
 * parsed trees and flag strings. Compiling decodes the pattern, parses it to a tree, derives a
 * start hint from that tree, and then moves the tree into the result with the flags spread into
 * booleans. The length bounds are worked out by a recursive walk of the same node types.
 */
#include <string>

#include "base/utf8.h"
#include "regex_parser.h"

namespace js {

namespace {

// Joins several lambdas into one visitor for std::visit. A lambda for an exact node type wins over
// a generic `const auto&` one, which therefore acts as the default.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

using Bounds = std::pair<uint64_t, std::optional<uint64_t>>;

// The test subtracts first, so it cannot wrap itself: UINT64_MAX - 1 plus 5 gives UINT64_MAX, not
// 3.
uint64_t saturating_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t saturating_mul(uint64_t a, uint64_t b) {
  return (a != 0 && b > UINT64_MAX / a) ? UINT64_MAX : a * b;
}

}  // namespace

// What a match has to start with, read from the tree alone without the flags. `ab` gives 'a',
// while `a*b` and `a|b` give neither a character nor an anchor, because their first node promises
// no single one.
SingleChar regex_node_single_char(const RegexNode& n) {
  if (auto* c = std::get_if<RegexChar>(&n.value)) return {c->c, false};
  if (std::holds_alternative<RegexLineStart>(n.value)) return {std::nullopt, true};
  if (auto* g = std::get_if<RegexGroup>(&n.value)) return regex_node_single_char(*g->body);
  if (auto* cat = std::get_if<RegexConcat>(&n.value); cat && !cat->items.empty()) {
    if (std::holds_alternative<RegexLineStart>(cat->items[0].value)) return {std::nullopt, true};
    return regex_node_single_char(cat->items[0]);
  }
  return {};
}

// Least and greatest length a node can match; an empty second value means no upper limit.
Bounds regex_length_bounds(const RegexNode& n) {
  return std::visit(
      Overloaded{
          [](const RegexChar&) { return Bounds{1, 1}; },
          [](const RegexAny&) { return Bounds{1, 1}; },
          [](const RegexClass&) { return Bounds{1, 1}; },
          [](const RegexClassEscape&) { return Bounds{1, 1}; },
          [](const RegexProperty&) { return Bounds{1, 1}; },
          [](const RegexBackref&) { return Bounds{0, std::nullopt}; },
          [](const RegexNamedBackref&) { return Bounds{0, std::nullopt}; },
          [](const RegexGroup& g) { return regex_length_bounds(*g.body); },
          [](const RegexModifiers& m) { return regex_length_bounds(*m.body); },
          [](const RegexConcat& c) {
            Bounds sum{0, 0};
            for (const RegexNode& item : c.items) {
              auto [lo, hi] = regex_length_bounds(item);
              sum.first = saturating_add(sum.first, lo);
              // Once one item has no upper limit the sum has none either, and later items cannot
              // bring it back.
              if (sum.second && hi) sum.second = saturating_add(*sum.second, *hi);
              else sum.second.reset();
            }
            return sum;
          },
          [](const RegexAlt& a) {
            // The starting values lose to the first alternative. For `ab|c` the bounds go to {2,
            // 2} and then to {1, 2}.
            Bounds all{UINT64_MAX, 0};
            for (const RegexNode& alt : a.alternatives) {
              auto [lo, hi] = regex_length_bounds(alt);
              all.first = std::min(all.first, lo);
              if (all.second && hi) all.second = std::max(*all.second, *hi);
              else all.second.reset();
            }
            return all;
          },
          [](const RegexRepeat& r) {
            auto [lo, hi] = regex_length_bounds(*r.body);
            Bounds out{saturating_mul(lo, r.min), std::nullopt};
            // A body that cannot consume stays at zero however often it repeats, even without a
            // maximum. Otherwise `(?:ab){2,3}` gives {4, 6} and `a*` gives {0, none}.
            if (hi && *hi == 0) out.second = 0;
            else if (hi && r.max) out.second = saturating_mul(*hi, *r.max);
            return out;
          },
          // Assertions and lookarounds consume nothing.
          [](const auto&) { return Bounds{0, 0}; },
      },
      n.value);
}

bool valid_regex_flags(std::string_view flags) {
  constexpr std::string_view kKnown = "dgimsuvy";
  unsigned seen = 0;
  for (char c : flags) {
    // The letter's position in kKnown is its bit in `seen`, so a repeated flag finds its bit
    // already set and is refused.
    const size_t bit = kKnown.find(c);
    if (bit == std::string_view::npos || (seen & (1u << bit))) return false;
    seen |= 1u << bit;
  }
  return (seen & (1u << kKnown.find('u'))) == 0 || (seen & (1u << kKnown.find('v'))) == 0;
}

std::string canonical_regex_flags(std::string_view flags) {
  std::string out;
  // Walking the fixed letters sets the order and drops repeats: "yig" becomes "giy".
  for (char c : std::string_view("dgimsuvy"))
    if (flags.find(c) != std::string_view::npos) out += c;
  return out;
}

// Flags are not validated here; an unknown letter stays in `flags` and sets no boolean.
base::Result<Regex> Regex::compile(std::string_view pattern, std::string_view flags) {
  RegexParser p;
  p.pattern = base::utf8_to_utf32(pattern);
  // Counted ahead of the parse, since a backreference may stand before its group, as in `\1(a)`.
  p.total_groups = regex_count_capture_groups(p.pattern);
  p.unicode = flags.find('u') != std::string_view::npos || flags.find('v') != std::string_view::npos;
  auto root = regex_parse_alternation(p);
  if (!root) return base::fail(root.error());
  if (!p.at_end()) return base::fail("unexpected '" + base::utf8_encode(p.peek()) + "' in pattern");
  Regex re;
  // Has to be read before the tree is moved into `re` below.
  SingleChar single = regex_node_single_char(*root);
  re.first_char = single.first_char;
  re.anchored = single.anchored;
  re.root = std::move(*root);
  re.group_count = p.group_count;
  re.named_groups = std::move(p.named_groups);
  re.source = std::string(pattern);
  re.flags = std::string(flags);
  auto has = [&](char letter) { return flags.find(letter) != std::string_view::npos; };
  re.ignore_case = has('i');
  re.multiline = has('m');
  re.dot_all = has('s');
  re.global = has('g');
  re.sticky = has('y');
  re.unicode = has('u') || has('v');
  // Runs last because it receives the whole Regex, with tree and flags already in place.
  regex_prepare_scans(re);
  return re;
}

}  // namespace js
