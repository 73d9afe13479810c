// Document members answer the document wrapper only (readyState also the
// html element); window members answer every wrapper alike, with the value
// the realm's global of that name holds. Collections are live; style
// sheets are visited in tree order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "dom/binding_records.h"
#include "dom/element_queries.h"
#include "dom/document_members.h"
#include "dom/document_cookie.h"
#include "dom/document_factories.h"
#include "dom/html_collection.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/realm.h"
#include "js/vm.h"
#include "url/url.h"

namespace js {

namespace {

// HTML §3.1.3 defaultView: the window of the page's or a frame's document;
// null for a document script made (it has no browsing context).
Value default_view_of(const dom::SharedDocument& handle, const dom::Document& doc) {
  // A frame's document is tried first: if the handle has a frame window, that window is the answer
  // and the page check below is skipped.
  if (Value w = read_frame_window_member(handle, "frames"); w.is_window()) return w;
  // The page's document is known by identity: the realm's document global must be a Dom value over
  // this same handle. Without a Vm, or when the global holds something else, the answer is null.
  if (Vm* vm = current_vm())
    if (auto it = vm->globals.find("document");
        it != vm->globals.end() && it->second.is_heap_kind(HeapKind::Dom) && it->second.dom_document() == handle)
      return Value::new_window(handle, doc.root());
  return Value::null();
}

// These two are references into the Vm's thread state, not copies, so what set_current_script
// assigns here is also what other users of that state see.
thread_local std::optional<std::string>& t_current_inline_script = vm_thread_state().CURRENT_SCRIPT_TEXT;
thread_local std::optional<std::string>& t_current_script_url = vm_thread_state().CURRENT_SCRIPT_SRC;
// Set and cleared together with the document pointer below, because a node index means nothing
// without its document. The pointer serves for comparison and is not dereferenced here.
thread_local std::optional<size_t> t_current_script_node;
thread_local const void* t_current_script_document = nullptr;

// Splits rel at white space and compares whole tokens without regard to case. "alternate
// StyleSheet" gives end = 9 and the token "alternate", then at = 10 and the token "StyleSheet",
// which matches; "stylesheets" does not.
bool rel_has_stylesheet(std::string_view rel) {
  size_t at = 0;
  while (at < rel.size()) {
    const size_t end = rel.find_first_of(" \t\n\f\r", at);
    // The last token has no separator after it, so npos is passed through as "the rest" rather
    // than used in the subtraction. Two separators in a row yield an empty token, which matches
    // nothing.
    const std::string_view token = rel.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (base::to_ascii_lower(token) == "stylesheet") return true;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
}

// A missing attribute and an empty one both read as the empty string, so callers cannot tell them
// apart from the result.
Value attribute_text(const dom::Document& doc, size_t n, std::string_view name) {
  return Value::from_str(doc.get_attribute(n, name).value_or(std::string_view()));
}

// Pre-order through child lists (template contents included), with a stack.
Value style_sheets_of(const dom::SharedDocument& handle, const dom::Document& doc) {
  std::vector<Value> sheets;
  std::vector<size_t> stack{doc.root()};
  while (!stack.empty()) {
    const size_t n = stack.back();
    stack.pop_back();
    // The tag is asked of elements alone; text, comments and the root get an empty tag, which
    // fails both tests below, but their children are still walked.
    const std::string_view tag = doc.node(n).is_element() ? doc.tag(n) : std::string_view();
    if (tag == "link" && rel_has_stylesheet(doc.get_attribute(n, "rel").value_or(""))) {
      // The entry is a plain object filled at the time of the read. A later change to the link
      // shows up when styleSheets is read again, not in an array already handed out.
      sheets.push_back(Value::object_from_pairs({{"ownerNode", Value::new_dom_node(handle, n)},
                                                 {"href", attribute_text(doc, n, "href")},
                                                 {"type", Value::from_str("text/css")},
                                                 {"disabled", Value::boolean(doc.has_attribute(n, "disabled"))},
                                                 {"title", Value::null()},
                                                 {"media", attribute_text(doc, n, "media")},
                                                 {"cssText", Value::from_str("")}}));
    } else if (tag == "style") {
      // An inline sheet has href null, unlike a link without href, which gets the empty string.
      // Its cssText is the element's text at this moment.
      sheets.push_back(Value::object_from_pairs({{"ownerNode", Value::new_dom_node(handle, n)},
                                                 {"href", Value::null()},
                                                 {"type", Value::from_str("text/css")},
                                                 {"disabled", Value::boolean(false)},
                                                 {"title", Value::null()},
                                                 {"media", attribute_text(doc, n, "media")},
                                                 {"cssText", Value::from_string(text_content_of(doc, n))}}));
    }
    const std::vector<size_t>& kids = doc.node(n).children;
    // Children go on the stack last to first, so the first child is popped next and its whole
    // subtree comes before its siblings. For head and body, body is pushed first and head is
    // visited first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return Value::new_array(std::move(sheets));
}

// Script elements in tree order.
std::vector<size_t> script_elements(const dom::Document& doc) {
  std::vector<size_t> below, out;
  doc.descendants(doc.root(), below);
  for (size_t n : below)
    if (doc.node(n).is_element() && doc.tag(n) == "script") out.push_back(n);
  return out;
}

// Tries the sources from most to least exact: the recorded node, then the inline text, then the
// URL. The node counts only if it was recorded for this very document and is still a script
// element in it.
Value current_script_of(const dom::SharedDocument& handle, const dom::Document& doc) {
  // The element itself when the parser ran it (two inline scripts may have
  // one text).
  if (t_current_script_node && t_current_script_document == handle.get() && doc.contains(*t_current_script_node) &&
      doc.tag(*t_current_script_node) == "script")
    return Value::new_dom_node(handle, *t_current_script_node);
  if (t_current_inline_script) {
    // Both texts are trimmed before the comparison, and scripts with a src are passed over. The
    // first match in tree order wins; without one the search goes on with the URL.
    const std::string_view wanted = base::trim_white_space(*t_current_inline_script);
    for (size_t n : script_elements(doc))
      if (!doc.has_attribute(n, "src") && base::trim_white_space(text_content_of(doc, n)) == wanted)
        return Value::new_dom_node(handle, n);
  }
  if (!t_current_script_url) return Value::null();
  const std::string& url = *t_current_script_url;
  for (size_t n : script_elements(doc)) {
    std::optional<std::string_view> src = doc.get_attribute(n, "src");
    // The src may be written relative while the recorded URL is longer, so a suffix is enough:
    // "js/app.js" matches a URL ending in it. The minimum length of 2 keeps an empty src, a suffix
    // of every string, and a lone "/" from matching.
    if (src && (*src == url || (src->size() >= 2 && std::string_view(url).ends_with(*src))))
      return Value::new_dom_node(handle, n);
  }
  // A URL is recorded but no element carries it, so script gets a plain object with the script's
  // src and tagName, whose getAttribute answers null for every name.
  return Value::object_from_pairs({{"src", Value::from_string(url)},
                                   {"tagName", Value::from_str("SCRIPT")},
                                   {"getAttribute", Value::new_native(null_answer_native)}});
}

Value first_doctype(const dom::SharedDocument& handle, const dom::Document& doc) {
  // Only direct children of the root are looked at, and the first doctype wins.
  for (size_t child : doc.node(doc.root()).children)
    if (doc.node(child).doctype()) return Value::new_dom_node(handle, child);
  return Value::null();
}

Value by_tag_or_null(const dom::SharedDocument& handle, const dom::Document& doc, std::string_view tag) {
  std::optional<size_t> n = first_element_by_tag(doc, doc.root(), tag);
  return n ? Value::new_dom_node(handle, *n) : Value::null();
}

Value cookie_text() {
  std::string out;
  // Pairs are joined in the order document_cookies gives them: ("a", "1") and ("", "x") become
  // "a=1; x".
  for (const auto& [name, value] : document_cookies()) {
    if (!out.empty()) out += "; ";
    // RFC 6265bis §5.8.3: a cookie without a name shows its value alone.
    out += name.empty() ? value : name + "=" + value;
  }
  return Value::from_string(std::move(out));
}

// HTML §3.1.3 lastModified: the Last-Modified date of the response, else
// now, as "MM/DD/YYYY hh:mm:ss" in local time (UTC here, as Date's).
Value last_modified_text(const dom::Document& doc) {
  std::optional<int64_t> seconds;
  // An empty date and one that does not parse both leave seconds unset, and both then fall back to
  // the page clock.
  if (!doc.last_modified().empty()) seconds = parse_cookie_date(doc.last_modified());
  // floor rather than the cast does the rounding, so times before 1970 go down as well: -1500 ms
  // is second -2, where the cast alone would give -1.
  if (!seconds) seconds = static_cast<int64_t>(std::floor(page_date_now_ms() / 1000.0));
  const std::time_t t = static_cast<std::time_t>(*seconds);
  std::tm parts{};
  // gmtime_r returns null when the year does not fit its field; the empty string is answered then,
  // since parts holds no date.
  if (!gmtime_r(&t, &parts)) return Value::from_str("");
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, hence the additions: month 0 and year 124 print as
  // 01 and 2024. The usual text is 19 characters long, and snprintf cuts anything beyond the
  // buffer.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", parts.tm_mon + 1, parts.tm_mday,
                parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return Value::from_str(text);
}

Value page_href() {
  std::string text = document_url();
  // A URL that parses is answered in its serialized form; one that does not is handed back as it
  // was.
  if (auto parsed = url::parse(text)) return Value::from_string(parsed->serialize());
  return Value::from_string(std::move(text));
}

}  // namespace

// HTML §3.1.3: the html element is the document element when it is an
// HTML html element; the body element is its first body or frameset child,
// the head element its first head child.
std::optional<size_t> html_element_child(const dom::Document& doc, bool body) {
  // Finds the document element: the first element child of the root, past doctypes and comments.
  // Later element children are not considered, even if the first turns out not to be html.
  std::optional<size_t> html;
  for (size_t child : doc.node(doc.root()).children)
    if (doc.node(child).is_element()) {
      html = child;
      break;
    }
  // element() is null for text and comments, so the test can be put to any child. The namespace
  // must match too: an SVG element that happens to be called "body" does not count.
  auto is_html = [&](size_t n, std::string_view tag) {
    const dom::ElementData* e = doc.node(n).element();
    return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
  };
  if (!html || !is_html(*html, "html")) return std::nullopt;
  // The first match in child order wins, whichever of the two tags it has: with a frameset before
  // a body, the frameset is the body element.
  for (size_t child : doc.node(*html).children)
    if (body ? is_html(child, "body") || is_html(child, "frameset") : is_html(child, "head")) return child;
  return std::nullopt;
}

// HTML §3.1.3 title: under an SVG svg document element its first SVG title
// child, else the first HTML title element in tree order.
std::optional<size_t> document_title_element(const dom::Document& doc) {
  std::optional<size_t> root;
  for (size_t child : doc.node(doc.root()).children)
    if (doc.node(child).is_element()) {
      root = child;
      break;
    }
  const dom::ElementData* e = root ? doc.node(*root).element() : nullptr;
  // In an SVG document only direct children of the root element are searched, and a miss answers
  // none without going on to HTML titles deeper in the tree.
  if (e && e->ns == dom::kSvgNamespace && e->tag == "svg") {
    for (size_t child : doc.node(*root).children) {
      const dom::ElementData* c = doc.node(child).element();
      if (c && c->ns == dom::kSvgNamespace && c->tag == "title") return child;
    }
    return std::nullopt;
  }
  std::vector<size_t> elements;
  for (size_t child : doc.node(doc.root()).children) elements_in_tree_order(doc, child, elements);
  for (size_t n : elements) {
    // The pointer is used without a null check, which relies on elements_in_tree_order collecting
    // elements only.
    const dom::ElementData* t = doc.node(n).element();
    if (t->ns == dom::kHtmlNamespace && t->tag == "title") return n;
  }
  return std::nullopt;
}

Completion null_answer_native(const Value&, const Value*, size_t) { return Completion::normal(Value::null()); }

namespace {

// One entry per document still loading. The doc pointer is an identity for comparison and owns
// nothing, so an entry has to be removed by "complete" or by a reset.
struct LoadingDocument {
  const void* doc = nullptr;
  // A view, so it must point at text that outlives the entry; set_document_readiness stores string
  // literals for that reason.
  std::string_view readiness;
  std::optional<ParserInsertionPoint> insertion_point;
};
// The documents whose page road is under way on this thread (a page and the
// frames it loads): a few entries at most.
thread_local std::vector<LoadingDocument> t_loading_documents;

// The result points into the vector and is invalid once an entry is added or erased; use it at
// once and do not keep it.
LoadingDocument* loading_entry(const dom::SharedDocument& doc) {
  for (LoadingDocument& e : t_loading_documents)
    if (e.doc == doc.get()) return &e;
  return nullptr;
}

}  // namespace

void set_document_readiness(const dom::SharedDocument& doc, std::string_view readiness) {
  LoadingDocument* e = loading_entry(doc);
  if (readiness == "complete") {
    // Erasing the entry drops its insertion point as well and leaves e dangling, so the function
    // returns right after.
    if (e) std::erase_if(t_loading_documents, [&](const LoadingDocument& d) { return d.doc == doc.get(); });
    return;
  }
  // The first report for a document creates its entry, without an insertion point.
  if (!e) e = &t_loading_documents.emplace_back(LoadingDocument{doc.get(), {}, std::nullopt});
  // The caller's text is mapped to one of two literals instead of being stored, so its lifetime
  // does not matter. Whatever is neither "loading" nor "complete" counts as "interactive".
  e->readiness = readiness == "loading" ? "loading" : "interactive";
}

// No entry means complete. Finished documents and those never reported as loading therefore need
// no record.
std::string_view document_readiness(const dom::SharedDocument& doc) {
  const LoadingDocument* e = loading_entry(doc);
  return e ? e->readiness : std::string_view("complete");
}

// Without an entry the point is dropped silently, so the readiness has to be set before the
// insertion point.
void set_parser_insertion_point(const dom::SharedDocument& doc, std::optional<ParserInsertionPoint> point) {
  if (LoadingDocument* e = loading_entry(doc)) e->insertion_point = point;
}

std::optional<ParserInsertionPoint> parser_insertion_point(const dom::SharedDocument& doc) {
  const LoadingDocument* e = loading_entry(doc);
  return e ? e->insertion_point : std::nullopt;
}

void reset_document_readiness() { t_loading_documents.clear(); }

// All four values are replaced together, so passing nothing for one clears what the previous
// script left there.
void set_current_script(std::optional<std::string> inline_text, std::optional<std::string> url,
                        const dom::SharedDocument* doc, std::optional<size_t> node) {
  t_current_inline_script = std::move(inline_text);
  t_current_script_url = std::move(url);
  // Node and document are kept as a pair: if either is missing, both are cleared and
  // current_script_of goes by text or URL.
  t_current_script_node = doc && node ? node : std::nullopt;
  t_current_script_document = doc && node ? doc->get() : nullptr;
}

Value read_document_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                           std::string_view name) {
  // readyState is tested ahead of the receiver check below because the html element answers it
  // too; other members stop there for a node that is not the root.
  if (name == "readyState" && (node == doc.root() || doc.tag(node) == "html") &&
      (node == doc.root() || doc.node(node).is_element()))
    return Value::from_str(document_readiness(handle));
  if (node != doc.root()) return Value();
  // HTML §7.2.4: a document without a browsing context has no location.
  if (name == "location" && !has_window(handle)) return Value::null();
  if (is_document_collection_name(name)) return document_collection(handle, doc.root(), name);
  if (name == "documentElement") return by_tag_or_null(handle, doc, "html");
  if (name == "head" || name == "body") {
    std::optional<size_t> n = html_element_child(doc, name == "body");
    return n ? Value::new_dom_node(handle, *n) : Value::null();
  }
  if (name == "URL" || name == "documentURI") return page_href();
  if (name == "contentType") return Value::from_str(doc.content_type());
  if (name == "characterSet" || name == "charset" || name == "inputEncoding")
    return Value::from_str(doc.character_set());
  if (name == "referrer") return Value::from_str("");
  if (name == "visibilityState") return Value::from_str("visible");
  if (name == "compatMode") return Value::from_str(doc.quirks_mode() ? "BackCompat" : "CSS1Compat");
  if (name == "activeElement") {
    // Without a focused element the first body stands for it; a document with no body answers
    // null.
    std::optional<size_t> active = doc.active_element();
    if (!active) active = first_element_by_tag(doc, doc.root(), "body");
    return active ? Value::new_dom_node(handle, *active) : Value::null();
  }
  if (name == "currentScript") return current_script_of(handle, doc);
  if (name == "lastModified") return last_modified_text(doc);
  if (name == "doctype") return first_doctype(handle, doc);
  if (name == "styleSheets") return style_sheets_of(handle, doc);
  if (name == "implementation") {
    return make_dom_implementation(handle);
  }
  // The function comes from the realm's global of that name, so document and window hand out the
  // same value.
  if (name == "getSelection") return read_window_member(name);
  if (name == "fullscreenElement" || name == "pointerLockElement" || name == "pictureInPictureElement")
    return Value::null();
  if (name == "fullscreenEnabled") return Value::boolean(false);
  if (name == "defaultView" || name == "parentWindow") return default_view_of(handle, doc);
  // HTML §3.1.3: a document without a browsing context is cookie-averse.
  if (name == "cookie") return has_window(handle) ? cookie_text() : Value::from_str("");
  // Undefined tells the caller that the name is not a member here, as opposed to null, which is an
  // answer.
  return Value();
}

namespace {

// HTML §3.1.6 and §7.2.2.3: one named element answers itself (an iframe
// its window), more answer a live collection of them; on the window the
// first iframe named so answers for all.
Value named_property(const dom::SharedDocument& handle, std::string_view name, bool of_window) {
  std::vector<size_t> named;
  std::optional<size_t> frame;
  size_t root = 0;
  {
    // The borrow lasts to the end of this block. The frame and collection calls below take the
    // handle itself and run after it is released, which is why root and named are copied out.
    auto d = handle->borrow();
    if (name.empty() || name.starts_with("__")) return Value();
    root = d->root();
    document_named_elements(*d, name, named, of_window);
    if (of_window)
      for (size_t n : named)
        if (d->tag(n) == "iframe" && d->get_attribute(n, "name") == std::optional<std::string_view>(name)) {
          // Only an iframe whose name attribute equals the name counts here. One that was found in
          // another way is treated as an ordinary element on the window.
          frame = n;
          break;
        }
    if (!frame && named.size() == 1 && (of_window || d->tag(named[0]) != "iframe"))
      return Value::new_dom_node(handle, named[0]);
  }
  if (frame) return frame_content_window(handle, *frame);
  if (named.empty()) return Value();
  // Reached only for a document read whose single match is an iframe: on the window a single match
  // has already been answered above, as a node or as a frame.
  if (named.size() == 1) return frame_content_window(handle, named[0]);
  return make_document_named_collection(handle, root, std::string(name), of_window);
}

}  // namespace

Value read_document_named_property(const dom::SharedDocument& handle, size_t node, std::string_view name) {
  {
    // This borrow ends before named_property takes its own.
    auto d = handle->borrow();
    if (node != d->root()) return Value();
  }
  return named_property(handle, name, false);
}

Value read_window_named_property(const dom::SharedDocument& handle, std::string_view name) {
  return named_property(handle, name, true);
}

Value read_window_member(std::string_view name) {
  static constexpr std::string_view kWindowMembers[] = {
      "localStorage", "sessionStorage", "location", "history", "navigator", "matchMedia", "Intl", "Blob", "File",
      "FileReader", "WeakMap", "WeakSet", "TextEncoder", "TextDecoder", "MessageChannel", "structuredClone",
      "ArrayBuffer", "DataView", "MediaSource", "getSelection", "Int8Array", "Uint8Array", "Uint8ClampedArray",
      "Int16Array", "Uint16Array", "Int32Array", "Uint32Array", "Float32Array", "Float64Array", "BigInt64Array",
      "BigUint64Array"};
  // The cookie text is built on each read, so it is not looked up among the globals.
  if (name == "cookie") return cookie_text();
  // Names outside the list are undefined even if such a global exists; otherwise a script's own
  // globals would appear as members of every wrapper.
  if (std::find(std::begin(kWindowMembers), std::end(kWindowMembers), name) == std::end(kWindowMembers))
    return Value();
  Vm* vm = current_vm();
  if (!vm) return Value();
  auto it = vm->globals.find(name);
  // The global is looked up at the time of the read, so a value that script has assigned to it is
  // the one returned.
  return it == vm->globals.end() ? Value() : it->second;
}

}  // namespace js
