// The insertion modes other than in body (HTML §13.2.6.4).
#include <algorithm>

#include "tree_builder.h"

namespace html {

namespace {

using K = TreeToken::Kind;

// The kind test comes first because ch is meaningful only on character tokens.
bool is_ws_char(const TreeToken& t) { return t.kind == K::Character && is_whitespace(t.ch); }

// The kind test guards the dereference: t.start is read only for start tags, so callers can pass a
// token of any kind. end_in does the same with t.end.
bool start_in(const TreeToken& t, std::initializer_list<std::string_view> names) {
  return t.kind == K::StartTag && name_in(t.start->name, names);
}

bool end_in(const TreeToken& t, std::initializer_list<std::string_view> names) {
  return t.kind == K::EndTag && name_in(t.end->name, names);
}

}  // namespace

// Handlers move a token along in two ways. Setting insertion_mode_ and calling this again runs the
// same token under the new mode's rules. Calling another process_in_ handler directly borrows its
// rules while insertion_mode_ stays as it was, which matters to steps that save the current mode.
void TreeBuilder::process_by_mode(const TreeToken& t) {
  switch (insertion_mode_) {
    case Mode::Initial: return process_initial(t);
    case Mode::BeforeHtml: return process_before_html(t);
    case Mode::BeforeHead: return process_before_head(t);
    case Mode::InHead: return process_in_head(t);
    case Mode::InHeadNoscript: return process_in_head_noscript(t);
    case Mode::AfterHead: return process_after_head(t);
    case Mode::InBody: return process_in_body(t);
    case Mode::Text: return process_text(t);
    case Mode::InTable: return process_in_table(t);
    case Mode::InTableText: return process_in_table_text(t);
    case Mode::InCaption: return process_in_caption(t);
    case Mode::InColumnGroup: return process_in_column_group(t);
    case Mode::InTableBody: return process_in_table_body(t);
    case Mode::InRow: return process_in_row(t);
    case Mode::InCell: return process_in_cell(t);
    case Mode::InSelect: return process_in_select(t);
    case Mode::InSelectInTable: return process_in_select_in_table(t);
    case Mode::InTemplate: return process_in_template(t);
    case Mode::AfterBody: return process_after_body(t);
    case Mode::InFrameset: return process_in_frameset(t);
    case Mode::AfterFrameset: return process_after_frameset(t);
    case Mode::AfterAfterBody: return process_after_after_body(t);
    case Mode::AfterAfterFrameset: return process_after_after_frameset(t);
  }
}

// Whitespace before the doctype is dropped. A comment goes straight under the document root, as no
// element is open yet.
void TreeBuilder::process_initial(const TreeToken& t) {
  if (is_ws_char(t)) return;
  if (t.kind == K::Comment) {
    (void)doc_.append_child(doc_.root(), doc_.create_comment(t.comment->data));
    return;
  }
  if (t.kind == K::Doctype) {
    const DoctypeToken& d = *t.doctype;
    (void)doc_.append_child(doc_.root(), doc_.create_doctype(d.name.value_or(""), d.public_id, d.system_id));
    quirks_mode_ = doctype_is_quirks(d.name, d.public_id, d.system_id, d.force_quirks);
    // The two quirks flags exclude each other: limited quirks is tested only when full quirks was
    // not chosen.
    limited_quirks_mode_ = !quirks_mode_ && doctype_is_limited_quirks(d.public_id, d.system_id);
    insertion_mode_ = Mode::BeforeHtml;
    return;
  }
  // Any other token means the doctype is absent, so the document is in quirks mode and the token
  // is run again. An end of file as the first token passes through BeforeHtml, BeforeHead, InHead
  // and AfterHead this way, so even an empty input gets html, head and body elements.
  quirks_mode_ = true;
  insertion_mode_ = Mode::BeforeHtml;
  process_by_mode(t);
}

void TreeBuilder::process_before_html(const TreeToken& t) {
  if (t.kind == K::Doctype || is_ws_char(t)) return;
  if (t.kind == K::Comment) {
    (void)doc_.append_child(doc_.root(), doc_.create_comment(t.comment->data));
    return;
  }
  if (t.is_start("html")) {
    dom::NodeId html = doc_.create_element("html");
    // The root element is built by hand here, with its attributes copied one by one, and is then
    // pushed on open_elements_ so that later insertions have a parent.
    for (const TokenAttribute& a : t.start->attributes) doc_.set_attribute(html, a.name, a.value);
    (void)doc_.append_child(doc_.root(), html);
    open_elements_.push_back(html);
    insertion_mode_ = Mode::BeforeHead;
    return;
  }
  // Stray end tags are ignored, except these four, which fall through and create the html element
  // just as text or a start tag would.
  if (t.kind == K::EndTag && !end_in(t, {"head", "body", "html", "br"})) return;
  dom::NodeId html = doc_.create_element("html");
  (void)doc_.append_child(doc_.root(), html);
  open_elements_.push_back(html);
  insertion_mode_ = Mode::BeforeHead;
  process_by_mode(t);
}

// Whitespace is dropped here, while process_in_head and process_after_head insert it.
void TreeBuilder::process_before_head(const TreeToken& t) {
  if (is_ws_char(t) || t.kind == K::Doctype) return;
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_start("head")) {
    // The head is remembered in head_element_ because process_after_head may have to reopen it
    // after it has left the stack.
    head_element_ = insert_html_element("head", t.start->attributes);
    insertion_mode_ = Mode::InHead;
    return;
  }
  if (t.kind == K::EndTag && !end_in(t, {"head", "body", "html", "br"})) return;
  // The head is implied. For a p start tag right after html, an empty head is inserted here,
  // process_in_head pops it, and process_after_head then adds the body.
  head_element_ = insert_html_element("head", {});
  insertion_mode_ = Mode::InHead;
  process_by_mode(t);
}

// Elements whose text the tokenizer reads in a raw-text state of its own.
void TreeBuilder::insert_text_mode_element(const TreeToken& t) {
  insert_html_element(t.start->name, t.start->attributes);
  // The current mode is saved before it is overwritten, and process_text goes back to it. When
  // process_after_head borrows the head rules, the saved mode is AfterHead, not InHead.
  original_insertion_mode_ = insertion_mode_;
  insertion_mode_ = Mode::Text;
}

void TreeBuilder::process_in_head(const TreeToken& t) {
  if (is_ws_char(t)) return insert_character(t.ch);
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (start_in(t, {"base", "basefont", "bgsound", "link", "meta"})) {
    insert_html_element(t.start->name, t.start->attributes);
    // These elements have no content, so each is popped at once and the next token lands beside
    // it, not inside it.
    pop();
    return;
  }
  // With scripting on, the content of noscript is read as plain text. With scripting off it is
  // parsed as markup under InHeadNoscript.
  if (start_in(t, {"title", "style", "script", "noframes"}) || (t.is_start("noscript") && scripting_))
    return insert_text_mode_element(t);
  if (t.is_start("noscript")) {
    insert_html_element("noscript", t.start->attributes);
    insertion_mode_ = Mode::InHeadNoscript;
    return;
  }
  if (t.is_start("template")) {
    dom::NodeId el = insert_html_element("template", t.start->attributes);
    ensure_template_contents(el);
    // The marker fences off the list of active formatting elements, so formatting opened outside
    // the template is not reopened inside it.
    push_formatting_marker();
    frameset_ok_ = false;
    insertion_mode_ = Mode::InTemplate;
    // template_modes_ holds one entry per open template. process_in_template replaces the top
    // entry once the content shows which rules fit.
    template_modes_.push_back(Mode::InTemplate);
    return;
  }
  if (t.is_start("head")) return;
  if (t.is_end("head")) {
    pop();
    insertion_mode_ = Mode::AfterHead;
    return;
  }
  if (t.is_end("template")) return end_template();
  if (t.kind == K::EndTag && !end_in(t, {"body", "html", "br"})) return;
  // Anything else ends the head. This pop expects the head to be the current node, so code that
  // borrows these rules from another mode should pass only tags handled above.
  pop();
  insertion_mode_ = Mode::AfterHead;
  process_by_mode(t);
}

// Reached only with scripting off, as process_in_head otherwise reads noscript as text.
void TreeBuilder::process_in_head_noscript(const TreeToken& t) {
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_end("noscript")) {
    pop();
    insertion_mode_ = Mode::InHead;
    return;
  }
  if (is_ws_char(t)) return insert_character(t.ch);
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (start_in(t, {"basefont", "bgsound", "link", "meta"})) {
    insert_html_element(t.start->name, t.start->attributes);
    pop();
    return;
  }
  if (start_in(t, {"style", "noframes"})) return insert_text_mode_element(t);
  if (start_in(t, {"head", "noscript"})) return;
  if (t.kind == K::EndTag && !t.is_end("br")) return;
  // Content not allowed here closes noscript and is run again. For a p start tag, this pops
  // noscript, process_in_head pops the head, and the paragraph ends up in an implied body.
  pop();
  insertion_mode_ = Mode::InHead;
  process_by_mode(t);
}

void TreeBuilder::process_after_head(const TreeToken& t) {
  if (is_ws_char(t)) return insert_character(t.ch);
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_start("body")) {
    insert_html_element("body", t.start->attributes);
    // An explicit body tag rules out a later frameset. The implied body further down leaves
    // frameset_ok_ alone, so a frameset can still replace it.
    frameset_ok_ = false;
    insertion_mode_ = Mode::InBody;
    return;
  }
  if (t.is_start("frameset")) {
    insert_html_element("frameset", t.start->attributes);
    insertion_mode_ = Mode::InFrameset;
    return;
  }
  if (start_in(t, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                   "title"})) {
    if (!head_element_) return;
    dom::NodeId head = *head_element_;
    // Late head content still belongs in the head, so the head is put back on the stack for this
    // one token.
    open_elements_.push_back(head);
    process_in_head(t);
    // The head is removed by identity and not with pop(), because a title, script or template just
    // opened now sits above it and must stay open.
    remove_from_stack(head);
    return;
  }
  if (t.is_start("head")) return;
  if (t.is_end("template")) return end_template();
  if (t.kind == K::EndTag && !end_in(t, {"body", "html", "br"})) return;
  insert_html_element("body", {});
  insertion_mode_ = Mode::InBody;
  process_by_mode(t);
}

// The current node is the element that insert_text_mode_element opened. Characters go into it, and
// the first end tag closes it whatever its name.
void TreeBuilder::process_text(const TreeToken& t) {
  if (t.kind == K::Character) return insert_character(t.ch);
  if (t.kind == K::Eof) {
    pop();
    insertion_mode_ = original_insertion_mode_;
    // End of file closes the unfinished element and is then run again, so that the restored mode
    // can finish the document.
    process_by_mode(t);
    return;
  }
  if (t.kind == K::EndTag) {
    pop();
    insertion_mode_ = original_insertion_mode_;
  }
}

// A table start tag inside a table ends the open one and starts again.
void TreeBuilder::close_table_and_reprocess(const TreeToken& t) {
  // With no table in scope there is nothing to close, and the token is dropped. Otherwise the
  // table is popped first, so that reset_insertion_mode picks the mode from the stack that
  // remains.
  if (!has_in_table_scope("table")) return;
  pop_until("table");
  reset_insertion_mode();
  process_by_mode(t);
}

void TreeBuilder::process_in_table(const TreeToken& t) {
  if (t.kind == K::Character) {
    const dom::ElementData* e = doc_.node(current_node()).element();
    // Text directly inside table structure is collected before its place is decided. If the
    // current node is some other element, the character goes to the foster parenting step at the
    // end.
    if (e && name_in(e->tag, {"table", "tbody", "tfoot", "thead", "tr"})) {
      pending_table_text_.clear();
      // This may save InTableBody or InRow as well as InTable, since those handlers fall back on
      // this one without changing insertion_mode_.
      original_insertion_mode_ = insertion_mode_;
      insertion_mode_ = Mode::InTableText;
      process_by_mode(t);
      return;
    }
  } else if (t.kind == K::Comment) {
    return insert_comment(t.comment->data);
  } else if (t.kind == K::Doctype) {
    return;
  } else if (t.is_start("caption")) {
    clear_to_table_context();
    // The matching clear is in close_caption, which drops formatting elements opened inside the
    // caption.
    push_formatting_marker();
    insert_html_element("caption", t.start->attributes);
    insertion_mode_ = Mode::InCaption;
    return;
  } else if (t.is_start("colgroup")) {
    clear_to_table_context();
    insert_html_element("colgroup", t.start->attributes);
    insertion_mode_ = Mode::InColumnGroup;
    return;
  } else if (t.is_start("col")) {
    clear_to_table_context();
    // A bare col gets an implied colgroup, and the token is run again to insert the col itself.
    insert_html_element("colgroup", {});
    insertion_mode_ = Mode::InColumnGroup;
    process_by_mode(t);
    return;
  } else if (start_in(t, {"tbody", "tfoot", "thead"})) {
    clear_to_table_context();
    insert_html_element(t.start->name, t.start->attributes);
    insertion_mode_ = Mode::InTableBody;
    return;
  } else if (start_in(t, {"td", "th", "tr"})) {
    clear_to_table_context();
    // Missing levels are filled in one at a time. For a td directly in a table, tbody is added
    // here, process_in_table_body adds tr, and process_in_row inserts the cell.
    insert_html_element("tbody", {});
    insertion_mode_ = Mode::InTableBody;
    process_by_mode(t);
    return;
  } else if (t.is_start("table")) {
    return close_table_and_reprocess(t);
  } else if (t.is_end("table")) {
    if (!has_in_table_scope("table")) return;
    pop_until("table");
    reset_insertion_mode();
    return;
  } else if (end_in(t, {"body", "caption", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead",
                        "tr"})) {
    return;
  } else if (start_in(t, {"style", "script", "template"})) {
    return process_in_head(t);
  } else if (t.is_end("template")) {
    return end_template();
  } else if (t.is_start("input") && has_hidden_type(t.start->attributes)) {
    insert_html_element("input", t.start->attributes);
    pop();
    return;
  } else if (t.is_start("form")) {
    if (form_element_) return;
    form_element_ = insert_html_element("form", t.start->attributes);
    // The form is popped at once, so it gets no children in the table, but form_element_ still
    // records it.
    pop();
    return;
  } else if (t.kind == K::Eof) {
    return process_in_body(t);
  }
  // Content that does not belong in a table follows the body rules with this flag set, which sends
  // insertions aimed at table structure to a place outside the table. It must be cleared
  // afterwards, or later valid table content would be moved too.
  foster_parenting_ = true;
  process_in_body(t);
  foster_parenting_ = false;
}

void TreeBuilder::process_in_table_text(const TreeToken& t) {
  if (t.kind == K::Character) {
    // Null characters are dropped. A run of nothing else leaves an empty buffer, and the loop
    // below then does nothing.
    if (t.ch != 0) pending_table_text_.push_back(t.ch);
    return;
  }
  std::u32string pending = std::move(pending_table_text_);
  pending_table_text_.clear();
  // The whole run is judged together. Whitespace alone stays in the table, but for a space
  // followed by x, both characters are foster parented, which keeps the text in one piece and in
  // order.
  bool all_space = std::all_of(pending.begin(), pending.end(), is_whitespace);
  for (char32_t c : pending) {
    if (all_space) {
      insert_character(c);
    } else {
      TreeToken ct;
      ct.kind = K::Character;
      ct.ch = c;
      foster_parenting_ = true;
      process_in_body(ct);
      foster_parenting_ = false;
    }
  }
  // The mode is restored before the token that ended the run is processed, so that token sees the
  // table mode that was active before the text.
  insertion_mode_ = original_insertion_mode_;
  process_by_mode(t);
}

void TreeBuilder::close_caption() {
  // Implied end tags come first, then the pop, and last the clear back to the marker pushed when
  // the caption was opened.
  generate_implied_end_tags();
  pop_until("caption");
  clear_formatting_to_marker();
  insertion_mode_ = Mode::InTable;
}

void TreeBuilder::process_in_caption(const TreeToken& t) {
  if (t.is_end("caption")) {
    if (has_in_table_scope("caption")) close_caption();
    return;
  }
  if (start_in(t, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"}) ||
      t.is_end("table")) {
    if (!has_in_table_scope("caption")) return;
    // Table structure ends the caption implicitly. close_caption switches to InTable, and the
    // token is then handled there.
    close_caption();
    process_by_mode(t);
    return;
  }
  if (end_in(t, {"body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"})) return;
  process_in_body(t);
}

void TreeBuilder::process_in_column_group(const TreeToken& t) {
  if (is_ws_char(t)) return insert_character(t.ch);
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_start("col")) {
    insert_html_element("col", t.start->attributes);
    pop();
    return;
  }
  if (t.is_end("colgroup")) {
    if (!is_named(current_node(), "colgroup")) return;
    pop();
    insertion_mode_ = Mode::InTable;
    return;
  }
  if (t.is_end("col")) return;
  if (t.is_start("template")) return process_in_head(t);
  if (t.is_end("template")) return end_template();
  if (t.kind == K::Eof) return process_in_body(t);
  // The current node can be something else, for example a template whose first child was a col.
  // There is no colgroup to close then, so the token is dropped.
  if (!is_named(current_node(), "colgroup")) return;
  pop();
  insertion_mode_ = Mode::InTable;
  process_by_mode(t);
}

void TreeBuilder::process_in_table_body(const TreeToken& t) {
  if (t.is_start("tr")) {
    clear_to_table_body_context();
    insert_html_element("tr", t.start->attributes);
    insertion_mode_ = Mode::InRow;
    return;
  }
  if (start_in(t, {"th", "td"})) {
    clear_to_table_body_context();
    // A cell without a row gets an implied tr, and process_in_row then inserts the cell.
    insert_html_element("tr", {});
    insertion_mode_ = Mode::InRow;
    process_by_mode(t);
    return;
  }
  if (start_in(t, {"caption", "col", "colgroup", "tbody", "tfoot", "thead"}) || t.is_end("table")) {
    // These tokens end the current section, so one must be open. Without this check the pop below
    // could remove an element that is not a section, such as a template.
    if (!has_in_table_scope("tbody") && !has_in_table_scope("thead") && !has_in_table_scope("tfoot")) return;
    clear_to_table_body_context();
    pop();
    insertion_mode_ = Mode::InTable;
    process_by_mode(t);
    return;
  }
  if (t.is_start("table")) return close_table_and_reprocess(t);
  if (end_in(t, {"tbody", "tfoot", "thead"})) {
    // The end tag must match an open section by name: a tfoot end tag inside tbody is ignored.
    if (!has_in_table_scope(t.end->name)) return;
    clear_to_table_body_context();
    pop();
    insertion_mode_ = Mode::InTable;
    return;
  }
  if (end_in(t, {"body", "caption", "col", "colgroup", "html", "td", "th", "tr"})) return;
  if (t.is_end("template")) return end_template();
  process_in_table(t);
}

void TreeBuilder::process_in_row(const TreeToken& t) {
  if (start_in(t, {"th", "td"})) {
    clear_to_row_context();
    insert_html_element(t.start->name, t.start->attributes);
    insertion_mode_ = Mode::InCell;
    // The marker keeps formatting opened in one cell from leaking into the next. Closing the cell
    // clears back to it.
    push_formatting_marker();
    return;
  }
  if (t.is_end("tr")) {
    if (!has_in_table_scope("tr")) return;
    clear_to_row_context();
    pop();
    insertion_mode_ = Mode::InTableBody;
    return;
  }
  if (start_in(t, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr"}) || t.is_end("table")) {
    if (!has_in_table_scope("tr")) return;
    clear_to_row_context();
    pop();
    // Only the row is closed here. The token then goes on to process_in_table_body, so a tbody
    // start tag closes the row in this step and the section in the next.
    insertion_mode_ = Mode::InTableBody;
    process_by_mode(t);
    return;
  }
  if (t.is_start("table")) return close_table_and_reprocess(t);
  if (end_in(t, {"tbody", "tfoot", "thead"})) {
    // Both the named section and a row must be open. The row is closed first, and the section is
    // left to process_in_table_body.
    if (!has_in_table_scope(t.end->name) || !has_in_table_scope("tr")) return;
    clear_to_row_context();
    pop();
    insertion_mode_ = Mode::InTableBody;
    process_by_mode(t);
    return;
  }
  if (end_in(t, {"body", "caption", "col", "colgroup", "html", "td", "th"})) return;
  if (t.is_end("template")) return end_template();
  process_in_table(t);
}

void TreeBuilder::process_in_cell(const TreeToken& t) {
  if (end_in(t, {"td", "th"})) {
    if (!has_in_table_scope(t.end->name)) return;
    generate_implied_end_tags();
    // The pop goes up to the named cell, so elements left open inside it are closed as well.
    pop_until(t.end->name);
    clear_formatting_to_marker();
    insertion_mode_ = Mode::InRow;
    return;
  }
  if (start_in(t, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
    // Cells do not nest directly: a new cell, row or section first closes the open cell. With no
    // cell in scope the tag is ignored.
    if (!has_in_table_scope("td") && !has_in_table_scope("th")) return;
    close_cell();
    process_by_mode(t);
    return;
  }
  if (end_in(t, {"body", "caption", "col", "colgroup", "html"})) return;
  if (end_in(t, {"table", "tbody", "tfoot", "thead", "tr"})) {
    // An end tag for an ancestor counts only if that ancestor is open. The cell is closed, and the
    // token is run again to close the outer levels.
    if (!has_in_table_scope(t.end->name)) return;
    close_cell();
    process_by_mode(t);
    return;
  }
  process_in_body(t);
}

// Differs from the standard's in select mode as the engine's select parsing
// does: tokens it would ignore go to the in body rules.
void TreeBuilder::process_in_select(const TreeToken& t) {
  if (t.kind == K::Doctype) return;
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.kind == K::Character) {
    if (t.ch == 0) return;
    reconstruct_formatting();
    insert_character(t.ch);
    return;
  }
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_start("option")) {
    // An option ends the option before it, so options become siblings even when their end tags are
    // left out.
    if (is_named(current_node(), "option")) pop();
    reconstruct_formatting();
    insert_html_element("option", t.start->attributes);
    return;
  }
  if (t.is_start("optgroup") || t.is_start("hr")) {
    // The order matters: an open option sits inside its optgroup and has to go before the optgroup
    // can be the current node.
    if (is_named(current_node(), "option")) pop();
    if (is_named(current_node(), "optgroup")) pop();
    reconstruct_formatting();
    insert_html_element(t.start->name, t.start->attributes);
    if (t.is_start("hr")) pop();
    return;
  }
  if (t.is_start("select")) {
    // A nested select start tag acts as an end tag: it closes the open select and inserts nothing.
    if (!has_in_scope("select")) return;
    pop_until("select");
    reset_insertion_mode();
    return;
  }
  if (start_in(t, {"input", "textarea"})) {
    if (!has_in_scope("select")) return;
    // Unlike a nested select, these controls are kept: the select is closed, and the token is then
    // inserted by the outer mode.
    pop_until("select");
    reset_insertion_mode();
    process_by_mode(t);
    return;
  }
  if (start_in(t, {"script", "template"})) return process_in_head(t);
  if (t.is_end("option")) {
    if (is_named(current_node(), "option")) pop();
    return;
  }
  if (t.is_end("optgroup")) {
    // An optgroup end tag may arrive with its last option still open. That option is popped only
    // if the optgroup is directly beneath it, and the size test keeps the index in range.
    if (is_named(current_node(), "option") && open_elements_.size() >= 2 &&
        is_named(open_elements_[open_elements_.size() - 2], "optgroup"))
      pop();
    if (is_named(current_node(), "optgroup")) pop();
    return;
  }
  if (t.is_end("select")) {
    if (!has_select_in_select_scope()) return;
    pop_until("select");
    reset_insertion_mode();
    return;
  }
  if (t.is_end("template")) return end_template();
  process_in_body(t);
}

void TreeBuilder::process_in_select_in_table(const TreeToken& t) {
  auto table_tag = [](const TreeToken& x) {
    return name_in(x.name(), {"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"});
  };
  if (t.kind == K::StartTag && table_tag(t)) {
    // Table structure closes the select, so a td start tag after an unclosed select begins a new
    // cell and not content of the select.
    pop_until("select");
    reset_insertion_mode();
    process_by_mode(t);
    return;
  }
  if (t.kind == K::EndTag && table_tag(t)) {
    // An end tag for a table part that is not open must not close the select.
    if (!has_in_table_scope(t.end->name)) return;
    pop_until("select");
    reset_insertion_mode();
    process_by_mode(t);
    return;
  }
  process_in_select(t);
}

void TreeBuilder::process_in_template(const TreeToken& t) {
  if (t.kind == K::Character || t.kind == K::Comment || t.kind == K::Doctype) return process_in_body(t);
  if (start_in(t, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                   "title"}))
    return process_in_head(t);
  if (t.is_end("template")) return end_template();
  if (t.kind == K::EndTag) return;
  if (t.kind == K::StartTag) {
    // The first start tag that is not head content decides how the template is parsed. For a tr,
    // the top of template_modes_ changes from InTemplate to InTableBody, and the row is inserted
    // without an implied tbody.
    Mode next = Mode::InBody;
    if (start_in(t, {"caption", "colgroup", "tbody", "tfoot", "thead"}))
      next = Mode::InTable;
    else if (t.is_start("col"))
      next = Mode::InColumnGroup;
    else if (t.is_start("tr"))
      next = Mode::InTableBody;
    else if (start_in(t, {"td", "th"}))
      next = Mode::InRow;
    if (!template_modes_.empty()) template_modes_.pop_back();
    template_modes_.push_back(next);
    insertion_mode_ = next;
    process_by_mode(t);
    return;
  }
  // End of file.
  if (!has_template_on_stack()) {
    stopped_ = true;
    return;
  }
  // At end of file each pass closes one template and drops its mode, then runs the token again.
  // With two nested templates this happens twice before parsing can stop.
  pop_until("template");
  clear_formatting_to_marker();
  if (!template_modes_.empty()) template_modes_.pop_back();
  reset_insertion_mode();
  process_by_mode(t);
}

void TreeBuilder::process_after_body(const TreeToken& t) {
  // The body rules are borrowed without leaving this mode, so trailing whitespace does not reopen
  // the body.
  if (is_ws_char(t)) return process_in_body(t);
  if (t.kind == K::Comment) {
    // A comment after the body is attached to the first open element, the html root, not to the
    // current node.
    if (!open_elements_.empty())
      (void)doc_.append_child(open_elements_.front(), doc_.create_comment(t.comment->data));
    return;
  }
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_end("html")) {
    insertion_mode_ = Mode::AfterAfterBody;
    return;
  }
  if (t.kind == K::Eof) {
    stopped_ = true;
    return;
  }
  // Late content goes back to the body rules. No new body is inserted, so this relies on the old
  // one still being on the stack.
  insertion_mode_ = Mode::InBody;
  process_by_mode(t);
}

void TreeBuilder::process_in_frameset(const TreeToken& t) {
  if (t.kind == K::Character) {
    if (is_whitespace(t.ch)) insert_character(t.ch);
    return;
  }
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.kind == K::Doctype) return;
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_start("frameset")) {
    insert_html_element("frameset", t.start->attributes);
    return;
  }
  if (t.is_end("frameset")) {
    // With only the root left there is no frameset to close.
    if (is_named(current_node(), "html")) return;
    pop();
    // For nested framesets, closing the inner one leaves the outer as the current node, and the
    // mode stays. Only closing the outermost moves on.
    if (!is_named(current_node(), "frameset")) insertion_mode_ = Mode::AfterFrameset;
    return;
  }
  if (t.is_start("frame")) {
    insert_html_element("frame", t.start->attributes);
    pop();
    return;
  }
  if (t.is_start("noframes")) return insert_text_mode_element(t);
  // Other tokens are dropped without a mode change, so body content never appears in a frameset
  // document.
  if (t.kind == K::Eof) stopped_ = true;
}

void TreeBuilder::process_after_frameset(const TreeToken& t) {
  if (t.kind == K::Character) {
    if (is_whitespace(t.ch)) insert_character(t.ch);
    return;
  }
  if (t.kind == K::Comment) return insert_comment(t.comment->data);
  if (t.is_start("html")) return process_in_body(t);
  if (t.is_end("html")) {
    insertion_mode_ = Mode::AfterAfterFrameset;
    return;
  }
  if (t.is_start("noframes")) return insert_text_mode_element(t);
  if (t.kind == K::Eof) stopped_ = true;
}

// By now the html end tag has been seen, so comments go under the document root and no longer
// inside html as in process_after_body.
void TreeBuilder::process_after_after_body(const TreeToken& t) {
  if (t.kind == K::Comment) {
    (void)doc_.append_child(doc_.root(), doc_.create_comment(t.comment->data));
    return;
  }
  if (t.kind == K::Doctype) return;
  if (is_ws_char(t) || t.is_start("html")) return process_in_body(t);
  if (t.kind == K::Eof) {
    stopped_ = true;
    return;
  }
  // Content after the html end tag still joins the body, by the same return to InBody as in
  // process_after_body.
  insertion_mode_ = Mode::InBody;
  process_by_mode(t);
}

// Unlike process_after_after_body, there is no way back to content here: stray text and tags are
// dropped, and only noframes is still inserted.
void TreeBuilder::process_after_after_frameset(const TreeToken& t) {
  if (t.kind == K::Comment) {
    (void)doc_.append_child(doc_.root(), doc_.create_comment(t.comment->data));
    return;
  }
  if (is_ws_char(t) || t.is_start("html")) return process_in_body(t);
  if (t.is_start("noframes")) return insert_text_mode_element(t);
  if (t.kind == K::Eof) stopped_ = true;
}

}  // namespace html
