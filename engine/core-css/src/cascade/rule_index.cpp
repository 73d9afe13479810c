// Sheet compilation: every sheet of one cascade parsed into one ordered rule
// list, each selector filed in a bucket with its ancestor pre-filter hashes.
#include "css/rule_index.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/diag.h"
#include "base/invariant.h"
#include "css/apply_declaration.h"
#include "css/quirky_length.h"
#include "css/rule_bucket_key.h"
#include "css/style_settings.h"
#include "lib/text_scan.h"

namespace css {

namespace {

struct PseudoEnding {
  std::string_view text;
  uint8_t kind;
};

constexpr PseudoEnding kPseudoEndings[] = {
    {"::before", kBefore},         {":before", kBefore},
    {"::after", kAfter},           {":after", kAfter},
    {"::placeholder", kPlaceholder}, {"::-webkit-input-placeholder", kPlaceholder},
    {"::marker", kMarker},         {"::first-letter", kFirstLetter},
    {":first-letter", kFirstLetter}};

class IndexBuilder {
 public:
  IndexBuilder(RuleIndex& index, const RuleList& rules) : index_(index), rules_(rules) {}

  void add(uint32_t rule, uint32_t selector_index, std::string_view selector, uint64_t origin) {
    const std::string_view trimmed = trim(selector);
    if (ends_in_pseudo_element(trimmed)) return add_pseudo(rule, selector_index, trimmed);
    IndexEntry entry = entry_for(rule, selector_index, selector);
    const RuleBucketKey key = key_of(selector, *index_.compiled.back());
    const std::vector<SimpleTest>* subject = subject_tests(*index_.compiled.back());
    // Shadow-origin rules are also tried as :host selector text, so only the
    // others can be left out when their subject never matches.
    if (origin != kShadowOrigin && subject != nullptr &&
        std::any_of(subject->begin(), subject->end(),
                    [](const SimpleTest& t) { return t.kind == SimpleTest::Kind::Never; }))
      return;
    switch (key.kind) {
      case RuleBucketKey::Kind::Id:
        drop_key_test(key);
        index_.ids[key.key].push_back(entry);
        break;
      case RuleBucketKey::Kind::Class:
        drop_key_test(key);
        index_.classes[key.key].push_back(entry);
        break;
      case RuleBucketKey::Kind::Tag:
        drop_key_test(key);
        index_.tags[key.key].push_back(entry);
        break;
      default:
        if (const SimpleTest* attribute = required_attribute(subject)) {
          index_.attributes[base::to_ascii_lower(attribute->text)].push_back(entry);
        } else if (const SimpleTest* parent_class = required_parent_class(*index_.compiled.back())) {
          index_.parent_classes[std::string(parent_class->text)].push_back(entry);
        } else {
          index_.universal.push_back(entry);
        }
        break;
    }
  }

 private:
  // Compiles the selector once; its hashes and bucket are read from the
  // compiled tokens and compounds instead of cutting the text again.
  IndexEntry entry_for(uint32_t rule, uint32_t selector_index, std::string_view selector) {
    std::shared_ptr<const CompiledSelector> compiled = compile_selector(selector);
    std::vector<uint64_t> hashes = is_trimmed(selector) ? compiled_ancestor_hashes(*compiled) : ancestor_hashes(selector);
    IndexEntry entry{rule, selector_index, static_cast<uint32_t>(index_.hashes.size()),
                     static_cast<uint32_t>(hashes.size()), static_cast<uint32_t>(index_.compiled.size())};
    index_.hashes.insert(index_.hashes.end(), hashes.begin(), hashes.end());
    index_.compiled.push_back(std::move(compiled));
    return entry;
  }

  // A selector with white space at an end inside an unclosed bracket has a
  // last token that trimming changes; such a text is cut again.
  static bool is_trimmed(std::string_view selector) { return trim(selector).size() == selector.size(); }

  static RuleBucketKey key_of(std::string_view selector, const CompiledSelector& compiled) {
    if (!is_trimmed(selector) || ends_in_pseudo_element(selector)) return rule_bucket_key(selector);
    for (size_t i = compiled.combinators.size(); i-- > 0;)
      if (compiled.combinators[i] == '\0') return subject_bucket_key(*compiled.compounds[i]);
    return {RuleBucketKey::Kind::Universal, {}};
  }

  void add_pseudo(uint32_t rule, uint32_t selector_index, std::string_view selector) {
    const PseudoEnding* ending = nullptr;
    for (const PseudoEnding& e : kPseudoEndings)
      if (selector.ends_with(e.text)) {
        ending = &e;
        break;
      }
    base::check(ending != nullptr, "pseudo-element bucket without an ending");
    std::string base(trim(selector.substr(0, selector.size() - ending->text.size())));
    if (base.empty()) base = "*";
    IndexEntry e = entry_for(rule, selector_index, base);
    auto position = static_cast<uint32_t>(index_.pseudo.size());
    const std::vector<Declaration>& declarations = rules_[rule].rule.declarations;
    const bool content = std::any_of(declarations.begin(), declarations.end(),
                                     [](const Declaration& d) { return d.property == "content"; });
    index_.pseudo.push_back({base, e.rule, e.selector, e.hash_start, e.hash_count, e.compiled, ending->kind, content});
    RuleBucketKey key = key_of(base, *index_.compiled[e.compiled]);
    switch (key.kind) {
      case RuleBucketKey::Kind::Id: index_.pseudo_ids[key.key].push_back(position); break;
      case RuleBucketKey::Kind::Class: index_.pseudo_classes[key.key].push_back(position); break;
      case RuleBucketKey::Kind::Tag: index_.pseudo_tags[key.key].push_back(position); break;
      default: index_.pseudo_universal.push_back(position); break;
    }
  }

  // A bucketed entry is tried only on elements that have its bucket's key
  // (an id or class word equal to it, a tag equal to it lower-cased), so the
  // subject's test of that key would pass every time: the entry's compiled
  // form leaves it out.
  void drop_key_test(const RuleBucketKey& key) {
    std::shared_ptr<const CompiledSelector>& compiled = index_.compiled.back();
    if (compiled->tests.empty()) return;
    const std::vector<SimpleTest>& subject = compiled->tests.back();
    auto is_key = [&](const SimpleTest& t) {
      using Kind = SimpleTest::Kind;
      switch (key.kind) {
        case RuleBucketKey::Kind::Id: return t.kind == Kind::Id && t.text == key.key;
        case RuleBucketKey::Kind::Class: return t.kind == Kind::Class && t.text == key.key;
        case RuleBucketKey::Kind::Tag: return t.kind == Kind::Tag && base::to_ascii_lower(t.text) == key.key;
        default: return false;
      }
    };
    auto it = std::find_if(subject.begin(), subject.end(), is_key);
    if (it == subject.end()) return;
    const auto at = it - subject.begin();
    // Compiled just now for this entry alone (and made writable, by
    // compile_selector): changed in place; otherwise a copy of its own.
    std::shared_ptr<CompiledSelector> own = compiled.use_count() == 1 ? std::const_pointer_cast<CompiledSelector>(compiled)
                                                                      : std::make_shared<CompiledSelector>(*compiled);
    own->tests.back().erase(own->tests.back().begin() + at);
    compiled = std::move(own);
  }

  static const std::vector<SimpleTest>* subject_tests(const CompiledSelector& compiled) {
    return compiled.tests.empty() ? nullptr : &compiled.tests.back();
  }

  // An attribute test of the subject compound: an element without that
  // attribute fails it whatever its operator.
  static const SimpleTest* required_attribute(const std::vector<SimpleTest>* subject) {
    if (subject == nullptr) return nullptr;
    for (const SimpleTest& t : *subject)
      if (t.kind == SimpleTest::Kind::Attribute) return &t;
    return nullptr;
  }

  // The class test of the compound a child combinator joins to the subject.
  static const SimpleTest* required_parent_class(const CompiledSelector& compiled) {
    const size_t n = compiled.combinators.size();
    if (n < 3 || compiled.combinators[n - 2] != '>') return nullptr;
    for (const SimpleTest& t : compiled.tests[n - 3])
      if (t.kind == SimpleTest::Kind::Class) return &t;
    return nullptr;
  }

  RuleIndex& index_;
  const RuleList& rules_;
};

template <class Map>
size_t entries_in(const Map& map) {
  size_t n = 0;
  for (const auto& [key, list] : map) n += list.size();
  return n;
}

}  // namespace

uint64_t ancestor_hash(int kind, std::string_view name) {
  uint64_t h = base::fx_add(0, static_cast<uint64_t>(kind));
  h = base::fx_add(h, 1);
  for (char c : name) h = base::fx_add(base::fx_add(h, static_cast<uint8_t>(base::ascii_lower(c))), 1);
  return h;
}

namespace {

// Walks the tokens from the one before the last (the subject, which the
// bucket key covers) towards the first: a sibling combinator ends the walk,
// since what lies before it need not be an ancestor.
template <class CombinatorAt, class PartsAt>
std::vector<uint64_t> hashes_of_ancestors(size_t tokens, CombinatorAt combinator_at, PartsAt parts_at) {
  std::vector<uint64_t> hashes;
  for (size_t i = tokens >= 1 ? tokens - 1 : 0; i-- > 0;) {
    const char combinator = combinator_at(i);
    if (combinator == '+' || combinator == '~') break;
    if (combinator == '>') continue;
    for (const std::string& raw : parts_at(i)) {
      std::string_view part = std::string_view(raw).substr(0, raw.find_first_of(":["));
      if (part.empty()) continue;
      if (part[0] == '.' || part[0] == '#') {
        if (part.size() > 1 && is_identifier(part.substr(1))) hashes.push_back(ancestor_hash(part[0] == '.' ? 1 : 2, part.substr(1)));
      } else if (part != "*" && is_identifier(part)) {
        hashes.push_back(ancestor_hash(0, part));
      }
    }
  }
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

char combinator_of(std::string_view token) {
  return token == "+" || token == ">" || token == "~" ? token[0] : '\0';
}

}  // namespace

std::vector<uint64_t> ancestor_hashes(std::string_view selector) {
  std::vector<std::string_view> tokens = selector_tokens(trim(selector));
  return hashes_of_ancestors(
      tokens.size(), [&](size_t i) { return combinator_of(tokens[i]); },
      [&](size_t i) { return split_compound(tokens[i]); });
}

std::vector<uint64_t> compiled_ancestor_hashes(const CompiledSelector& compiled) {
  return hashes_of_ancestors(
      compiled.combinators.size(), [&](size_t i) { return compiled.combinators[i]; },
      [&](size_t i) -> const std::vector<std::string>& { return *compiled.compounds[i]; });
}

CompiledSheets compile_sheets(std::string_view author_sheet, float viewport_width, bool quirks, bool dark_scheme,
                              std::string_view element_hiding, const std::vector<ShadowSheet>& shadow_sheets) {
  auto rules = std::make_shared<RuleList>();
  auto append = [&](std::string_view text, uint64_t origin, uint64_t scope, bool important) {
    // Quirks Mode §3.9: only authors' bare numbers are pixels.
    const bool quirky = quirks && origin != kUserAgentOrigin;
    for (StyleRule& rule : parse_stylesheet(text, viewport_width)) {
      std::erase_if(rule.declarations, [&](Declaration& d) {
        AuthorLengths lengths = author_lengths_in_mode(d.property, d.value, quirky);
        if (lengths.in_px) d.value = std::move(*lengths.in_px);
        return !lengths.valid;
      });
      if (rule.declarations.empty()) continue;
      for (Declaration& d : rule.declarations) {
        if (important) d.important = true;
        hold_declaration_text(d);
      }
      rules->push_back({origin, scope, std::move(rule)});
    }
  };
  append(user_agent_sheet(), kUserAgentOrigin, 0, false);
  if (quirks) append(quirks_sheet(), kUserAgentOrigin, 0, false);
  if (dark_scheme) append(dark_scheme_sheet(), kUserAgentOrigin, 0, false);
  // Element hiding must hold against the page: its declarations are important
  // user-agent declarations, which win over the page's normal and important ones.
  if (!element_hiding.empty()) append(element_hiding, kUserAgentOrigin, 0, true);
  append(author_sheet, kAuthorOrigin, 0, false);
  for (const ShadowSheet& sheet : shadow_sheets)
    if (!trim(sheet.text).empty()) append(sheet.text, kShadowOrigin, sheet.root, false);

  auto index = std::make_shared<RuleIndex>();
  IndexBuilder builder(*index, *rules);
  for (size_t r = 0; r < rules->size(); ++r) {
    const std::vector<std::string>& selectors = (*rules)[r].rule.selectors;
    for (size_t s = 0; s < selectors.size(); ++s)
      builder.add(static_cast<uint32_t>(r), static_cast<uint32_t>(s), selectors[s], (*rules)[r].origin);
  }
  index->subjects.reserve(index->compiled.size());
  for (const auto& compiled : index->compiled) index->subjects.push_back(subject_filter(*compiled));
  if (cascade_profile_enabled()) {
    base::diag("index", "universal=" + std::to_string(index->universal.size()) +
                            " pseudo=" + std::to_string(index->pseudo.size()) +
                            " tags=" + std::to_string(entries_in(index->tags)) +
                            " classes=" + std::to_string(entries_in(index->classes)) +
                            " ids=" + std::to_string(entries_in(index->ids)) +
                            " attributes=" + std::to_string(entries_in(index->attributes)) +
                            " parent-classes=" + std::to_string(entries_in(index->parent_classes)) +
                            " keys=" + std::to_string(index->hashes.size()));
  }
  return {std::move(rules), std::move(index)};
}

}  // namespace css
