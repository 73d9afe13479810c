// The parse entry points, the tree builder's driver and dispatcher
// (HTML §13.2.6 "tree construction dispatcher"), and the selectedcontent pass.
#include <algorithm>

#include "base/utf8.h"
#include "html/parser.h"
#include "tree_builder.h"

namespace html {

namespace {

using K = TreeToken::Kind;

TreeToken tree_token_of(const HtmlToken& token) {
  TreeToken t;
  if (auto* d = std::get_if<DoctypeToken>(&token)) {
    t.kind = K::Doctype;
    t.doctype = d;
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
  auto tokens = HtmlTokenizer(text, TokenizerState::Data, std::nullopt, true, true).run();
  return TreeBuilder().run(std::move(tokens));
}

dom::Document parse_fragment(std::string_view text, std::string_view context_tag, dom::Namespace context_ns) {
  auto tokens = HtmlTokenizer::for_fragment(text, context_tag, context_ns != dom::kHtmlNamespace, true).run();
  return TreeBuilder::for_fragment(context_tag, context_ns).run(std::move(tokens));
}

FragmentContext fragment_context_named(std::string_view name) {
  if (name.starts_with("svg ")) return {name.substr(4), dom::kSvgNamespace};
  if (name.starts_with("math ")) return {name.substr(5), dom::kMathmlNamespace};
  return {name, dom::kHtmlNamespace};
}

std::optional<dom::NodeId> document_element(const dom::Document& doc) {
  for (dom::NodeId child : doc.node(doc.root()).children)
    if (doc.node(child).is_element() && doc.tag(child) == "html") return child;
  return std::nullopt;
}

bool is_void_element(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area",  "base", "br",    "col",   "embed",  "hr",    "img",
                                               "input", "link", "meta",  "param", "source", "track", "wbr"};
  return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}

TreeBuilder TreeBuilder::for_fragment(std::string_view context_tag, dom::Namespace ns) {
  TreeBuilder b;
  b.context_element_ = b.doc_.create_element_ns(context_tag, ns);
  dom::NodeId html = b.doc_.create_element("html");
  (void)b.doc_.append_child(b.doc_.root(), html);
  b.open_elements_.push_back(html);
  if (ns == dom::kHtmlNamespace && context_tag == "template") b.template_modes_.push_back(Mode::InTemplate);
  b.reset_insertion_mode();
  return b;
}

dom::Document TreeBuilder::run(std::vector<HtmlToken> tokens) && {
  // About one node per token but end tags, and a quarter more for implied and
  // re-created elements and split text.
  size_t estimate = 0;
  for (const HtmlToken& token : tokens) estimate += !std::holds_alternative<EndTagToken>(token);
  doc_.reserve(doc_.size() + 16 + estimate + estimate / 4);
  for (const HtmlToken& token : tokens) {
    if (stopped_) break;
    if (auto* chars = std::get_if<CharactersToken>(&token)) {
      const std::string& text = chars->text;
      TreeToken t;
      t.kind = K::Character;
      for (size_t pos = 0; pos < text.size() && !stopped_;) {
        if (!ignore_next_lf_) {
          size_t end = insert_text_run(text, pos);
          if (end != pos) {
            pos = end;
            continue;
          }
        }
        unsigned char b = static_cast<unsigned char>(text[pos]);
        t.ch = b < 0x80 ? static_cast<char32_t>(text[pos++]) : base::utf8_next(text, pos);
        if (ignore_next_lf_) {
          ignore_next_lf_ = false;
          if (t.ch == '\n') continue;
        }
        dispatch(t);
      }
      continue;
    }
    ignore_next_lf_ = false;
    TreeToken t = std::holds_alternative<EofToken>(token) ? TreeToken{} : tree_token_of(token);
    dispatch(t);
  }
  if (saw_selectedcontent_) fill_selectedcontent();
  doc_.set_quirks_mode(quirks_mode_);
  return std::move(doc_);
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
  while (end < text.size() && !(in_body && text[end] == '\0')) {
    char c = text[end];
    if (!(c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ')) all_space = false;
    ++end;
  }
  if (end == pos) return pos;
  if (in_body) {
    reconstruct_formatting();
    if (!all_space) frameset_ok_ = false;
  }
  insert_text(text.substr(pos, end - pos));
  return end;
}

void TreeBuilder::dispatch(const TreeToken& t) {
  if (open_elements_.empty()) return process_by_mode(t);
  dom::NodeId acn = adjusted_current_node();
  const dom::ElementData* e = doc_.node(acn).element();
  if (!e || e->ns == dom::kHtmlNamespace) return process_by_mode(t);
  bool mathml_text = is_mathml_text_integration_point(doc_, acn);
  bool html_point = is_html_integration_point(doc_, acn);
  if (t.kind == K::StartTag) {
    const std::string& name = t.start->name;
    if (mathml_text && name != "mglyph" && name != "malignmark") return process_by_mode(t);
    if (name == "svg" && e->ns == dom::kMathmlNamespace && e->tag == "annotation-xml") return process_by_mode(t);
    if (html_point) return process_by_mode(t);
  }
  if (t.kind == K::Character && (mathml_text || html_point)) return process_by_mode(t);
  if (t.kind == K::Eof) return process_by_mode(t);
  process_foreign_content(t);
}

void TreeBuilder::collect_selects(dom::NodeId id, std::vector<dom::NodeId>& out) const {
  std::vector<dom::NodeId> all;
  doc_.descendants(id, all);
  for (size_t i = 1; i < all.size(); ++i)
    if (is_html_element(all[i], "select")) out.push_back(all[i]);
}

dom::NodeId TreeBuilder::clone_subtree(dom::NodeId id) {
  auto clone_one = [&](dom::NodeId src) {
    const dom::Node& n = doc_.node(src);
    if (const dom::ElementData* e = n.element()) {
      // Copy first: creating a node may move the arena's records.
      std::string tag = e->tag;
      dom::Namespace ns = e->ns;
      std::vector<std::pair<std::string, std::string>> attrs;
      for (const std::string& name : e->attr_order)
        if (auto pair = element_attribute_pair(e->attrs, name)) attrs.push_back(std::move(*pair));
      dom::NodeId el = doc_.create_element_ns(tag, ns);
      for (const auto& [name, value] : attrs) doc_.set_attribute_exact(el, name, value);
      return el;
    }
    if (n.kind() == dom::NodeKind::Text) return doc_.create_text(std::string(*n.text()));
    if (n.kind() == dom::NodeKind::Comment) return doc_.create_comment(std::string(*n.text()));
    return doc_.create_text("");
  };
  // Explicit stack of (source, clone) pairs: page input decides the depth.
  dom::NodeId root = clone_one(id);
  std::vector<std::pair<dom::NodeId, dom::NodeId>> stack = {{id, root}};
  while (!stack.empty()) {
    auto [src, dst] = stack.back();
    stack.pop_back();
    if (!doc_.contains(src)) continue;
    for (dom::NodeId child : doc_.children(src)) {
      dom::NodeId copy = clone_one(child);
      (void)doc_.append_child(dst, copy);
      stack.emplace_back(child, copy);
    }
  }
  return root;
}

// Fills each select's selectedcontent with copies of the chosen option's
// children. Only the first selectedcontent of a select is filled, as the
// standard does: copying into every one of many would multiply the subtree.
void TreeBuilder::fill_selectedcontent() {
  std::vector<dom::NodeId> selects;
  collect_selects(doc_.root(), selects);
  for (dom::NodeId select : selects) {
    // The first selectedcontent in tree order.
    std::optional<dom::NodeId> target;
    std::vector<dom::NodeId> below;
    doc_.descendants(select, below);
    for (size_t i = 1; i < below.size() && !target; ++i)
      if (is_html_element(below[i], "selectedcontent")) target = below[i];
    std::vector<dom::NodeId> options;
    std::vector<dom::NodeId> stack = doc_.children(select);
    while (!stack.empty()) {
      dom::NodeId node = stack.back();
      stack.pop_back();
      if (is_html_element(node, "option")) options.push_back(node);
      const auto& children = doc_.node(node).children;
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    if (!target || options.empty()) continue;
    std::optional<dom::NodeId> chosen;
    bool all_children = std::all_of(options.begin(), options.end(),
                                    [&](dom::NodeId o) { return doc_.parent(o) == select; });
    if (all_children) {
      // Tree order among the select's children: the last one with "selected", else the first.
      const auto& kids = doc_.node(select).children;
      for (dom::NodeId k : kids)
        if (is_html_element(k, "option") && doc_.has_attribute(k, "selected")) chosen = k;
      if (!chosen)
        for (dom::NodeId k : kids)
          if (is_html_element(k, "option")) {
            chosen = k;
            break;
          }
    } else {
      for (dom::NodeId o : options)
        if (doc_.has_attribute(o, "selected")) {
          chosen = o;
          break;
        }
      if (!chosen) chosen = options.back();
    }
    for (dom::NodeId child : doc_.children(*chosen)) (void)doc_.append_child(*target, clone_subtree(child));
  }
}

}  // namespace html
