// The in body insertion mode with the list of active formatting elements and
// the adoption agency algorithm (HTML §13.2.6.4.7, §13.2.4.3).
#include <algorithm>
#include <utility>

#include "html/parser.h"
#include "tree_builder.h"

namespace html {

namespace {

using K = TreeToken::Kind;

// Attribute order does not matter: x=1 y=2 equals y=2 x=1. Once the sizes agree, checking one
// direction is enough as long as neither list repeats an attribute.
bool same_attributes(const std::vector<TokenAttribute>& a, const std::vector<TokenAttribute>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const TokenAttribute& x) {
    return std::find(b.begin(), b.end(), x) != b.end();
  });
}

constexpr std::string_view kFormattingNames[] = {"a",     "b",      "big",    "code", "em", "font", "i",
                                                "nobr",  "s",      "small",  "strike", "strong", "tt", "u"};

}  // namespace

bool is_formatting_element_name(std::string_view n) {
  return std::find(std::begin(kFormattingNames), std::end(kFormattingNames), n) != std::end(kFormattingNames);
}

// A marker fences off the entries before it, so formatting opened outside an object element is not
// rebuilt inside it. Its node value means nothing, which is why readers test the marker flag
// first.
void TreeBuilder::push_formatting_marker() { active_formatting_.push_back(FormattingEntry{true, {}, {}, 0}); }

// Removes entries from the newest back to and including the last marker. With no marker in the
// list, everything goes.
void TreeBuilder::clear_formatting_to_marker() {
  while (!active_formatting_.empty()) {
    bool marker = active_formatting_.back().marker;
    active_formatting_.pop_back();
    if (marker) return;
  }
}

// The Noah's Ark clause: at most three equal entries after the last marker.
void TreeBuilder::push_formatting_element(dom::NodeId node, const std::string& name,
                                          const std::vector<TokenAttribute>& attrs) {
  size_t equal = 0;
  std::optional<size_t> earliest;
  // Walking backwards leaves earliest at the oldest equal entry, and stopping at a marker keeps
  // outer formatting out of the count.
  for (size_t i = active_formatting_.size(); i-- > 0;) {
    const FormattingEntry& e = active_formatting_[i];
    if (e.marker) break;
    if (e.name == name && same_attributes(e.attributes, attrs)) {
      ++equal;
      earliest = i;
    }
  }
  if (equal >= 3) active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*earliest));
  active_formatting_.push_back(FormattingEntry{false, name, attrs, node});
}

// Returns an index into the list, so any erase or insert before that position makes the result
// stale.
std::optional<size_t> TreeBuilder::formatting_entry_of(dom::NodeId node) const {
  for (size_t i = active_formatting_.size(); i-- > 0;)
    if (!active_formatting_[i].marker && active_formatting_[i].node == node) return i;
  return std::nullopt;
}

// Reopens formatting elements that were closed by the structure around them. It finds the run of
// entries at the end of the list that are neither markers nor on the stack, then creates them
// again, oldest first, so their nesting is kept.
void TreeBuilder::reconstruct_formatting() {
  if (active_formatting_.empty()) return;
  auto open = [&](size_t i) { return active_formatting_[i].marker || is_on_stack(active_formatting_[i].node); };
  size_t i = active_formatting_.size() - 1;
  if (open(i)) return;
  while (i > 0 && !open(i - 1)) --i;
  // Entries that would pass the depth cap are dropped rather than re-created
  // and closed again at once.
  size_t room = kMaxOpenElements > open_elements_.size() ? kMaxOpenElements - open_elements_.size() : 0;
  // With five entries to rebuild and room for two, the first three are erased. Index i then points
  // at the former fourth entry, and the two newest are rebuilt.
  size_t count = active_formatting_.size() - i;
  if (count > room) {
    active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(i),
                             active_formatting_.begin() + static_cast<ptrdiff_t>(i + count - room));
    if (room == 0) return;
  }
  for (; i < active_formatting_.size(); ++i) {
    FormattingEntry& e = active_formatting_[i];
    // The entry must point at the new element, or the next call would find it closed and create it
    // again.
    e.node = insert_html_element(e.name, e.attributes);
  }
}

// Builds an element from the saved name and attributes without placing it. The caller links it
// into the tree and updates the entry and the stack.
dom::NodeId TreeBuilder::create_element_for(const FormattingEntry& e) {
  dom::NodeId el = doc_.create_element(e.name);
  for (const TokenAttribute& a : e.attributes) doc_.set_attribute(el, a.name, a.value);
  return el;
}

// Closes the nearest matching HTML element and all above it. Meeting a special element first drops
// the tag: an end tag for span inside a div does not close a span outside that div.
void TreeBuilder::any_other_end_tag(std::string_view name) {
  for (size_t i = open_elements_.size(); i-- > 0;) {
    dom::NodeId node = open_elements_[i];
    if (is_html_element(node, name)) {
      generate_implied_end_tags(name);
      while (!open_elements_.empty()) {
        dom::NodeId top = open_elements_.back();
        open_elements_.pop_back();
        if (top == node) break;
      }
      return;
    }
    const dom::ElementData* e = doc_.node(node).element();
    if (e && is_special(e->tag, e->ns)) return;
  }
}

// HTML §13.2.6.4.7, the adoption agency algorithm.
void TreeBuilder::adoption_agency(std::string_view subject) {
  // The current node matches but has no formatting entry, so popping it is enough and no content
  // has to be rearranged.
  if (!open_elements_.empty() && is_html_element(current_node(), subject) && !formatting_entry_of(current_node())) {
    pop();
    return;
  }
  // Each full pass moves the formatting inside one block. For b holding p and then an end tag for
  // b, the first pass turns the stack html, body, b, p into html, body, p, b. The second finds no
  // block above the new b and closes it. The cap bounds the work for deep misnesting.
  for (int outer = 0; outer < 8; ++outer) {
    std::optional<size_t> fe_index;
    for (size_t i = active_formatting_.size(); i-- > 0;) {
      if (active_formatting_[i].marker) break;
      if (active_formatting_[i].name == subject) {
        fe_index = i;
        break;
      }
    }
    if (!fe_index) return any_other_end_tag(subject);
    dom::NodeId formatting_element = active_formatting_[*fe_index].node;
    auto fe_pos = std::find(open_elements_.begin(), open_elements_.end(), formatting_element);
    // The entry has outlived its element's place on the stack, so only the list needs changing.
    if (fe_pos == open_elements_.end()) {
      active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*fe_index));
      return;
    }
    if (!has_in_scope(subject)) return;
    size_t fe_stack = static_cast<size_t>(fe_pos - open_elements_.begin());
    std::optional<size_t> fb_stack;
    // Going upwards from the formatting element, the first special element found becomes the
    // furthest block.
    for (size_t i = fe_stack + 1; i < open_elements_.size(); ++i) {
      const dom::ElementData* e = doc_.node(open_elements_[i]).element();
      if (e && is_special(e->tag, e->ns)) {
        fb_stack = i;
        break;
      }
    }
    if (!fb_stack) {
      // With no block in the way this is a plain close: the formatting element and everything
      // above it leave the stack.
      open_elements_.resize(fe_stack);
      active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*fe_index));
      return;
    }
    dom::NodeId furthest_block = open_elements_[*fb_stack];
    // The html element is never a formatting element, so one entry lies below.
    dom::NodeId common_ancestor = open_elements_[fe_stack - 1];
    // The bookmark is the list position for the re-created entry. Erasing an entry before it
    // shifts it down by one.
    size_t bookmark = *fe_index;
    dom::NodeId node = furthest_block, last_node = furthest_block;
    size_t node_stack = *fb_stack;
    for (int inner = 1;; ++inner) {
      // Stepping down by index stays correct after the erase below, because removing a slot does
      // not move the ones beneath it.
      --node_stack;
      node = open_elements_[node_stack];
      if (node == formatting_element) break;
      std::optional<size_t> entry = formatting_entry_of(node);
      // From the fourth step on, formatting entries are given up instead of cloned, which limits
      // how many copies one end tag can produce.
      if (inner > 3 && entry) {
        active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*entry));
        if (bookmark > *entry) --bookmark;
        entry.reset();
      }
      if (!entry) {
        open_elements_.erase(open_elements_.begin() + static_cast<ptrdiff_t>(node_stack));
        continue;
      }
      // The clone takes over the old element's slot in both the list and the stack. The old
      // element stays in the tree with the content that came before the block.
      dom::NodeId fresh = create_element_for(active_formatting_[*entry]);
      active_formatting_[*entry].node = fresh;
      open_elements_[node_stack] = fresh;
      node = fresh;
      // Only the first clone moves the bookmark, to just after itself. With the list b, i and
      // subject b, it becomes 2, drops to 1 when b is erased, and the list ends as i, b.
      if (last_node == furthest_block) bookmark = *entry + 1;
      (void)doc_.append_child(node, last_node);
      last_node = node;
    }
    // Insert last node at the appropriate place with the common ancestor as target.
    const dom::ElementData* ca = doc_.node(common_ancestor).element();
    if (ca && ca->ns == dom::kHtmlNamespace && name_in(ca->tag, {"table", "tbody", "tfoot", "thead", "tr"})) {
      // Table parts do not take this content directly, so it goes to the foster parent place,
      // which is worked out after last_node has left its old position.
      doc_.detach(last_node);
      insert_at(foster_parent_place(), last_node);
    } else if (is_html_element(common_ancestor, "template")) {
      (void)doc_.append_child(template_contents(common_ancestor), last_node);
    } else {
      (void)doc_.append_child(common_ancestor, last_node);
    }
    // This has to be a copy, since the entry is erased below and then inserted again with its new
    // node.
    FormattingEntry fe_entry = active_formatting_[*fe_index];
    dom::NodeId fresh = create_element_for(fe_entry);
    // The block's children move into the clone, which then becomes a child of the block, so the
    // formatting now lies inside it.
    for (dom::NodeId child : doc_.children(furthest_block)) (void)doc_.append_child(fresh, child);
    (void)doc_.append_child(furthest_block, fresh);
    // Move the entry to the bookmark.
    active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*fe_index));
    if (bookmark > *fe_index) --bookmark;
    bookmark = std::min(bookmark, active_formatting_.size());
    fe_entry.node = fresh;
    active_formatting_.insert(active_formatting_.begin() + static_cast<ptrdiff_t>(bookmark), std::move(fe_entry));
    // Move the element on the stack to just above the furthest block.
    remove_from_stack(formatting_element);
    // The block is searched for again because the stack has changed since fb_stack was computed.
    auto fb_pos = std::find(open_elements_.begin(), open_elements_.end(), furthest_block);
    open_elements_.insert(fb_pos + 1, fresh);
  }
}

// Button is an extra boundary here, so a block started inside a button does not close a p outside
// it.
void TreeBuilder::close_p_if_in_button_scope() {
  if (has_in_scope("p", {"button"})) close_p_element();
}

void TreeBuilder::process_in_body(const TreeToken& t) {
  switch (t.kind) {
    case K::Character:
      if (t.ch == 0) return;
      // Formatting is rebuilt before the character is inserted, so the text lands inside the
      // reopened elements.
      reconstruct_formatting();
      insert_character(t.ch);
      if (!is_whitespace(t.ch)) frameset_ok_ = false;
      return;
    case K::Comment:
      return insert_comment(t.comment->data);
    case K::Doctype:
      return;
    case K::Eof:
      // While a template is open, end of file goes to the template mode first. Parsing stops here
      // only once no template modes remain.
      if (!template_modes_.empty()) {
        insertion_mode_ = Mode::InTemplate;
        process_by_mode(t);
      } else {
        stopped_ = true;
      }
      return;
    case K::StartTag:
      return process_in_body_start_tag(t);
    case K::EndTag:
      return process_in_body_end_tag(t);
  }
}

void TreeBuilder::process_in_body_start_tag(const TreeToken& t) {
  const std::string& name = t.start->name;
  const std::vector<TokenAttribute>& attrs = t.start->attributes;
  // Attributes already present win, so a repeated html or body tag can add names but not change
  // values.
  auto add_missing_attributes = [&](dom::NodeId el) {
    for (const TokenAttribute& a : attrs)
      if (!doc_.get_attribute(el, a.name)) doc_.set_attribute(el, a.name, a.value);
  };
  if (name == "html") {
    if (has_template_on_stack() || open_elements_.empty()) return;
    add_missing_attributes(open_elements_.front());
  } else if (name_in(name, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style",
                            "template", "title"})) {
    process_in_head(t);
  } else if (name == "body") {
    if (open_elements_.size() < 2 || !is_html_element(open_elements_[1], "body") || has_template_on_stack()) return;
    frameset_ok_ = false;
    add_missing_attributes(open_elements_[1]);
  } else if (name == "frameset") {
    // A frameset may replace the body only while frameset_ok_ holds. Cutting the stack to one
    // entry leaves html as the parent of the new element.
    if (open_elements_.size() < 2 || !is_html_element(open_elements_[1], "body") || !frameset_ok_) return;
    doc_.detach(open_elements_[1]);
    open_elements_.resize(1);
    insert_html_element("frameset", attrs);
    insertion_mode_ = Mode::InFrameset;
  } else if (name_in(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                            "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main",
                            "menu", "nav", "ol", "p", "search", "section", "summary", "ul"})) {
    close_p_if_in_button_scope();
    insert_html_element(name, attrs);
  } else if (name_in(name, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
    close_p_if_in_button_scope();
    std::string_view cur = doc_.tag(current_node());
    // Only the current node is checked: an h2 directly inside an open h1 closes it, but an h1
    // further down stays open.
    if (!open_elements_.empty() && name_in(cur, {"h1", "h2", "h3", "h4", "h5", "h6"})) pop();
    insert_html_element(name, attrs);
  } else if (name == "pre" || name == "listing") {
    close_p_if_in_button_scope();
    insert_html_element(name, attrs);
    ignore_next_lf_ = true;
    frameset_ok_ = false;
  } else if (name == "form") {
    bool template_open = has_template_on_stack();
    // A form inside another is ignored. With a template open, the form pointer is neither
    // consulted nor set.
    if (form_element_ && !template_open) return;
    close_p_if_in_button_scope();
    dom::NodeId el = insert_html_element("form", attrs);
    if (!template_open) form_element_ = el;
  } else if (name == "li" || name == "dd" || name == "dt") {
    frameset_ok_ = false;
    for (size_t i = open_elements_.size(); i-- > 0;) {
      dom::NodeId node = open_elements_[i];
      std::string_view tag = doc_.tag(node);
      bool match = name == "li" ? is_html_element(node, "li") : (tag == "dd" || tag == "dt");
      if (match) {
        // The name is copied because tag is only a view, and the stack changes while the name is
        // still needed.
        std::string closing(tag);
        generate_implied_end_tags(closing);
        pop_until(closing);
        break;
      }
      const dom::ElementData* e = doc_.node(node).element();
      // Address, div and p do not end the search, so an li within a div still closes the li around
      // that div. A ul does end it, which lets lists nest.
      if (e && is_special(e->tag, e->ns) &&
          !(e->ns == dom::kHtmlNamespace && name_in(e->tag, {"address", "div", "p"})))
        break;
    }
    close_p_if_in_button_scope();
    insert_html_element(name, attrs);
  } else if (name == "plaintext") {
    close_p_if_in_button_scope();
    insert_html_element(name, attrs);
  } else if (name == "button") {
    if (has_in_scope("button")) {
      generate_implied_end_tags();
      pop_until("button");
    }
    reconstruct_formatting();
    insert_html_element(name, attrs);
    frameset_ok_ = false;
  } else if (name == "a") {
    for (size_t i = active_formatting_.size(); i-- > 0;) {
      if (active_formatting_[i].marker) break;
      if (active_formatting_[i].name == "a") {
        dom::NodeId old = active_formatting_[i].node;
        adoption_agency("a");
        // The adoption agency can return with the old link still listed or open, for instance when
        // it is out of scope. Removing it from both places keeps the new link from nesting in it.
        if (auto entry = formatting_entry_of(old))
          active_formatting_.erase(active_formatting_.begin() + static_cast<ptrdiff_t>(*entry));
        remove_from_stack(old);
        break;
      }
    }
    reconstruct_formatting();
    dom::NodeId el = insert_html_element(name, attrs);
    push_formatting_element(el, name, attrs);
  } else if (name == "nobr") {
    reconstruct_formatting();
    if (has_in_scope("nobr")) {
      adoption_agency("nobr");
      // The adoption agency may have closed other formatting elements too, so they are reopened
      // before the new nobr goes in.
      reconstruct_formatting();
    }
    dom::NodeId el = insert_html_element(name, attrs);
    push_formatting_element(el, name, attrs);
  } else if (is_formatting_element_name(name)) {
    reconstruct_formatting();
    dom::NodeId el = insert_html_element(name, attrs);
    push_formatting_element(el, name, attrs);
  } else if (name == "applet" || name == "marquee" || name == "object") {
    reconstruct_formatting();
    insert_html_element(name, attrs);
    push_formatting_marker();
    frameset_ok_ = false;
  } else if (name == "table") {
    // In quirks mode an open p is left alone, so the table becomes its child.
    if (!quirks_mode_) close_p_if_in_button_scope();
    insert_html_element(name, attrs);
    frameset_ok_ = false;
    insertion_mode_ = Mode::InTable;
  } else if (name_in(name, {"area", "br", "embed", "img", "keygen", "wbr", "input", "image"})) {
    reconstruct_formatting();
    insert_html_element(name == "image" ? "img" : name, attrs);
    pop();
    // A hidden input is the one case here that leaves frameset_ok_ unchanged.
    if (name != "input" || !has_hidden_type(attrs)) frameset_ok_ = false;
  } else if (name_in(name, {"param", "source", "track"})) {
    insert_html_element(name, attrs);
    pop();
  } else if (name == "hr") {
    close_p_if_in_button_scope();
    insert_html_element(name, attrs);
    pop();
    frameset_ok_ = false;
  } else if (name == "textarea") {
    insert_html_element(name, attrs);
    ignore_next_lf_ = true;
    frameset_ok_ = false;
    // The current mode is saved before switching to Text, so that it can be restored when the
    // element ends.
    original_insertion_mode_ = insertion_mode_;
    insertion_mode_ = Mode::Text;
  } else if (name == "xmp") {
    close_p_if_in_button_scope();
    reconstruct_formatting();
    frameset_ok_ = false;
    insert_text_mode_element(t);
  } else if (name == "iframe") {
    frameset_ok_ = false;
    insert_text_mode_element(t);
  } else if (name == "noembed" || (name == "noscript" && scripting_)) {
    if (name == "noscript")
      process_in_head(t);
    else
      insert_text_mode_element(t);
  } else if (name == "select") {
    reconstruct_formatting();
    insert_html_element(name, attrs);
    frameset_ok_ = false;
    // The mode is read before it is overwritten, because a select inside a table needs the variant
    // that knows about table tags.
    bool in_table = insertion_mode_ == Mode::InTable || insertion_mode_ == Mode::InCaption ||
                    insertion_mode_ == Mode::InTableBody || insertion_mode_ == Mode::InRow ||
                    insertion_mode_ == Mode::InCell;
    insertion_mode_ = in_table ? Mode::InSelectInTable : Mode::InSelect;
  } else if (name == "optgroup" || name == "option") {
    if (is_named(current_node(), "option")) pop();
    reconstruct_formatting();
    insert_html_element(name, attrs);
  } else if (name == "rb" || name == "rtc") {
    if (has_in_scope("ruby")) generate_implied_end_tags();
    insert_html_element(name, attrs);
  } else if (name == "rp" || name == "rt") {
    // An open rtc is spared, so rp and rt can nest in it, whereas rb and rtc close it.
    if (has_in_scope("ruby")) generate_implied_end_tags("rtc");
    insert_html_element(name, attrs);
  } else if (name == "math" || name == "svg") {
    reconstruct_formatting();
    insert_foreign_element(name, attrs, name == "math" ? dom::kMathmlNamespace : dom::kSvgNamespace);
    if (t.start->self_closing) pop();
  } else if (name_in(name, {"caption", "col", "colgroup", "frame", "head", "tbody", "td", "tfoot", "th", "thead",
                            "tr"})) {
    return;
  } else {
    reconstruct_formatting();
    insert_html_element(name, attrs);
  }
}

void TreeBuilder::process_in_body_end_tag(const TreeToken& t) {
  const std::string& name = t.end->name;
  if (name == "template") {
    end_template();
  } else if (name == "body") {
    if (has_in_scope("body")) insertion_mode_ = Mode::AfterBody;
  } else if (name == "html") {
    if (!has_in_scope("body")) return;
    insertion_mode_ = Mode::AfterBody;
    process_by_mode(t);
  } else if (name_in(name, {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog",
                            "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                            "listing", "main", "menu", "nav", "ol", "pre", "search", "section", "summary",
                            "ul"})) {
    if (!has_in_scope(name)) return;
    generate_implied_end_tags();
    pop_until(name);
  } else if (name == "form") {
    if (has_template_on_stack()) {
      if (!has_in_scope("form")) return;
      generate_implied_end_tags();
      pop_until("form");
      return;
    }
    // The form pointer is cleared even when the tag is then ignored, so a later form start tag is
    // accepted again.
    std::optional<dom::NodeId> node = std::exchange(form_element_, std::nullopt);
    if (!node || !is_on_stack(*node) || !has_in_scope("form")) return;
    generate_implied_end_tags();
    // Only the form leaves the stack. Elements still open above it stay open, so misnested content
    // goes on where it was.
    remove_from_stack(*node);
  } else if (name == "p") {
    // An end tag for p with no p in scope yields an empty p: one is inserted and closed straight
    // away.
    if (!has_in_scope("p", {"button"})) insert_html_element("p", {});
    close_p_element();
  } else if (name == "li") {
    if (!has_in_scope("li", {"ol", "ul"})) return;
    generate_implied_end_tags("li");
    pop_until("li");
  } else if (name == "dd" || name == "dt") {
    if (!has_in_scope(name)) return;
    generate_implied_end_tags(name);
    pop_until(name);
  } else if (name_in(name, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
    // Any open heading will do, so an end tag for h2 closes an open h1.
    if (!has_heading_in_scope()) return;
    generate_implied_end_tags();
    pop_until_heading();
  } else if (is_formatting_element_name(name)) {
    adoption_agency(name);
  } else if (name == "applet" || name == "marquee" || name == "object") {
    if (!has_in_scope(name)) return;
    generate_implied_end_tags();
    pop_until(name);
    // Drops the marker pushed by the matching start tag along with the formatting entries added
    // since, so they are not rebuilt outside the element.
    clear_formatting_to_marker();
  } else if (name == "br") {
    // An end tag for br acts like a start tag without attributes.
    reconstruct_formatting();
    insert_html_element("br", {});
    pop();
    frameset_ok_ = false;
  } else {
    any_other_end_tag(name);
  }
}

}  // namespace html
