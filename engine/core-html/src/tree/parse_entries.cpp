// The parse entry points and the tree builder's driver and dispatcher
// (HTML §13.2.6 "tree construction dispatcher").
#include <algorithm>

#include "base/utf8.h"
#include "html/parser.h"
#include "tree_builder.h"

namespace html {

namespace {

using K = TreeToken::Kind;

// The result borrows: start, end, comment and doctype point into the given token, so a TreeToken
// must not outlive the batch it was made from. Kinds without a branch here keep the default
// TreeToken; character tokens do not come this way because process_tokens handles them itself.
TreeToken tree_token_of(const HtmlToken& token) {
  TreeToken t;
  if (auto* d = std::get_if<std::unique_ptr<DoctypeToken>>(&token)) {
    t.kind = K::Doctype;
    t.doctype = d->get();
  } else if (auto* s = std::get_if<StartTagToken>(&token)) {
    t.kind = K::StartTag;
    t.start = s;
  } else if (auto* e = std::get_if<EndTagToken>(&token)) {
    t.kind = K::EndTag;
    t.end = e;
  } else if (auto* c = std::get_if<CommentToken>(&token)) {
    t.kind = K::Comment;
    t.comment = c;
  }
  return t;
}

}  // namespace

dom::Document parse_document(std::string_view text) {
  return TreeBuilder().run(HtmlTokenizer(text, TokenizerState::Data, std::nullopt, true, true));
}

// The returned document holds an html element under its root with the parsed nodes below it. The
// context element steers parsing but is not part of that tree.
dom::Document parse_fragment(std::string_view text, std::string_view context_tag, dom::Namespace context_ns) {
  return TreeBuilder::for_fragment(context_tag, context_ns)
      .run(HtmlTokenizer::for_fragment(text, context_tag, context_ns != dom::kHtmlNamespace, true));
}

FragmentContext fragment_context_named(std::string_view name) {
  // The space belongs to the prefix, so "svg path" gives path in the SVG namespace and "math mi"
  // gives mi in MathML, while a bare "svg" is taken as an HTML name.
  if (name.starts_with("svg ")) return {name.substr(4), dom::kSvgNamespace};
  if (name.starts_with("math ")) return {name.substr(5), dom::kMathmlNamespace};
  return {name, dom::kHtmlNamespace};
}

std::optional<dom::NodeId> document_element(const dom::Document& doc) {
  // Looks at the root's direct children only, so a doctype or comment before html is skipped and a
  // deeper html is not found.
  for (dom::NodeId child : doc.node(doc.root()).children)
    if (doc.node(child).is_element() && doc.tag(child) == "html") return child;
  return std::nullopt;
}

bool is_void_element(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area",  "base", "br",    "col",   "embed",  "hr",    "img",
                                               "input", "link", "meta",  "param", "source", "track", "wbr"};
  // The comparison is exact, so callers must pass a lower-case name: "br" matches and "BR" does
  // not.
  return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}

TreeBuilder TreeBuilder::for_fragment(std::string_view context_tag, dom::Namespace ns) {
  TreeBuilder b;
  // Created in the document's arena but not attached to any parent; adjusted_current_node and
  // reset_insertion_mode read it in place of the lone html entry on the stack.
  b.context_element_ = b.doc_.create_element_ns(context_tag, ns);
  dom::NodeId html = b.doc_.create_element("html");
  (void)b.doc_.append_child(b.doc_.root(), html);
  b.open_elements_.push_back(html);
  if (ns == dom::kHtmlNamespace && context_tag == "template") b.template_modes_.push_back(Mode::InTemplate);
  // Must come last, as it reads the context element, the open elements and the template modes set
  // above. For a "tr" context it picks InRow; for "div" it falls through to InBody.
  b.reset_insertion_mode();
  return b;
}

dom::Document TreeBuilder::run(HtmlTokenizer tokenizer) && {
  // Tokens go to tree construction a small batch at a time, so a parse never
  // holds the whole page's tokens beside its nodes.
  constexpr size_t kBatchTokens = 256;
  std::vector<HtmlToken> batch;
  batch.reserve(kBatchTokens + 8);
  while (!stopped_ && tokenizer.next_batch(batch, kBatchTokens)) process_tokens(batch);
  // Has to wait until the token loop ends, because an option's children are complete only then.
  // The flag spares other pages a walk over the whole tree.
  if (saw_selectedcontent_) fill_selectedcontent();
  doc_.set_quirks_mode(quirks_mode_);
  doc_.set_limited_quirks_mode(limited_quirks_mode_);
  return std::move(doc_);
}

void TreeBuilder::process_tokens(const std::vector<HtmlToken>& tokens) {
  for (const HtmlToken& token : tokens) {
    // Dispatching a token can set stopped_, after which the rest of the batch is dropped.
    if (stopped_) break;
    if (auto* chars = std::get_if<CharactersToken>(&token)) {
      const std::string& text = chars->text;
      TreeToken t;
      t.kind = K::Character;
      for (size_t pos = 0; pos < text.size() && !stopped_;) {
        // While a line feed may have to be dropped, the fast path is skipped so that exactly one
        // character is decoded and checked. For "\n\nx" the first line feed is swallowed and the
        // rest goes in as one run.
        if (!ignore_next_lf_) {
          size_t end = insert_text_run(text, pos);
          if (end != pos) {
            pos = end;
            continue;
          }
        }
        unsigned char b = static_cast<unsigned char>(text[pos]);
        // Both branches must move pos forward, since the loop has no other step.
        t.ch = b < 0x80 ? static_cast<char32_t>(text[pos++]) : base::utf8_next(text, pos);
        if (ignore_next_lf_) {
          ignore_next_lf_ = false;
          if (t.ch == '\n') continue;
        }
        dispatch(t);
      }
      continue;
    }
    // The pending skip applies only to a character that comes directly next, so any other token
    // cancels it.
    ignore_next_lf_ = false;
    TreeToken t = std::holds_alternative<EofToken>(token) ? TreeToken{} : tree_token_of(token);
    dispatch(t);
  }
}

// A run of characters that the in body or text rules would insert one by one
// at the same place is inserted at once: the first reconstructs the formatting
// elements, the rest find them open. Returns where the run ended (`pos` when
// the characters need the full rules).
size_t TreeBuilder::insert_text_run(std::string_view text, size_t pos) {
  if (foster_parenting_ || open_elements_.empty() || pos >= text.size()) return pos;
  if (insertion_mode_ != Mode::InBody && insertion_mode_ != Mode::Text) return pos;
  const dom::ElementData* e = doc_.node(adjusted_current_node()).element();
  if (!e || e->ns != dom::kHtmlNamespace) return pos;
  size_t end = pos;
  bool in_body = insertion_mode_ == Mode::InBody;
  bool all_space = true;
  // In body a NUL ends the run and goes through dispatch alone: "ab\0c" becomes the run "ab", the
  // single NUL, then the run "c". In Text mode NULs stay in the run.
  while (end < text.size() && !(in_body && text[end] == '\0')) {
    char c = text[end];
    if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) all_space = false;
    ++end;
  }
  if (end == pos) return pos;
  if (in_body) {
    // Must precede insert_text, since reopening formatting elements changes the current node and
    // so where the text lands.
    reconstruct_formatting();
    if (!all_space) frameset_ok_ = false;
  }
  insert_text(text.substr(pos, end - pos));
  return end;
}

void TreeBuilder::dispatch(const TreeToken& t) {
  // Tokens go to the HTML insertion modes unless the adjusted current node is foreign. Even then
  // integration points send start tags and characters back to the HTML rules, and Eof always goes
  // there; end tags, comments and doctypes are left to the foreign rules.
  if (open_elements_.empty()) return process_by_mode(t);
  dom::NodeId acn = adjusted_current_node();
  const dom::ElementData* e = doc_.node(acn).element();
  if (!e || e->ns == dom::kHtmlNamespace) return process_by_mode(t);
  bool mathml_text = is_mathml_text_integration_point(doc_, acn);
  bool html_point = is_html_integration_point(doc_, acn);
  if (t.kind == K::StartTag) {
    const std::string& name = t.start->name;
    // These two names stay with the foreign rules even inside a MathML text integration point.
    if (mathml_text && name != "mglyph" && name != "malignmark") return process_by_mode(t);
    if (name == "svg" && e->ns == dom::kMathmlNamespace && e->tag == "annotation-xml") return process_by_mode(t);
    if (html_point) return process_by_mode(t);
  }
  if (t.kind == K::Character && (mathml_text || html_point)) return process_by_mode(t);
  if (t.kind == K::Eof) return process_by_mode(t);
  process_foreign_content(t);
}

}  // namespace html
