// Selector compilation and right-to-left matching without backtracking
// (Selectors 4 §16 combinators, §6 attribute selectors).
#include <algorithm>

#include "base/ascii.h"
#include "css/pseudo_class.h"
#include "css/selector.h"
#include "lib/text_scan.h"

namespace css {

namespace {

bool is_combinator(std::string_view token) { return token == "+" || token == ">" || token == "~"; }

// Combinator tokens share this one empty list, which keeps the compound and test arrays aligned
// with the token indexes.
const CompoundParts& empty_parts() {
  static const CompoundParts empty = std::make_shared<const std::vector<std::string>>();
  return empty;
}

bool has_space_token(std::string_view value, std::string_view wanted) {
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && is_html_space(value[i])) ++i;
    size_t start = i;
    while (i < value.size() && !is_html_space(value[i])) ++i;
    // Whole words only: "foo" is found in "bar foo" but not in "foobar".
    if (i > start && value.substr(start, i - start) == wanted) return true;
  }
  return false;
}

// HTML §4.16.2: attributes whose values selectors match ASCII
// case-insensitively on HTML elements in HTML documents, unless the selector
// says `s`. Sorted for the binary search.
constexpr std::string_view kCaseInsensitiveHtmlAttributes[] = {
    "accept",    "accept-charset", "align",    "alink",   "axis",     "bgcolor",  "charset",  "checked",
    "clear",     "codetype",       "color",    "compact", "declare",  "defer",    "dir",      "direction",
    "disabled",  "enctype",        "face",     "frame",   "hreflang", "http-equiv", "lang",   "language",
    "link",      "media",          "method",   "multiple", "nohref",  "noresize", "noshade",  "nowrap",
    "readonly",  "rel",            "rev",      "rules",   "scope",    "scrolling", "selected", "shape",
    "target",    "text",           "type",     "valign",  "valuetype", "vlink"};

bool is_case_insensitive_html_attribute(std::string_view name) {
  // The binary search needs sorted names, so an entry added out of order stops the build. The
  // table is lower case, hence the lowering of the name.
  static_assert(std::ranges::is_sorted(kCaseInsensitiveHtmlAttributes));
  if (name.size() > 14) return false;  // longer than "accept-charset"
  return std::ranges::binary_search(kCaseInsensitiveHtmlAttributes, base::to_ascii_lower(name));
}

// Splits one bracketed part into name, operator and wanted value. For [type="A" i] the inner text
// is type="A" i; the flag is cut off and sets fold_case, "=" splits the rest, and the quotes go,
// leaving the name type and the wanted value "a".
SimpleTest attribute_test(std::string_view part) {
  SimpleTest test;
  test.kind = SimpleTest::Kind::Attribute;
  // The closing bracket, when written (one the selector's end closes has none).
  std::string_view inner = trim(part.substr(1, part.size() - (part.ends_with(']') ? 2 : 1)));
  bool fold_case = false, flagged = false;
  if (inner.size() > 1) {
    std::string_view tail = inner.substr(inner.size() - 2);
    flagged = tail == " i" || tail == " I" || tail == " s" || tail == " S";
    // A trailing letter is a flag only when an "=" comes before it; otherwise it stays part of the
    // inner text.
    flagged = flagged && inner.substr(0, inner.size() - 2).find('=') != std::string_view::npos;
    if (flagged) {
      fold_case = tail[1] == 'i' || tail[1] == 'I';
      inner = trim_end(inner.substr(0, inner.size() - 2));
    }
  }
  using Op = SimpleTest::Op;
  struct Operator {
    std::string_view text;
    Op op;
  };
  // "=" has to be tried last because the other operators contain it: for lang|=en it would match
  // first and leave the name as "lang|".
  static constexpr Operator kOperators[] = {{"~=", Op::Includes}, {"^=", Op::Prefix},    {"$=", Op::Suffix},
                                            {"*=", Op::Substring}, {"|=", Op::DashMatch}, {"=", Op::Equals}};
  for (const Operator& candidate : kOperators) {
    size_t at = inner.find(candidate.text);
    if (at == std::string_view::npos) continue;
    test.op = candidate.op;
    test.fold_case = fold_case;
    test.text = trim(inner.substr(0, at));
    std::string_view written = strip_quote_runs(trim(inner.substr(at + candidate.text.size())));
    std::string wanted;
    for (size_t i = 0; i < written.size();) {
      if (written[i] == '\\') {
        // The helper appends the decoded character and returns the index at which reading goes on.
        i = append_css_escape(written, i, wanted);
      } else {
        wanted += written[i];
        ++i;
      }
    }
    // Lowered once here, so that matching with the i flag has only the attribute's value left to
    // fold.
    test.wanted = fold_case ? base::to_ascii_lower(wanted) : std::move(wanted);
    // Either written flag switches the HTML list off: i already folds, and s asks for an exact
    // comparison.
    test.html_fold_case = !flagged && is_case_insensitive_html_attribute(test.text);
    return test;
  }
  test.text = inner;
  return test;
}

bool match_attribute(const dom::Document& doc, dom::NodeId node, const dom::ElementData& element,
                     const SimpleTest& test) {
  using Op = SimpleTest::Op;
  if (test.op == Op::Exists) return doc.get_attribute(node, test.text).has_value();
  auto actual = doc.get_attribute(node, test.text);
  if (!actual) return false;
  // Declared outside the branches because value and wanted may view into them until the end of the
  // function.
  std::string folded_actual, folded_wanted;
  std::string_view value = *actual;
  std::string_view wanted = test.wanted;
  if (test.fold_case) {
    folded_actual = base::to_ascii_lower(value);
    value = folded_actual;
  } else if (test.html_fold_case && element.ns == dom::kHtmlNamespace && !doc.is_xml()) {
    // This folding depends on the element and the document, not on the selector alone, so it is
    // decided at match time and both sides are lowered here.
    folded_actual = base::to_ascii_lower(value);
    folded_wanted = base::to_ascii_lower(wanted);
    value = folded_actual;
    wanted = folded_wanted;
  }
  switch (test.op) {
    case Op::Equals: return value == wanted;
    case Op::DashMatch:
      // With "en" wanted, "en" and "en-US" match but "english" does not, since the next character
      // must be a hyphen.
      return value == wanted ||
             (value.starts_with(wanted) && value.size() > wanted.size() && value[wanted.size()] == '-');
    default: break;
  }
  // Every string starts with, ends with and contains the empty string, so without this line an
  // empty wanted value would match any value for those operators. Equals and DashMatch were
  // settled above and can still match an empty attribute.
  if (wanted.empty()) return false;
  switch (test.op) {
    case Op::Includes: return has_space_token(value, wanted);
    case Op::Prefix: return value.starts_with(wanted);
    case Op::Suffix: return value.ends_with(wanted);
    default: return value.find(wanted) != std::string_view::npos;
  }
}

// Whether a word of the class attribute is exactly `name`; the substring
// search settles most misses before the words are cut.
bool match_class(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto classes = doc.get_attribute_exact(node, "class");
  if (!classes || classes->find(name) == std::string_view::npos) return false;
  return for_each_word(*classes, [&](std::string_view word) { return word == name; });
}

// How deep argument items are being compiled on this thread: items below the
// depth at which matching stops are left to the text path, so a hostile
// nesting never deepens the stack here.
thread_local int items_depth = 0;

// Compiles the argument list of the three listed pseudo-classes; for others items stays null. It
// recurses through compile_selector, which calls back here for each part of each item, and
// items_depth counts those levels.
void compile_items(SimpleTest& test) {
  using K = PseudoClassKind;
  if (test.pseudo != K::Is && test.pseudo != K::Not && test.pseudo != K::Host) return;
  if (items_depth > kMaxSelectorNesting) return;
  ++items_depth;
  auto items = std::make_shared<SelectorItems>();
  // An empty item is stored as a null pointer, so it keeps its place in the list instead of
  // vanishing.
  for (std::string_view item : selector_list_items(test.argument))
    items->push_back(item.empty() ? nullptr : compile_selector(item));
  --items_depth;
  test.items = std::move(items);
}

SimpleTest simple_test(std::string_view part) {
  using Kind = SimpleTest::Kind;
  SimpleTest test;
  test.text = part;
  // An empty part has no first character to read; it takes the '\0' path and ends as a tag test
  // with empty text.
  switch (part.empty() ? '\0' : part[0]) {
    case '#':
      test.kind = Kind::Id;
      test.text = part.substr(1);
      return test;
    case '.':
      test.kind = Kind::Class;
      test.text = part.substr(1);
      return test;
    case ':':
      if (auto parts = pseudo_class_parts(part)) {
        test.kind = Kind::PseudoClass;
        test.wanted = std::move(parts->name);
        test.argument = parts->argument;
        test.pseudo = pseudo_class_kind(test.wanted);
      } else {
        // A pseudo-class that cannot be split into its parts makes the whole compound fail, rather
        // than being skipped and letting the other tests decide.
        test.kind = Kind::Never;
      }
      return test;
    case '*':
      if (part.size() == 1) return test;
      break;
    case '[':
      if (part.size() > 1 && part.back() == ']') return attribute_test(part);
      break;
  }
  test.kind = Kind::Tag;
  return test;
}

bool match_test(const dom::Document& doc, dom::NodeId node, const dom::ElementData& element, const SimpleTest& test) {
  switch (test.kind) {
    case SimpleTest::Kind::Any: return true;
    case SimpleTest::Kind::Id: {
      // Ids are compared exactly, unlike tag names below, which ignore ASCII case.
      auto id = doc.get_attribute_exact(node, "id");
      return id && *id == test.text;
    }
    case SimpleTest::Kind::Class: return match_class(doc, node, test.text);
    case SimpleTest::Kind::PseudoClass:
      return match_pseudo_class_kind(doc, node, test.pseudo, test.wanted, test.argument, test.items.get());
    case SimpleTest::Kind::Attribute: return match_attribute(doc, node, element, test);
    case SimpleTest::Kind::Never: return false;
    case SimpleTest::Kind::Tag: break;
  }
  return base::equals_ignore_ascii_case(test.text, element.tag);
}

// All tests must pass, so an empty list accepts any element; nodes that are not elements fail
// first.
bool match_compound(const dom::Document& doc, dom::NodeId node, const std::vector<SimpleTest>& tests) {
  const dom::ElementData* element = doc.node(node).element();
  if (element == nullptr) return false;
  for (const SimpleTest& test : tests)
    if (!match_test(doc, node, *element, test)) return false;
  return true;
}

// The element children of the node's parent, or the node alone.
std::span<const dom::NodeId> sibling_span(const dom::Document& doc, dom::NodeId node, dom::NodeId& alone) {
  auto parent = doc.parent(node);
  if (!parent) {
    // The span points at the caller's variable, which therefore has to live as long as the span is
    // used.
    alone = node;
    return {&alone, 1};
  }
  return doc.node(*parent).children;
}

}  // namespace

// Builds arrays that share the token index. For "ul > li" the tokens are ul, > and li, the
// combinators are '\0', '>' and '\0', and the tests in the middle slot are empty. match_compiled
// relies on this alignment when it steps by index.
std::shared_ptr<const CompiledSelector> compile_selector(std::string_view selector) {
  auto compiled = std::make_shared<CompiledSelector>();
  // Made afresh: a sheet's selectors are nearly all distinct, so a cache of
  // their token lists would only copy each text once more as its key.
  compiled->tokens = make_selector_tokens(selector);
  const size_t n = compiled->tokens->size();
  compiled->compounds.reserve(n);
  compiled->combinators.reserve(n);
  compiled->tests.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string& token = (*compiled->tokens)[i];
    bool combinator = is_combinator(token);
    compiled->combinators.push_back(combinator ? token[0] : '\0');
    compiled->compounds.push_back(combinator ? empty_parts() : cached_compound_parts(token));
    compiled->tests[i].reserve(compiled->compounds.back()->size());
    for (const std::string& part : *compiled->compounds.back()) {
      compiled->tests[i].push_back(simple_test(part));
      compile_items(compiled->tests[i].back());
    }
  }
  return compiled;
}

// Tests one compound given as its parts. The tests are built on each call and their items are not
// compiled, so pseudo-classes are matched from their argument text.
bool match_selector(const dom::Document& doc, dom::NodeId node, std::span<const std::string> parts) {
  const dom::ElementData* element = doc.node(node).element();
  if (element == nullptr) return false;
  for (const std::string& part : parts)
    if (!match_test(doc, node, *element, simple_test(part))) return false;
  return true;
}

// Tests the last compound on the node itself, then moves left through the tokens while current
// moves through the tree. For "ul > li a" the tokens are ul, >, li, a: a is tested first, i = 2
// finds li among the ancestors, i = 1 is '>' and tests the parent of that li against ul, and i =
// -1 ends the loop with a match.
bool match_compiled(const dom::Document& doc, dom::NodeId node, const CompiledSelector& selector) {
  const auto n = static_cast<ptrdiff_t>(selector.combinators.size());
  // The check for zero tokens must come first, as the index n - 1 would be out of range; an empty
  // selector matches nothing.
  if (n == 0 || !match_compound(doc, node, selector.tests[n - 1])) return false;
  dom::NodeId current = node;
  ptrdiff_t i = n - 2;
  while (i >= 0) {
    const char combinator = selector.combinators[i];
    if (combinator == '+' || combinator == '~') {
      // A combinator in first place has no compound to its left, and tests[i - 1] would be read
      // out of range.
      if (i == 0) return false;
      dom::NodeId alone;
      std::span<const dom::NodeId> siblings = sibling_span(doc, current, alone);
      auto pos = std::find(siblings.begin(), siblings.end(), current);
      if (pos == siblings.end()) return false;
      bool found = false;
      for (auto it = pos; it != siblings.begin();) {
        --it;
        // Text and comments between elements are passed over, so for '+' the entry that counts is
        // the nearest element before the current one.
        if (!doc.node(*it).is_element()) continue;
        if (match_compound(doc, *it, selector.tests[i - 1])) {
          current = *it;
          found = true;
          break;
        }
        if (combinator == '+') break;  // only the entry just before counts
      }
      if (!found) return false;
      // Two tokens are used up here, the combinator and the compound on its left.
      i -= 2;
    } else if (combinator == '>') {
      if (i == 0) return false;
      auto parent = doc.parent(current);
      if (!parent || !doc.contains(*parent) || !match_compound(doc, *parent, selector.tests[i - 1])) return false;
      current = *parent;
      i -= 2;
    } else {
      // No combinator token here means a descendant relation, so tests[i] is itself the compound
      // to find, and only one token is used up below.
      auto ancestor = doc.parent(current);
      if (!ancestor) return false;
      while (true) {
        // Ancestors that are not elements are stepped over, not treated as the end of the chain.
        if (doc.node(*ancestor).is_element() && match_compound(doc, *ancestor, selector.tests[i])) break;
        ancestor = doc.parent(*ancestor);
        if (!ancestor) return false;
      }
      current = *ancestor;
      i -= 1;
    }
  }
  return true;
}

// Keeps the order and any duplicates of the input. The contains check comes first so that an id
// outside the document is never looked up.
std::vector<dom::NodeId> keep_elements(std::span<const dom::NodeId> nodes, const dom::Document& doc) {
  std::vector<dom::NodeId> out;
  for (dom::NodeId id : nodes)
    if (doc.contains(id) && doc.node(id).is_element()) out.push_back(id);
  return out;
}

bool matches_selector_text(const dom::Document& doc, dom::NodeId node, std::string_view selector) {
  // Has to come before matching: it drops class tokens cached for another document or for another
  // node count.
  stamp_query_document(doc);
  return match_compiled(doc, node, *cached_compiled_selector(selector));
}

std::vector<dom::NodeId> collect_matching(std::span<const dom::NodeId> nodes, const dom::Document& doc,
                                          std::string_view selector) {
  std::vector<dom::NodeId> out;
  // Compiled once for all nodes; the result keeps the order in which the nodes were given.
  auto compiled = compile_selector(selector);
  for (dom::NodeId id : nodes) {
    stamp_query_document(doc);
    if (match_compiled(doc, id, *compiled)) out.push_back(id);
  }
  return out;
}

}  // namespace css
