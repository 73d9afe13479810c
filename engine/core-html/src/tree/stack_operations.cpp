// Insertion and stack steps of tree construction (HTML §13.2.4, §13.2.6.1).
#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "html/parser.h"
#include "tokenizer/text_append.h"
#include "tree_builder.h"

namespace html {

namespace {

bool one_of(std::string_view s, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), s) != names.end();
}

// applet, caption, html, table, td, th, marquee, object, template: the HTML
// elements that bound every scope. Decided by length first: scope tests walk
// the whole stack on every block start tag.
bool is_scope_boundary(std::string_view tag) {
  // The length cases also make the indexing of tag[0] and tag[1] valid. A new boundary name has to
  // go under the case for its own length, or it will not be found.
  switch (tag.size()) {
    case 2: return tag[0] == 't' && (tag[1] == 'd' || tag[1] == 'h');
    case 4: return tag == "html";
    case 5: return tag == "table";
    case 6: return tag == "applet" || tag == "object";
    case 7: return tag == "caption" || tag == "marquee";
    case 8: return tag == "template";
    default: return false;
  }
}

}  // namespace

// The namespace check keeps an SVG title from passing as an HTML title. Nodes that are not
// elements give false.
bool TreeBuilder::is_html_element(dom::NodeId id, std::string_view name) const {
  const dom::ElementData* e = doc_.node(id).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == name;
}

// Unlike is_html_element this ignores the namespace, so an SVG title and an HTML title both match
// "title".
bool TreeBuilder::is_named(dom::NodeId id, std::string_view name) const {
  const dom::ElementData* e = doc_.node(id).element();
  return e && e->tag == name;
}

bool TreeBuilder::is_on_stack(dom::NodeId id) const {
  return std::find(open_elements_.begin(), open_elements_.end(), id) != open_elements_.end();
}

void TreeBuilder::remove_from_stack(dom::NodeId id) {
  auto it = std::find(open_elements_.rbegin(), open_elements_.rend(), id);
  // A reverse iterator's base() points one element further on, hence the std::next. In a, b, c
  // with b to remove, base() would give c and std::next(it).base() gives b. An id that is not on
  // the stack changes nothing, and the tree itself is not touched.
  if (it != open_elements_.rend()) open_elements_.erase(std::next(it).base());
}

dom::NodeId TreeBuilder::adjusted_current_node() const {
  // With one entry left in a fragment parse, that entry is the synthetic html element, and the
  // context element answers for it.
  if (context_element_ && open_elements_.size() == 1) return *context_element_;
  return current_node();
}

// A template's contents live in a Fragment node kept as its first child. It is made on first use
// and found by its kind afterwards, so later calls return the same fragment.
dom::NodeId TreeBuilder::template_contents(dom::NodeId template_element) {
  const auto& children = doc_.node(template_element).children;
  if (!children.empty() && doc_.node(children.front()).kind() == dom::NodeKind::Fragment) return children.front();
  dom::NodeId fragment = doc_.create_fragment();
  if (children.empty())
    (void)doc_.append_child(template_element, fragment);
  else
    (void)doc_.insert_before(template_element, fragment, children.front());
  return fragment;
}

void TreeBuilder::ensure_template_contents(dom::NodeId template_element) { template_contents(template_element); }

// The foster parent (HTML §13.2.6.1, "appropriate place", step 2).
InsertionPlace TreeBuilder::foster_parent_place() {
  std::optional<size_t> last_template, last_table;
  // Walks down from the top and keeps the first hit of each kind, so both indexes name the
  // innermost open template and table.
  for (size_t i = open_elements_.size(); i-- > 0;) {
    if (!last_template && is_html_element(open_elements_[i], "template")) last_template = i;
    if (!last_table && is_html_element(open_elements_[i], "table")) last_table = i;
  }
  // A template opened inside the table wins: for html, body, table, template the indexes are 3 and
  // 2, so the node goes into the template's contents.
  if (last_template && (!last_table || *last_template > *last_table))
    return {template_contents(open_elements_[*last_template]), std::nullopt};
  if (!last_table) return {open_elements_.front(), std::nullopt};
  dom::NodeId table = open_elements_[*last_table];
  // The usual case places the node in the table's parent, directly before the table. A table that
  // has no parent falls to the next line, which uses the element just below it on the stack and so
  // needs one to be there.
  if (auto parent = doc_.parent(table)) return {*parent, table};
  return {open_elements_[*last_table - 1], std::nullopt};
}

InsertionPlace TreeBuilder::insertion_place() {
  dom::NodeId target = current_node();
  if (foster_parenting_ && !open_elements_.empty()) {
    const dom::ElementData* e = doc_.node(target).element();
    // Fostering needs both the flag and a current node that is one of these table parts. With a td
    // or a p as the current node, content goes in normally even while the flag is set.
    if (e && e->ns == dom::kHtmlNamespace && one_of(e->tag, {"table", "tbody", "tfoot", "thead", "tr"}))
      return foster_parent_place();
  }
  if (is_html_element(target, "template")) return {template_contents(target), std::nullopt};
  return {target, std::nullopt};
}

void TreeBuilder::insert_at(const InsertionPlace& place, dom::NodeId node) {
  // An empty before means append as the last child.
  if (place.before)
    (void)doc_.insert_before(place.parent, node, *place.before);
  else
    (void)doc_.append_child(place.parent, node);
}

// Past the depth cap the current node is closed first, so the new element
// becomes its sibling and the tree grows no deeper. A formatting element closed
// this way leaves the list of active formatting elements too: re-creating it
// would only be closed again at once.
void TreeBuilder::make_room_on_stack() {
  // Popping one entry at the cap leaves room for the one push that follows, so insert_html_element
  // does not take the stack past kMaxOpenElements.
  if (open_elements_.size() < kMaxOpenElements) return;
  // Only formatting elements have entries; looking others up would cost a walk
  // of the whole list (markers of closed cells pile up in table soup).
  const dom::ElementData* e = doc_.node(current_node()).element();
  // The list entry has to go before the pop, because afterwards current_node() is a different
  // element.
  if (e && e->ns == dom::kHtmlNamespace && is_formatting_element_name(e->tag))
    if (auto entry = formatting_entry_of(current_node()))
      active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*entry));
  pop();
}

dom::NodeId TreeBuilder::insert_html_element(std::string_view name, const std::vector<TokenAttribute>& attrs) {
  if (name == "selectedcontent") saw_selectedcontent_ = true;
  // Comes before insertion_place() so that the place is worked out from the node left on top after
  // any forced close.
  make_room_on_stack();
  dom::NodeId el = doc_.create_element(name);
  for (const TokenAttribute& a : attrs) doc_.set_attribute(el, a.name, a.value);
  // The place must be taken before the push, or the element would be its own current node.
  insert_at(insertion_place(), el);
  open_elements_.push_back(el);
  return el;
}

void TreeBuilder::insert_character(char32_t c) {
  // Four bytes is the longest UTF-8 form of a code point. encode_utf8 returns the end of what it
  // wrote, so U+00E9 yields a view of two bytes.
  char buf[4];
  insert_text(std::string_view(buf, static_cast<size_t>(encode_utf8(buf, c) - buf)));
}

// Characters at one place join the Text node just before it.
void TreeBuilder::insert_text(std::string_view text) {
  InsertionPlace place = insertion_place();
  const auto& children = doc_.node(place.parent).children;
  if (place.before) {
    // The node to insert before is a table, nearly always its parent's last
    // child: search from the end.
    auto rit = std::find(children.rbegin(), children.rend(), *place.before);
    // In reverse order std::next is the sibling before the table. Text fostered out of a table in
    // two steps, "a" then "b", thus ends up as one node "ab" in front of it. The second check
    // covers a table that is its parent's first child.
    if (rit != children.rend() && std::next(rit) != children.rend() && doc_.node(*std::next(rit)).is_text()) {
      doc_.append_text(*std::next(rit), text);
      return;
    }
  } else if (!children.empty() && doc_.node(children.back()).is_text()) {
    doc_.append_text(children.back(), text);
    return;
  }
  insert_at(place, doc_.create_text(text));
}

void TreeBuilder::insert_comment(const std::string& data) { insert_at(insertion_place(), doc_.create_comment(data)); }

// Walks from the current node down and stops at the first boundary; extra adds further HTML
// boundaries for this call. With html, body, p, table, td open, "p" is not in scope because td
// ends the walk.
bool TreeBuilder::has_in_scope(std::string_view name, std::initializer_list<std::string_view> extra) const {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const dom::ElementData* e = doc_.node(open_elements_[i]).element();
    if (!e) continue;
    if (e->ns == dom::kHtmlNamespace) {
      // The name is tested before the boundaries, so a name that is itself a boundary, such as
      // "table", can still be found.
      if (e->tag == name) return true;
      if (is_scope_boundary(e->tag) || one_of(e->tag, extra))
        return false;
    } else if (e->ns == dom::kMathmlNamespace) {
      // Foreign elements never match the name; these few end the scope, and other foreign elements
      // are walked past.
      if (one_of(e->tag, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"})) return false;
    } else if (e->ns == dom::kSvgNamespace) {
      if (one_of(e->tag, {"foreignObject", "desc", "title"})) return false;
    }
  }
  return false;
}

// A narrower set of boundaries than has_in_scope: cells and foreign elements are walked past, so
// with table, tbody, tr, td open, "tr" is found here although td would hide it there.
bool TreeBuilder::has_in_table_scope(std::string_view name) const {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const dom::ElementData* e = doc_.node(open_elements_[i]).element();
    if (!e || e->ns != dom::kHtmlNamespace) continue;
    if (e->tag == name) return true;
    if (one_of(e->tag, {"html", "table", "template"})) return false;
  }
  return false;
}

bool TreeBuilder::has_select_in_select_scope() const {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    const dom::ElementData* e = doc_.node(open_elements_[i]).element();
    if (e && e->ns == dom::kHtmlNamespace && e->tag == "select") return true;
    // Works the other way round from the other scopes: a short list may be passed and everything
    // else ends the walk. A select under optgroup and option is found, while one under a div is
    // not.
    bool passed = e && i > 0 &&
                  (e->ns != dom::kHtmlNamespace || e->tag == "option" || e->tag == "optgroup");
    if (!passed) return false;
  }
  return false;
}

// Any level counts, which pairs with pop_until_heading: an open h2 satisfies it for a heading of
// another level.
bool TreeBuilder::has_heading_in_scope() const {
  for (std::string_view h : {"h1", "h2", "h3", "h4", "h5", "h6"})
    if (has_in_scope(h)) return true;
  return false;
}

// Scope boundaries play no part here; an open template is found at any depth of the stack.
bool TreeBuilder::has_template_on_stack() const {
  return std::any_of(open_elements_.begin(), open_elements_.end(),
                     [&](dom::NodeId id) { return is_html_element(id, "template"); });
}

void TreeBuilder::generate_implied_end_tags(std::string_view excluded) {
  while (!open_elements_.empty()) {
    const dom::ElementData* e = doc_.node(current_node()).element();
    // Stops at the first element outside the list, so entries deeper down stay open. The excluded
    // name stops it too, which lets a caller close what sits above an element while keeping that
    // element.
    if (!e || e->ns != dom::kHtmlNamespace || e->tag == excluded ||
        !one_of(e->tag, {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"}))
      return;
    pop();
  }
}

// Adds the table parts to the shorter list and has no exclusion. template is not listed, so the
// walk ends there at the latest and leaves the template for end_template to pop.
void TreeBuilder::generate_all_implied_end_tags_thoroughly() {
  while (!open_elements_.empty()) {
    const dom::ElementData* e = doc_.node(current_node()).element();
    if (!e || e->ns != dom::kHtmlNamespace ||
        !one_of(e->tag, {"caption", "colgroup", "dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt",
                         "rtc", "tbody", "td", "tfoot", "th", "thead", "tr"}))
      return;
    pop();
  }
}

// Needs an open p: without one, pop_until empties the stack. With body, p, span open, the first
// step stops at span and the second removes span and p.
void TreeBuilder::close_p_element() {
  generate_implied_end_tags("p");
  pop_until("p");
}

// Removes the match as well. Without a match the whole stack is emptied, so callers must first
// make sure that the element is open.
void TreeBuilder::pop_until(std::string_view name) {
  while (!open_elements_.empty()) {
    dom::NodeId top = open_elements_.back();
    open_elements_.pop_back();
    if (is_html_element(top, name)) return;
  }
}

// Closes through the nearest heading of any level, with the same need for a prior check as
// pop_until.
void TreeBuilder::pop_until_heading() {
  while (!open_elements_.empty()) {
    dom::NodeId top = open_elements_.back();
    open_elements_.pop_back();
    for (std::string_view h : {"h1", "h2", "h3", "h4", "h5", "h6"})
      if (is_html_element(top, h)) return;
  }
}

void TreeBuilder::clear_to_context(std::initializer_list<std::string_view> names) {
  // The bottom element is never popped, even when no name matches. The matching element stays open
  // and becomes the current node: clearing to "table" from html, body, table, tbody, tr leaves
  // table on top.
  while (open_elements_.size() > 1) {
    const dom::ElementData* e = doc_.node(current_node()).element();
    if (e && one_of(e->tag, names)) return;
    pop();
  }
}

// Ends whichever cell is open, td or th, so callers need not know which. One must be open, since
// the loop otherwise runs the stack empty.
void TreeBuilder::close_cell() {
  generate_implied_end_tags();
  while (!open_elements_.empty()) {
    dom::NodeId top = open_elements_.back();
    open_elements_.pop_back();
    if (is_html_element(top, "td") || is_html_element(top, "th")) break;
  }
  clear_formatting_to_marker();
  insertion_mode_ = Mode::InRow;
}

void TreeBuilder::end_template() {
  // Without an open template the end tag has no effect; this check also keeps pop_until below from
  // emptying the stack.
  if (!has_template_on_stack()) return;
  generate_all_implied_end_tags_thoroughly();
  pop_until("template");
  clear_formatting_to_marker();
  // Must happen before the reset, which takes its mode from the back of template_modes_ when the
  // template is nested in another one.
  if (!template_modes_.empty()) template_modes_.pop_back();
  reset_insertion_mode();
}

// Derives the mode from the stack alone, walking from the current node down until an element
// decides it. It is used after changes that leave the previous mode meaningless, such as closing a
// template or starting a fragment.
void TreeBuilder::reset_insertion_mode() {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    bool last = i == 0;
    dom::NodeId node = open_elements_[i];
    // In a fragment parse the bottom entry is the synthetic html, so the context element decides
    // in its place.
    if (last && context_element_) node = *context_element_;
    std::string_view tag = doc_.tag(node);
    if (tag == "select") {
      if (!last) {
        // Looks below the select for a table, which selects the in-table variant. A template in
        // between cuts the select off from any table further out.
        for (size_t j = i; j-- > 0;) {
          std::string_view ancestor = doc_.tag(open_elements_[j]);
          if (ancestor == "template") break;
          if (ancestor == "table") {
            insertion_mode_ = Mode::InSelectInTable;
            return;
          }
        }
      }
      insertion_mode_ = Mode::InSelect;
      return;
    }
    // A cell that is only the fragment's context does not count: with context "td" no later test
    // matches and the walk ends in InBody. The head test below works the same way.
    if ((tag == "td" || tag == "th") && !last) {
      insertion_mode_ = Mode::InCell;
      return;
    }
    if (tag == "tr") { insertion_mode_ = Mode::InRow; return; }
    if (tag == "tbody" || tag == "thead" || tag == "tfoot") { insertion_mode_ = Mode::InTableBody; return; }
    if (tag == "caption") { insertion_mode_ = Mode::InCaption; return; }
    if (tag == "colgroup") { insertion_mode_ = Mode::InColumnGroup; return; }
    if (tag == "table") { insertion_mode_ = Mode::InTable; return; }
    if (tag == "template" && !template_modes_.empty()) {
      insertion_mode_ = template_modes_.back();
      return;
    }
    if (tag == "head" && !last) { insertion_mode_ = Mode::InHead; return; }
    if (tag == "body") { insertion_mode_ = Mode::InBody; return; }
    if (tag == "frameset") { insertion_mode_ = Mode::InFrameset; return; }
    if (tag == "html") {
      // Whether a head element has been recorded tells how far the document had got.
      insertion_mode_ = head_element_ ? Mode::AfterHead : Mode::BeforeHead;
      return;
    }
    if (last) {
      insertion_mode_ = Mode::InBody;
      return;
    }
  }
  // Reached only with an empty stack, as the bottom entry returns inside the loop.
  insertion_mode_ = Mode::InBody;
}

// The answer depends on the namespace: title is special in HTML and in SVG, but p only in HTML.
// Matching is exact, so SVG names need their mixed case, as in foreignObject.
bool is_special(std::string_view tag, dom::Namespace ns) {
  static constexpr std::string_view kHtml[] = {
      "address", "applet",   "area",     "article",  "aside",    "base",     "basefont", "bgsound",  "blockquote",
      "body",    "br",       "button",   "caption",  "center",   "col",      "colgroup", "dd",       "details",
      "dir",     "div",      "dl",       "dt",       "embed",    "fieldset", "figcaption", "figure", "footer",
      "form",    "frame",    "frameset", "h1",       "h2",       "h3",       "h4",       "h5",       "h6",
      "head",    "header",   "hgroup",   "hr",       "html",     "iframe",   "img",      "input",    "keygen",
      "li",      "link",     "listing",  "main",     "marquee",  "menu",     "meta",     "nav",      "noembed",
      "noframes", "noscript", "object",  "ol",       "p",        "param",    "plaintext", "pre",     "script",
      "search",  "section",  "source",   "style",    "summary",  "table",    "tbody",    "td",       "template",
      "textarea", "tfoot",   "th",       "thead",    "title",    "tr",       "track",    "ul",       "wbr",
      "xmp"};
  switch (ns) {
    case dom::kHtmlNamespace:
      return std::find(std::begin(kHtml), std::end(kHtml), tag) != std::end(kHtml);
    case dom::kMathmlNamespace:
      return one_of(tag, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
    case dom::kSvgNamespace:
      return one_of(tag, {"foreignObject", "desc", "title"});
    default:
      return false;
  }
}

// The attribute name must be exactly "type", while the value ignores ASCII case: "HIDDEN" counts
// and " hidden" with a leading space does not.
bool has_hidden_type(const std::vector<TokenAttribute>& attrs) {
  return std::any_of(attrs.begin(), attrs.end(), [](const TokenAttribute& a) {
    return a.name == "type" && base::equals_ignore_ascii_case(a.value, "hidden");
  });
}

}  // namespace html
