#pragma once
// What scripts see of the page document: member reads and writes on DOM
// wrappers, layout on demand, the bookkeeping of every script change, and
// the seam through which the engine front end hands in the viewport, the page
// URL, author CSS and fresh layout boxes. Everything here is per thread: the
// thread that runs the page's scripts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// ---- the embedder seam ----

// One node's layout box in CSS pixels.
struct NodeBox {
  float x = 0, y = 0, width = 0, height = 0;
  // A box a rotation or skew turns off the axes: its corners in page px,
  // in order around it, which hit testing uses in place of the rect.
  bool turned = false;
  float corner_x[4] = {0, 0, 0, 0};
  float corner_y[4] = {0, 0, 0, 0};
};
using NodeBoxMap = std::unordered_map<size_t, NodeBox>;
// Lays the current page out and hands the boxes back with set_layout_snapshot.
using LayoutCallback = void (*)();

void set_viewport_size(float width, float height);
struct ViewportSize {
  float width = 0, height = 0;
};
ViewportSize viewport_size();
// The page URL (what document URL readers answer).
void store_page_string(std::string_view url);
// The page's style text from outside the document.
void set_author_css(std::string_view css);
std::string author_css();
// Stores the callback (null removes it) and marks the layout stale.
void set_layout_callback(LayoutCallback callback);
// Replaces the box map with the boxes of a fresh layout.
void set_layout_snapshot(NodeBoxMap boxes);
// Incremented by every script change of the document.
uint64_t dom_mutation_count();
// Incremented with the mutation count; 0 again when page scripts start.
uint64_t dom_tree_version();
bool layout_fresh();

// Layout on demand: when the layout is stale and a callback is installed,
// marks it fresh and calls the callback once; then the node's box (all 0
// when it has none).
NodeBox ensure_layout(size_t node);

// The script that runs now, for document.currentScript: the text of an
// inline script or the URL of an external one (both none between scripts),
// and its element in `doc` when the parser gave it.
void set_current_script(std::optional<std::string> inline_text, std::optional<std::string> url,
                        const dom::SharedDocument* doc = nullptr, std::optional<size_t> node = std::nullopt);

// A document's readiness while its scripts run (HTML §3.1.10: "loading",
// "interactive", then "complete", which forgets it); document.readyState
// of any other document is "complete".
void set_document_readiness(const dom::SharedDocument& doc, std::string_view readiness);
std::string_view document_readiness(const dom::SharedDocument& doc);
// Where the parser stands while the script it stopped at runs, or none:
// document.write inserts its markup there (in `parent`, before `before`,
// at its end without one).
struct ParserInsertionPoint {
  size_t parent = 0;
  std::optional<size_t> before;
};
void set_parser_insertion_point(const dom::SharedDocument& doc, std::optional<ParserInsertionPoint> point);
std::optional<ParserInsertionPoint> parser_insertion_point(const dom::SharedDocument& doc);
// Forgets every document's readiness and parser place (a page run starts).
void reset_document_readiness();

// ---- member access on a node wrapper ----

// The member `name` of the node's wrapper; undefined when nothing answers.
Value get_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name);
// The member write; a node creation past the document's node limit throws.
Completion set_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v);

// The id under which the per-node records keep a window's own entries (what
// script set on it, the listeners added through it); no node has it.
inline constexpr size_t kWindowNode = SIZE_MAX;
// The node id a listener added through `target` is kept under.
inline size_t listener_node_of(const Value& target) { return target.is_window() ? kWindowNode : target.dom_node(); }

// The members of a realm's window (`Value::new_window`): its own
// properties, its document, the realm's globals; handler properties and the
// EventTarget methods through its document node.
Value get_window_property(const dom::SharedDocument& doc, std::string_view name);
Completion set_window_property(const dom::SharedDocument& doc, std::string_view name, const Value& v);
// What script set on the window itself.
std::optional<Value> window_own_property(const dom::SharedDocument& doc, std::string_view name);
void set_window_own_property(const dom::SharedDocument& doc, std::string_view name, Value v);
// `delete window[name]`: forgets what script set under the name, a name
// an assignment bound, or a built-in of the realm; false for a var or
// function declaration's name and the window's fixed members.
bool delete_window_own_property(const dom::SharedDocument& doc, std::string_view name);
// The window's enumerable own keys: the Window members it has, then what
// script made on it (declarations, assigned names, what it set on the
// window), in the order made.
std::vector<std::string> window_own_keys(const dom::SharedDocument& doc);
// All its own names: the realm's built-ins and interfaces first.
std::vector<std::string> window_own_property_names(const dom::SharedDocument& doc);
// A window's own property as a descriptor tells it; none when it has none.
struct WindowPropertyShape {
  bool writable, enumerable, configurable;
};
std::optional<WindowPropertyShape> window_property_shape(const dom::SharedDocument& doc, std::string_view name);

// The most nodes a document holds; creating one more throws
// "RangeError: too many nodes in the document".
inline constexpr size_t kMaxDocumentNodes = size_t{1} << 22;

// Whether a MIME type (its essence, lower case) is an XML one a document is
// parsed as XML for (HTML §2.1.3 "XML MIME type"); a page of such a type is
// read with parse_xml_page: its tree, or a parsererror document when the
// text is not well-formed.
bool is_xml_mime_type(std::string_view essence);
dom::Document parse_xml_page(std::string_view text, std::string content_type);

// HTML §13.2.3.1 the encoding of a parsed HTML document: the charset of
// its Content-Type (`content_type`, the header's whole value) when that
// names an encoding, else the one its first <meta> declaring one gives (a
// UTF-16 one read as UTF-8, x-user-defined as windows-1252), else UTF-8.
void settle_document_encoding(dom::Document& doc, std::string_view content_type);

// ---- the per-node property store (script-set and hidden members) ----
std::optional<Value> node_expando(size_t node, std::string_view name);
void set_node_expando(size_t node, std::string_view name, Value v);
// The same for a node of `doc`: a document script made keeps its own store.
std::optional<Value> node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name);
void set_node_expando(const dom::SharedDocument& doc, size_t node, std::string_view name, Value v);
// Object.defineProperty on a node: an accessor is kept as "__get_NAME" and
// "__set_NAME" entries of the store, which reads and writes of NAME on the
// node run (React's value tracker wraps the prototype's value accessor so);
// a data property as the plain entry.
void define_node_property(const dom::SharedDocument& doc, size_t node, std::string_view name,
                          const std::optional<Value>& value, const std::optional<Value>& get,
                          const std::optional<Value>& set);
// Whether a page of this thread defined such an accessor (none: no read looks).
bool node_accessors_defined();
// Records a document script made, so its nodes' properties stay its own.
void note_script_document(const dom::SharedDocument& doc);

// ---- mutation bookkeeping ----

// After script set or removed an attribute of an element; `old_value` is
// what it held before (none: it was absent), for custom-element callbacks.
void note_attribute_change(const dom::SharedDocument& doc, size_t node, std::string_view name,
                           std::optional<std::string> old_value = std::nullopt);
// After script added nodes to, or removed nodes from, `parent`; both lists
// are node wrappers (other values are skipped). Added runnable script
// elements join the inserted-script queue.
void run_node_insertion_steps(const dom::SharedDocument& doc, size_t parent, std::vector<Value> added,
                              std::vector<Value> removed);
// The script elements waiting to run, in order.
std::vector<size_t> pending_inserted_scripts();
// Takes the queue entries past `mark`, leaving the first `mark`.
std::vector<size_t> take_inserted_scripts_after(size_t mark);
void queue_inserted_script(size_t node);
// Script elements that already ran are never queued again.
void note_started_script(size_t node);
// The (node, attribute name) changes not yet consumed, in order (the
// newest 65,536 of them at most).
std::vector<std::pair<size_t, std::string>> attribute_change_list();
// Forgets every per-page record of this thread (a page's scripts start).
void reset_page_bindings();

// ---- markup ----

// The markup of the node and its subtree (outerHTML): elements with their
// attributes in order, text escaped except inside raw-text elements,
// comments; the document node and fragments give their children's markup.
std::string serialize_html(const dom::Document& doc, size_t node);
// The XML serialisation of any node (XMLSerializer, DOM Parsing §3.2): an
// element with its namespace declared where it changes, childless HTML
// elements as "<br />" or "<p></p>", others as "<x/>"; a document or
// fragment gives its children's.
std::string serialize_node_xml(const dom::Document& doc, size_t node);
// The markup of each child of the node in turn (innerHTML).
std::string serialize_children(const dom::Document& doc, size_t node);

// innerHTML assignment on an element or fragment (other nodes are left
// alone): parses `markup` as a fragment in the receiver's context (its tag
// and namespace, a shadow root's host, else "div"), replaces the receiver's
// children (a template's contents) with the parsed nodes and runs the
// insertion steps. Scripts among them are never run. Throws
// "RangeError: markup too large" at kMaxInnerHtmlBytes or more, and the node
// limit's error when the document would pass it.
Completion set_inner_html(const dom::SharedDocument& doc, size_t node, std::string_view markup);
inline constexpr size_t kMaxInnerHtmlBytes = size_t{64} << 20;
// outerHTML assignment on an element: replaces it by the nodes parsed in its
// parent's context (a fragment parent: "body"); no parent: nothing happens;
// a child of the document throws NoModificationAllowedError. The same
// limits as set_inner_html.
Completion set_outer_html(const dom::SharedDocument& doc, size_t node, std::string_view markup);

// DOM Parsing insertAdjacentHTML: `position` (ASCII case-insensitive) is
// beforebegin, afterbegin, beforeend or afterend, any other a SyntaxError;
// beforebegin and afterend need a parent that is not the document
// (NoModificationAllowedError). The markup parses in the context of the
// element that receives the nodes (a body element for the html element, a
// fragment or a shadow root). Scripts among them never run. The same limits
// as set_inner_html.
Completion insert_adjacent_html(const dom::SharedDocument& doc, size_t node, std::string_view position,
                                std::string_view markup);

// document.write: the markup parses in the context of the document's first
// body element and its nodes are appended to it; there is no stream, so
// every call parses a whole fragment and the document is never cleared.
// Unlike markup set by the other setters, the scripts among the nodes join
// the inserted-script queue in tree order. No body: nothing happens. The
// same limits as set_inner_html.
Completion write_markup(const dom::SharedDocument& doc, std::string_view markup);

// The text of a script element: its Text children's data joined in order.
std::string script_text_of(const dom::Document& doc, size_t node);

// ---- queries ----

// Whether the element matches any part of a selector list (parts split at
// top-level commas; an empty part matches nothing).
bool element_matches_selector(const dom::Document& doc, size_t node, std::string_view selector);
// The first matching element in tree order from `start` (start included).
std::optional<size_t> query_selector_first_in(const dom::Document& doc, size_t start, std::string_view selector);

// ---- collections and image data ----

// A live HTMLCollection: the elements below `root` (root excluded) that
// match `selector`, in tree order, worked out afresh on every access.
Value make_html_collection(const dom::SharedDocument& doc, size_t root, std::string selector);
// A collection's members now; none for values that are not collections.
std::vector<Value> live_collection_nodes(const Value& collection);

// An ImageData object {width, height, colorSpace "srgb", data}: data a
// Uint8ClampedArray of width × height × 4 zero bytes. Throws a RangeError
// when that byte count passes kMaxImageDataBytes.
Completion make_image_data(uint64_t width, uint64_t height);
inline constexpr uint64_t kMaxImageDataBytes = uint64_t{256} << 20;

// Makes the interpreter hand member reads, writes and the DOM intrinsics of
// node wrappers to these bindings (idempotent).
void install_dom_bindings();

}  // namespace js
