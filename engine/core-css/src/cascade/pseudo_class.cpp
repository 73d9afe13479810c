// Pseudo-class matching (Selectors 4): logical combinations, structure and
// position, links, hover and focus, language and direction, shadow hosts and
// form-control states, all decided from attributes and the tree.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "css/document_scans.h"
#include "css/pseudo_class.h"
#include "css/selector.h"
#include "css/stylesheet.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Depth of selector arguments being matched on this thread. match_kind and positional both raise
// it through NestingGuard, so the limit covers any mix of the two.
thread_local int selector_nesting = 0;

// The scoping root of the query running, if any (ScopingRoot).
thread_local const dom::Document* scoping_doc = nullptr;
// Read only after scoping_doc has been found to be the document at hand, so the initial 0 is not
// taken for a chosen node.
thread_local dom::NodeId scoping_root = 0;

// Counts one level of selector-argument nesting for the life of the guard.
class NestingGuard {
 public:
  // The level is counted before too_deep is asked, so exactly kMaxSelectorNesting levels are
  // allowed. The destructor undoes it on every way out, the too-deep return included. Copying is
  // deleted because a copy would lower the count without having raised it.
  NestingGuard() { ++selector_nesting; }
  ~NestingGuard() { --selector_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool too_deep() const { return selector_nesting > kMaxSelectorNesting; }
};

// The name is looked up as given, so callers must pass it in lower case.
std::optional<std::string_view> attr(const dom::Document& doc, dom::NodeId node, std::string_view lower_name) {
  return doc.get_attribute_exact(node, lower_name);
}

bool has_attr(const dom::Document& doc, dom::NodeId node, std::string_view lower_name) {
  return attr(doc, node, lower_name).has_value();
}

// A missing attribute and an empty one both give an empty string. Callers that must tell them
// apart use attr or has_attr.
std::string lower_attr(const dom::Document& doc, dom::NodeId node, std::string_view lower_name) {
  return base::to_ascii_lower(attr(doc, node, lower_name).value_or(""));
}

// The items are views into the argument and must not outlive its text.
std::vector<std::string_view> items_of(std::string_view argument) {
  std::vector<std::string_view> items;
  for (std::string_view piece : split_top_level_commas(argument)) items.push_back(trim(piece));
  return items;
}

// An empty item, as an empty argument gives, matches nothing and is never handed to the selector
// matcher.
bool item_matches(const dom::Document& doc, dom::NodeId node, std::string_view item) {
  return !item.empty() && matches_selector_text(doc, node, item);
}

bool any_item_matches(const dom::Document& doc, dom::NodeId node, std::string_view argument) {
  for (std::string_view item : selector_list_items(argument))
    if (item_matches(doc, node, item)) return true;
  return false;
}

bool is_link(const dom::Document& doc, dom::NodeId node, std::string_view lower_tag) {
  // The href attribute is what makes the element a link: an `a` without one is not matched by
  // :link, and an empty href still counts.
  return (lower_tag == "a" || lower_tag == "area" || lower_tag == "link") && has_attr(doc, node, "href");
}

// :has() (Selectors 4 §4.5), relative to the element.
bool relative_item_matches(const dom::Document& doc, dom::NodeId node, std::string_view item) {
  // The leading combinator picks the candidates: `>` the element's children, `+` the next element
  // sibling, `~` all later ones. Without a combinator, all descendants are tried.
  item = trim(item);
  if (item.empty()) return false;
  char lead = item[0];
  if (lead == '+' || lead == '~' || lead == '>') {
    std::string_view rest = trim(item.substr(1));
    // A combinator with nothing after it matches nothing.
    if (rest.empty()) return false;
    if (lead == '>') {
      for (dom::NodeId child : doc.node(node).children)
        if (doc.node(child).is_element() && matches_selector_text(doc, child, rest)) return true;
      return false;
    }
    std::vector<dom::NodeId> siblings = element_siblings(doc, node);
    auto pos = std::find(siblings.begin(), siblings.end(), node);
    // An element missing from its own sibling list has no next sibling to look at. This check also
    // keeps `pos + 1` below from stepping past the end.
    if (pos == siblings.end()) return false;
    if (lead == '+') return pos + 1 != siblings.end() && matches_selector_text(doc, *(pos + 1), rest);
    for (auto it = pos + 1; it != siblings.end(); ++it)
      if (matches_selector_text(doc, *it, rest)) return true;
    return false;
  }
  // An explicit stack walks the subtree, so a deep tree uses no call stack. Children are pushed in
  // reverse to be popped in document order, and the walk stops at the first match. The element
  // itself is never a candidate.
  std::vector<dom::NodeId> stack(doc.node(node).children.rbegin(), doc.node(node).children.rend());
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(id);
    if (n.is_element() && matches_selector_text(doc, id, item)) return true;
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  return false;
}

std::pair<std::string_view, std::optional<std::string_view>> split_nth_argument(std::string_view argument) {
  // The lowered copy only serves to find the keyword in any case. ASCII lowering keeps byte
  // offsets, so the cuts are made in the original text and the selector keeps its case: "2n+1 OF
  // .Item" gives "2n+1" and ".Item".
  std::string lower = base::to_ascii_lower(argument);
  size_t of = lower.find(" of ");
  if (of == std::string::npos) return {trim(argument), std::nullopt};
  return {trim(argument.substr(0, of)), trim(argument.substr(of + 4))};
}

// One routine serves the four :nth names, told apart by the name itself: "nth-last-of-type" sets
// both flags. `name` must therefore be in lower case and belong to the kind being matched.
bool positional(const dom::Document& doc, dom::NodeId node, std::string_view name, std::string_view argument) {
  bool of_type = name.ends_with("of-type");
  bool from_end = name.starts_with("nth-last");
  std::string_view formula = trim(argument);
  std::optional<std::string_view> selector;
  // Only the child forms take an "of" selector. For the of-type forms the whole argument is the
  // formula.
  if (!of_type) std::tie(formula, selector) = split_nth_argument(argument);
  if (!selector) {
    int64_t position = sibling_position(doc, node, of_type, from_end);
    // Positions count from 1, so a position of 0 or less fails before the formula is tried.
    return position > 0 && nth_matches(formula, position);
  }
  std::vector<dom::NodeId> list = element_siblings(doc, node);
  {
    // The selector may hold further functional pseudo-classes, so filtering counts as a nesting
    // level. The block ends the guard before the formula is worked out.
    NestingGuard guard;
    if (guard.too_deep()) return false;
    // Only siblings that match the selector are counted, and the element must be one of them
    // itself.
    list = collect_matching(list, doc, *selector);
    if (std::find(list.begin(), list.end(), node) == list.end()) return false;
  }
  auto pos = std::find(list.begin(), list.end(), node);
  if (pos == list.end()) return false;
  auto index = static_cast<int64_t>(pos - list.begin());
  // `index` counts from 0. At index 1 of 4 matching siblings, the position is 2 from the start and
  // 4 - 1 = 3 from the end.
  int64_t position = from_end ? static_cast<int64_t>(list.size()) - index : index + 1;
  return nth_matches(formula, position);
}

// Focus shows only on the focused element, and here only where text is typed: a textarea, an
// editable element or a text-entry input. A contenteditable attribute with any value but "false"
// counts, an empty one too. An input without a type is taken as "text".
bool focus_visible(const dom::Document& doc, dom::NodeId node, std::string_view lower_tag) {
  if (doc.focused() != node) return false;
  if (lower_tag == "textarea") return true;
  if (auto editable = attr(doc, node, "contenteditable"); editable && !base::equals_ignore_ascii_case(*editable, "false"))
    return true;
  if (lower_tag != "input") return false;
  std::string type = base::to_ascii_lower(attr(doc, node, "type").value_or("text"));
  return is_text_entry_input_type(type);
}

// Only the wanted ranges are lowered, so `language` must already be in lower case. An element with
// no known language matches no range.
bool lang_list_matches(std::string_view argument, std::string_view language) {
  if (language.empty()) return false;
  for (std::string_view raw : split_top_level_commas(argument)) {
    std::string_view item = strip_quote_runs(trim(raw));
    if (item.empty()) continue;
    std::string wanted = base::to_ascii_lower(item);
    // A range matches the whole tag or a prefix that ends at a hyphen: "en" matches "en" and
    // "en-us", but not "eng". The size test comes first, so the index is in bounds.
    if (language == wanted ||
        (language.size() > wanted.size() && language.starts_with(wanted) && language[wanted.size()] == '-'))
      return true;
  }
  return false;
}

// The nearest dir of "rtl" or "ltr" wins, starting at the element itself. Any other value is
// passed over and the walk goes on up; with none found the answer is "ltr". The views returned are
// of literals, so they outlive the local string.
std::string_view direction(const dom::Document& doc, dom::NodeId node) {
  for (std::optional<dom::NodeId> at = node; at; at = doc.parent(*at)) {
    std::string dir = base::to_ascii_lower(trim(attr(doc, *at, "dir").value_or("")));
    if (dir == "rtl") return "rtl";
    if (dir == "ltr") return "ltr";
  }
  return "ltr";
}

bool is_submit_type(std::string_view type) { return base::equals_ignore_ascii_case(type, "submit"); }

bool is_form_default_button(const dom::Document& doc, dom::NodeId node) {
  for (auto at = doc.parent(node); at; at = doc.parent(*at)) {
    // The nearest form ancestor settles the answer; forms further out are not asked. The default
    // button is that form's first submit control.
    if (doc.node(*at).is_element() && doc.tag(*at) == "form") return first_submit_control(doc, *at) == node;
  }
  return false;
}

bool is_validated(std::string_view lower_tag) {
  return lower_tag == "form" || lower_tag == "input" || lower_tag == "select" || lower_tag == "textarea";
}

bool is_invalid(const dom::Document& doc, dom::NodeId node) {
  // The one constraint checked is `required`: the element is invalid when its value attribute is
  // missing or blank after trimming.
  return has_attr(doc, node, "required") && trim(attr(doc, node, "value").value_or("")).empty();
}

// :read-write and :read-only both rest on this test, so a change here moves an element from one to
// the other.
bool read_write(const dom::Document& doc, dom::NodeId node, std::string_view lower_tag) {
  return is_text_entry_control(doc, node, lower_tag) && !has_attr(doc, node, "readonly") && !is_disabled(doc, node);
}

// An item that holds no compiled selector is skipped, and the other items can still match.
bool any_compiled_item_matches(const dom::Document& doc, dom::NodeId node, const SelectorItems& items) {
  for (const auto& item : items)
    if (item && match_compiled(doc, node, *item)) return true;
  return false;
}

// One selector-list argument, from its compiled items when there are some.
bool any_of_argument(const dom::Document& doc, dom::NodeId node, std::string_view argument, const SelectorItems* items) {
  // Null means that nothing was compiled and the text is parsed. A list that is present but empty
  // is not null: it matches nothing, and the text is not consulted.
  return items != nullptr ? any_compiled_item_matches(doc, node, *items) : any_item_matches(doc, node, argument);
}

struct NamedKind {
  std::string_view name;
  PseudoClassKind kind;
};

// Names must be in lower case, since the lookup compares them exactly. Several names can share a
// kind, as the :is() family does. A new kind also needs a case in match_kind, or it ends in the
// default there and matches nothing.
constexpr NamedKind kPseudoClassNames[] = {
    {"is", PseudoClassKind::Is},
    {"where", PseudoClassKind::Is},
    {"matches", PseudoClassKind::Is},
    {"any", PseudoClassKind::Is},
    {"-webkit-any", PseudoClassKind::Is},
    {"not", PseudoClassKind::Not},
    {"has", PseudoClassKind::Has},
    {"host", PseudoClassKind::Host},
    {"root", PseudoClassKind::Root},
    {"scope", PseudoClassKind::Scope},
    {"empty", PseudoClassKind::Empty},
    {"first-child", PseudoClassKind::FirstChild},
    {"last-child", PseudoClassKind::LastChild},
    {"only-child", PseudoClassKind::OnlyChild},
    {"first-of-type", PseudoClassKind::FirstOfType},
    {"last-of-type", PseudoClassKind::LastOfType},
    {"only-of-type", PseudoClassKind::OnlyOfType},
    {"nth-child", PseudoClassKind::NthChild},
    {"nth-last-child", PseudoClassKind::NthLastChild},
    {"nth-of-type", PseudoClassKind::NthOfType},
    {"nth-last-of-type", PseudoClassKind::NthLastOfType},
    {"link", PseudoClassKind::Link},
    {"any-link", PseudoClassKind::AnyLink},
    {"hover", PseudoClassKind::Hover},
    {"focus", PseudoClassKind::Focus},
    {"focus-within", PseudoClassKind::FocusWithin},
    {"focus-visible", PseudoClassKind::FocusVisible},
    {"lang", PseudoClassKind::Lang},
    {"dir", PseudoClassKind::Dir},
    {"enabled", PseudoClassKind::Enabled},
    {"disabled", PseudoClassKind::Disabled},
    {"checked", PseudoClassKind::Checked},
    {"default", PseudoClassKind::Default},
    {"required", PseudoClassKind::Required},
    {"optional", PseudoClassKind::Optional},
    {"valid", PseudoClassKind::Valid},
    {"invalid", PseudoClassKind::Invalid},
    {"read-write", PseudoClassKind::ReadWrite},
    {"read-only", PseudoClassKind::ReadOnly},
    {"placeholder-shown", PseudoClassKind::PlaceholderShown},
    {"defined", PseudoClassKind::Defined},
};

bool match_kind(const dom::Document& doc, dom::NodeId node, PseudoClassKind kind, std::string_view name,
                std::string_view argument, const SelectorItems* items) {
  using K = PseudoClassKind;
  // This first switch settles the kinds that do not need the lowered tag. A kind not listed breaks
  // out to the second switch.
  switch (kind) {
    case K::Is:
    case K::Not:
    case K::Has:
    case K::Host: {
      NestingGuard guard;
      // This must come before the negation of :not. Otherwise a :not nested too deep would turn
      // the failure into a match.
      if (guard.too_deep()) return false;
      if (kind == K::Not) return !any_of_argument(doc, node, argument, items);
      if (kind == K::Has) {
        // :has works from the argument's text even when compiled items are given, because its
        // items may start with a combinator and are relative to the element.
        for (std::string_view item : items_of(argument))
          if (relative_item_matches(doc, node, item)) return true;
        return false;
      }
      // The element must have a shadow root. A bare :host needs nothing more, while :host(...)
      // also needs one of its items to match the element.
      if (kind == K::Host)
        return doc.shadow_root_of(node).has_value() && (argument.empty() || any_of_argument(doc, node, argument, items));
      return any_of_argument(doc, node, argument, items);
    }
    case K::Scope:
      // The document's address is compared, so a scoping root set for another document is ignored
      // and :scope falls back to the html element.
      if (scoping_doc == &doc) return node == scoping_root;
      return base::equals_ignore_ascii_case(doc.tag(node), "html");
    case K::Root: return base::equals_ignore_ascii_case(doc.tag(node), "html");
    case K::Empty: return is_empty_element(doc, node);
    case K::FirstChild: return sibling_position(doc, node, false, false) == 1;
    case K::FirstOfType: return sibling_position(doc, node, true, false) == 1;
    case K::LastChild: return sibling_position(doc, node, false, true) == 1;
    case K::LastOfType: return sibling_position(doc, node, true, true) == 1;
    case K::OnlyChild: return is_only_sibling(doc, node, false);
    case K::OnlyOfType: return is_only_sibling(doc, node, true);
    case K::NthChild:
    case K::NthLastChild:
    case K::NthOfType:
    case K::NthLastOfType: return positional(doc, node, name, argument);
    case K::Hover: return is_hovered(node);
    case K::Focus: return doc.focused() == node;
    case K::FocusWithin: {
      auto focused = doc.focused();
      if (!focused) return false;
      // Walks up from the focused element, so the focused element itself and each of its ancestors
      // match.
      for (std::optional<dom::NodeId> at = *focused; at; at = doc.parent(*at))
        if (*at == node) return true;
      return false;
    }
    case K::Lang: return lang_list_matches(argument, element_language(doc, node));
    // direction returns only "ltr" or "rtl", so any other argument matches nothing.
    case K::Dir: return base::to_ascii_lower(trim(argument)) == direction(doc, node);
    case K::Disabled: return is_disabled(doc, node);
    case K::Defined: return true;
    case K::Unknown: return false;  // visited, the pseudo-elements, and every unknown name
    default: break;
  }
  // The rest read the element's tag.
  const std::string lower_tag = base::to_ascii_lower(doc.tag(node));
  static constexpr std::string_view kEnabledTags[] = {"button", "input", "select", "option", "textarea", "optgroup", "fieldset"};
  static constexpr std::string_view kRequirableTags[] = {"input", "select", "textarea"};
  static constexpr std::string_view kReadOnlyTags[] = {"input", "textarea", "select", "button"};
  switch (kind) {
    case K::Link:
    case K::AnyLink: return is_link(doc, node, lower_tag);
    case K::FocusVisible: return focus_visible(doc, node, lower_tag);
    // An element outside this list that is no link is not :enabled, even though it is not disabled
    // either.
    case K::Enabled: return (is_link(doc, node, lower_tag) || one_of(lower_tag, kEnabledTags)) && !is_disabled(doc, node);
    case K::Checked:
    case K::Default: {
      const bool is_default = kind == K::Default;
      // :default reads the attributes (the defaults), :checked the state now.
      if (lower_tag == "option")
        return is_default ? has_attr(doc, node, "selected") : option_selectedness_now(doc, node);
      if (lower_tag == "input") {
        std::string type = lower_attr(doc, node, "type");
        if (type == "radio" || type == "checkbox")
          return is_default ? has_attr(doc, node, "checked") : control_checkedness(doc, node);
        // Other input types are never :checked. A submit or image input can still be :default,
        // when it is its form's first submit control.
        return is_default && (type == "submit" || type == "image") && is_form_default_button(doc, node);
      }
      if (is_default && lower_tag == "button") {
        auto type = attr(doc, node, "type");
        // A button without a type attribute counts as a submit button.
        return (!type || is_submit_type(*type)) && is_form_default_button(doc, node);
      }
      return false;
    }
    case K::Required: return one_of(lower_tag, kRequirableTags) && has_attr(doc, node, "required");
    // :optional is the opposite of :required only among these tags, so a div matches neither.
    // :valid and :invalid are limited by is_validated in the same way.
    case K::Optional: return one_of(lower_tag, kRequirableTags) && !has_attr(doc, node, "required");
    case K::Valid: return is_validated(lower_tag) && !is_invalid(doc, node);
    case K::Invalid: return is_validated(lower_tag) && is_invalid(doc, node);
    case K::ReadWrite: return read_write(doc, node, lower_tag);
    case K::ReadOnly: return one_of(lower_tag, kReadOnlyTags) && !read_write(doc, node, lower_tag);
    case K::PlaceholderShown:
      // Reads the value attribute, where a missing one counts as empty. Unlike in is_invalid the
      // value is not trimmed, so a single space hides the placeholder.
      return is_text_entry_control(doc, node, lower_tag) && has_attr(doc, node, "placeholder") &&
             attr(doc, node, "value").value_or("").empty();
    default: return false;
  }
}

}  // namespace

// The initializers save the outer scope before the body overwrites it, so scopes can nest. The
// document is kept by address and must outlive this object.
ScopingRoot::ScopingRoot(const dom::Document& doc, dom::NodeId root)
    : saved_doc_(scoping_doc), saved_root_(scoping_root) {
  scoping_doc = &doc;
  scoping_root = root;
}

// Puts back what was saved, so scopes must end in the reverse order of their start and on the
// thread that made them.
ScopingRoot::~ScopingRoot() {
  scoping_doc = saved_doc_;
  scoping_root = saved_root_;
}

// Splits a part such as ":NTH-child(2n)" into the name "nth-child" and the argument "2n". Only the
// name is lowered; the argument is a view into `part` and keeps its case. Pseudo-elements written
// with two colons give nothing.
std::optional<PseudoClassParts> pseudo_class_parts(std::string_view part) {
  if (part.size() > 1 && part.starts_with("::")) return std::nullopt;
  size_t colons = part.find_first_not_of(':');
  std::string_view rest = colons == std::string_view::npos ? std::string_view() : part.substr(colons);
  size_t paren = rest.find('(');
  PseudoClassParts parts;
  // Without a parenthesis `paren` is npos, and the min turns that into the whole rest.
  parts.name = base::to_ascii_lower(rest.substr(0, std::min(paren, rest.size())));
  if (paren != std::string_view::npos) {
    parts.argument = rest.substr(paren + 1);
    while (!parts.argument.empty() && parts.argument.back() == ')') parts.argument.remove_suffix(1);
  }
  // Vendor-prefixed names are turned away, except the one that kPseudoClassNames lists.
  if (parts.name.starts_with("-") && parts.name != "-webkit-any") return std::nullopt;
  return parts;
}

// Expects a lowered name without colons. A name not in the table gives Unknown, which matches no
// element.
PseudoClassKind pseudo_class_kind(std::string_view lower_name) {
  for (const NamedKind& named : kPseudoClassNames)
    if (named.name == lower_name) return named.kind;
  return PseudoClassKind::Unknown;
}

std::vector<std::string_view> selector_list_items(std::string_view argument) {
  // One item (the common ":not(.x)") needs no list.
  if (argument.find(',') == std::string_view::npos) return {trim(argument)};
  // The comma may sit inside nested parentheses, so the full split decides, and it cuts only at
  // the top level.
  return items_of(argument);
}

bool match_pseudo_class_kind(const dom::Document& doc, dom::NodeId node, PseudoClassKind kind,
                             std::string_view lower_name, std::string_view argument, const SelectorItems* items) {
  return match_kind(doc, node, kind, lower_name, argument, items);
}

bool match_pseudo_class_named(const dom::Document& doc, dom::NodeId node, std::string_view lower_name,
                              std::string_view argument) {
  // The null items make functional kinds parse their argument's text on each call. Callers with
  // compiled items go through match_pseudo_class_kind.
  return match_kind(doc, node, pseudo_class_kind(lower_name), lower_name, argument, nullptr);
}

bool match_pseudo_class(const dom::Document& doc, dom::NodeId node, std::string_view part) {
  auto parts = pseudo_class_parts(part);
  return parts && match_pseudo_class_named(doc, node, parts->name, parts->argument);
}

// Tells whether position `b` equals a*n + offset for some whole n of 0 or more.
bool nth_matches(std::string_view formula_text, int64_t b) {
  std::string formula = base::to_ascii_lower(trim(formula_text));
  if (formula == "even") return b % 2 == 0;
  if (formula == "odd") return b % 2 != 0;
  auto parse_i64 = [](std::string_view s) -> std::optional<int64_t> {
    // from_chars does not accept a leading plus, so one is removed here. The whole text must be
    // used up, so "2n" is no plain number and goes on to the a*n form.
    if (s.starts_with("+")) s.remove_prefix(1);
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size() || s.starts_with("+")) return std::nullopt;
    if (s.starts_with("-") && s.size() == 1) return std::nullopt;
    return v;
  };
  if (auto exact = parse_i64(formula)) return b == *exact;
  size_t n = formula.find('n');
  if (n == std::string::npos) return false;
  std::string_view before = trim(std::string_view(formula).substr(0, n));
  int64_t a;
  // A bare sign or nothing before the "n" stands for a coefficient of 1 or -1.
  if (before.empty() || before == "+") {
    a = 1;
  } else if (before == "-") {
    a = -1;
  } else {
    a = parse_i64(before).value_or(0);
  }
  // Spaces are dropped so that "2n + 1" leaves "+1", which parses as 1. With nothing after the
  // "n", the offset is 0.
  std::string after;
  for (char c : std::string_view(formula).substr(n + 1))
    if (c != ' ') after += c;
  int64_t offset = parse_i64(after).value_or(0);
  // With a zero coefficient only the offset itself matches. Handling it here also avoids a
  // division by zero.
  if (a == 0) return b == offset;
  // Solves for n, which must be whole and not negative. For "2n+1", position 5 gives 2 and
  // matches, while 4 gives 1.5. For "-n+3", position 2 gives 1 and matches, while 4 gives -1, so
  // only the first three positions match.
  double q = (static_cast<double>(b) - static_cast<double>(offset)) / static_cast<double>(a);
  return q >= 0 && std::floor(q) == q;
}

}  // namespace css
