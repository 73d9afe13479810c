// The page's child frames: one record per connected iframe, the tasks that
// load them and deliver their events, and the switch between the page's
// realm and a frame's. All realms share the page's Vm (one code vector, so
// a function made in one realm is called from another as it is); a frame's
// realm is its own binding map, traded into the Vm's globals while it runs,
// with the page's map behind it for the names it does not bind.
#include "js/child_frames.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/event_dispatch.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/cycles.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "url/host.h"
#include "url/url.h"

namespace js {

struct ChildFrame {
  dom::SharedDocument container_doc;  // the document holding the iframe
  size_t container = 0;               // the iframe element
  size_t depth = 1;                   // 1 for the page's own iframes
  dom::SharedDocument doc;            // its document now
  std::string url = "about:blank";
  bool cross_origin = false;          // its document is not the page's to reach
  // The frame realm's bindings while another realm runs; while this one
  // runs, the page's (traded in by the switch).
  GlobalBindings globals;
  bool realm_made = false;
  uint32_t realm_id = 0;  // the realm's number once made (Vm::realm_id)
  // Its iframe left the document while its realm ran: it goes when the
  // realm is left, and no iframe answers with it meanwhile.
  bool removed = false;
};

namespace {



enum class FrameTaskKind : uint8_t { Navigate, ContainerLoad, Storage };

struct FrameTask {
  FrameTaskKind kind;
  std::weak_ptr<ChildFrame> frame;
  bool to_page = false;  // a storage event for the page's own window
  Value event;
  // The load of the blank document an iframe gets at insertion, which a
  // browser fires during the insertion itself: a src or srcdoc set before
  // it ran takes its place.
  bool initial_blank = false;
};

// Storage events beyond this many waiting are dropped: a page that writes
// without end must not queue without end.
constexpr size_t kMaxFrameTasks = 65536;
// A page's frames load at most this many documents in all: a frame whose
// script navigates it again without end stops there.
constexpr size_t kMaxFrameNavigations = 1000;

struct FrameTable {
  dom::SharedDocument page;
  std::vector<std::shared_ptr<ChildFrame>> frames;
  std::deque<FrameTask> tasks;
  std::shared_ptr<ChildFrame> running;  // whose realm the Vm's globals hold; none: the page's
  std::string page_url;                 // the page's document URL while a frame's realm runs
  size_t navigations = 0;
  uint32_t last_realm_id = 0;  // realm numbers count on across pages, never reused
  // While the page's own scripts run, frames wait (HTML: a frame's load
  // delays the page's, which comes after its scripts).
  bool held = false;
};

// Holds values: the collector's thread tables are touched first so that
// they outlive it when the thread ends.
FrameTable& table() {
  (void)possible_root_count();
  thread_local FrameTable t;
  return t;
}

std::shared_ptr<ChildFrame> frame_of_container(const dom::SharedDocument& doc, size_t node) {
  for (const std::shared_ptr<ChildFrame>& f : table().frames)
    if (!f->removed && f->container_doc.get() == doc.get() && f->container == node) return f;
  return nullptr;
}

std::shared_ptr<ChildFrame> frame_of_document(const dom::SharedDocument& doc) {
  for (const std::shared_ptr<ChildFrame>& f : table().frames)
    if (f->doc.get() == doc.get()) return f;
  return nullptr;
}

bool is_iframe(const dom::Document& d, size_t node) {
  const dom::ElementData* e = d.contains(node) ? d.node(node).element() : nullptr;
  return e && e->ns == dom::kHtmlNamespace && e->tag == "iframe";
}

bool is_connected(const dom::Document& d, size_t node) {
  std::optional<size_t> at = node;
  // Parent links end at the top of the tree; the node count bounds the walk.
  for (size_t steps = 0; at && steps <= d.size(); ++steps) {
    if (*at == d.root()) return true;
    at = d.parent(*at);
  }
  return false;
}

std::string escaped_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

// HTML §7.5 "loading a document" by the resource's MIME type: an XML type
// parses as XML, an image becomes a document showing it and any other
// non-HTML type a document showing its text, each keeping that type.
dom::Document document_of_type(std::string_view text, const std::string& type, std::string_view url,
                               std::string_view type_header) {
  if (type == "text/html") {
    dom::Document parsed = html::parse_document(text);
    settle_document_encoding(parsed, type_header);
    return parsed;
  }
  if (is_xml_mime_type(type)) return parse_xml_page(text, type);
  dom::Document made = html::parse_document(
      type.starts_with("image/") ? "<html><body><img src=\"" + escaped_text(url) + "\"></body></html>"
                                 : "<html><head></head><body><pre>" + escaped_text(text) + "</pre></body></html>");
  made.set_html_content_type(type);
  return made;
}

dom::SharedDocument make_document(std::string_view text, const std::string& type = "text/html",
                                  std::string_view url = {}, std::string_view type_header = {}) {
  dom::Document parsed = document_of_type(text, type, url, type_header);
  parsed.attach_declarative_shadow_roots();
  dom::SharedDocument doc = dom::make_shared_document(std::move(parsed));
  // Its nodes' expandos and listeners are its own, not the page's.
  note_script_document(doc);
  return doc;
}

void queue_task(FrameTask task) {
  FrameTable& t = table();
  if (t.tasks.size() >= kMaxFrameTasks) return;
  t.tasks.push_back(std::move(task));
}

// HTML §4.8.5 "process the iframe attributes": srcdoc first, then a src
// other than about:blank; otherwise the frame keeps its blank document and
// only its load event comes.
void queue_frame_load(const std::shared_ptr<ChildFrame>& f, bool initial_insertion) {
  FrameTable& t = table();
  if (!initial_insertion)
    std::erase_if(t.tasks, [&](const FrameTask& task) { return task.initial_blank && task.frame.lock() == f; });
  bool navigates = false;
  {
    auto d = f->container_doc->borrow();
    if (d->has_attribute(f->container, "srcdoc")) {
      navigates = true;
    } else if (std::optional<std::string_view> src = d->get_attribute(f->container, "src")) {
      std::string_view text = base::trim_ascii_space(*src);
      navigates = !text.empty() && text != "about:blank";
    }
  }
  queue_task({navigates ? FrameTaskKind::Navigate : FrameTaskKind::ContainerLoad, f, false, Value(),
              initial_insertion && !navigates});
}

void make_frame(const dom::SharedDocument& doc, size_t iframe) {
  FrameTable& t = table();
  if (frame_of_container(doc, iframe) || t.frames.size() >= kMaxChildFrames) return;
  size_t depth = 1;
  if (std::shared_ptr<ChildFrame> outer = frame_of_document(doc)) depth = outer->depth + 1;
  else if (doc.get() != t.page.get()) return;  // a document script made has no frames
  if (depth > kMaxFrameDepth) return;
  auto f = std::make_shared<ChildFrame>();
  f->container_doc = doc;
  f->container = iframe;
  f->depth = depth;
  f->doc = make_document("");
  t.frames.push_back(f);
  queue_frame_load(f, true);
}

void frames_below(const dom::SharedDocument& doc, size_t node, std::vector<size_t>& out) {
  std::vector<size_t> below;
  auto d = doc->borrow();
  if (!d->contains(node)) return;
  d->descendants(node, below);
  for (size_t n : below)
    if (is_iframe(*d, n)) out.push_back(n);
}

// Drops the frames of the given iframes and, in turn, the frames inside them.
void drop_frames(const dom::SharedDocument& doc, const std::vector<size_t>& iframes) {
  FrameTable& t = table();
  std::vector<std::shared_ptr<ChildFrame>> dropped;
  for (size_t node : iframes)
    if (std::shared_ptr<ChildFrame> f = frame_of_container(doc, node)) dropped.push_back(f);
  // Each pass takes one level; the depth bound ends it.
  for (size_t i = 0; i < dropped.size() && i < kMaxChildFrames; ++i)
    for (const std::shared_ptr<ChildFrame>& f : t.frames)
      if (f->container_doc.get() == dropped[i]->doc.get()) dropped.push_back(f);
  for (const std::shared_ptr<ChildFrame>& f : dropped) f->removed = true;
  std::erase_if(t.frames, [&](const std::shared_ptr<ChildFrame>& f) { return f->removed && f != t.running; });
}

// Trades a frame's bindings into the Vm, or back out.
void trade_realm(Vm& vm, const std::shared_ptr<ChildFrame>& f, bool enter) {
  FrameTable& t = table();
  vm.globals.swap_contents(f->globals);
  if (enter) {
    vm.outer_globals = &f->globals;
    vm.realm_id = f->realm_id;
    t.running = f;
    t.page_url = document_url();
    set_document_url(f->url);
  } else {
    vm.outer_globals = nullptr;
    vm.realm_id = 0;
    t.running = nullptr;
    set_document_url(t.page_url);
    if (f->removed) std::erase(t.frames, f);
  }
}

void make_frame_realm(ChildFrame& f) {
  FrameTable& t = table();
  f.globals.clear();
  const Value parent = Value::new_window(f.container_doc, 0);
  const Value top = Value::new_window(t.page, 0);
  bind_document_window_names(f.globals, f.doc, parent, top);
  f.globals.notes_script_names = true;
  f.realm_made = true;
  f.realm_id = ++t.last_realm_id;
}

bool is_runnable_classic_script(const dom::Document& d, size_t node) {
  const dom::ElementData* e = d.node(node).element();
  if (!e || e->ns != dom::kHtmlNamespace || e->tag != "script") return false;
  std::optional<std::string_view> type = d.get_attribute(node, "type");
  if (!type || type->empty()) return true;
  const std::string lower = base::to_ascii_lower(base::trim_ascii_space(*type));
  return lower == "text/javascript" || lower == "application/javascript" || lower == "text/ecmascript";
}

// The frame document's classic scripts in document order, external ones
// loaded against its own URL (the running realm's document URL).
std::vector<PageScript> frame_scripts(const dom::SharedDocument& doc) {
  std::vector<PageScript> out;
  std::vector<std::pair<std::optional<std::string>, std::string>> listed;
  {
    auto d = doc->borrow();
    std::vector<size_t> all;
    d->descendants(d->root(), all);
    for (size_t n : all) {
      if (!is_runnable_classic_script(*d, n)) continue;
      if (std::optional<std::string_view> src = d->get_attribute(n, "src"))
        listed.emplace_back(std::string(*src), std::string());
      else
        listed.emplace_back(std::nullopt, script_text_of(*d, n));
    }
  }
  for (auto& [src, text] : listed) {
    if (!src) {
      out.push_back({std::nullopt, std::move(text)});
      continue;
    }
    base::Result<std::string> loaded = fetch_script_source(*src);
    if (!loaded) {
      push_console_line(4, loaded.error() + " (in " + *src + ")");
      continue;
    }
    out.push_back({*src, std::move(*loaded)});
  }
  return out;
}

// What a frame navigates to: its document's text and MIME type.
struct FrameSource {
  std::string text;
  std::string type = "text/html";
  std::string type_header;  // the Content-Type as served, for its charset
};

// HTML §7.4.2.3.4 "evaluate a javascript: URL": the script (percent-decoded)
// runs in the frame's realm, its document the one it has now; a string
// result is the text of the new HTML document, anything else leaves the
// document as it is.
std::optional<FrameSource> javascript_url_result(Vm& vm, const std::shared_ptr<ChildFrame>& f, std::string_view src) {
  const std::string script = url::percent_decode(src.substr(src.find(':') + 1));
  Completion c;
  {
    RealmSwitch in(vm, f);
    c = run_text_in_realm(vm, script);
  }
  if (c.thrown) {
    push_console_line(4, uncaught_summary(c.value));
    return std::nullopt;
  }
  if (!c.value.is_str()) return std::nullopt;
  return FrameSource{c.value.to_string(), "text/html"};
}

// The frame's new document: its srcdoc, a javascript: src's result, or its
// src when that is of the page's origin; none (the blank document stays)
// otherwise.
std::optional<FrameSource> frame_source(Vm& vm, const std::shared_ptr<ChildFrame>& shared) {
  ChildFrame& f = *shared;
  std::optional<std::string> srcdoc, src;
  {
    auto d = f.container_doc->borrow();
    if (!d->contains(f.container)) return std::nullopt;
    if (auto a = d->get_attribute(f.container, "srcdoc")) srcdoc = std::string(*a);
    else if (auto b = d->get_attribute(f.container, "src")) src = std::string(base::trim_ascii_space(*b));
  }
  if (srcdoc) {
    f.url = "about:srcdoc";
    f.cross_origin = false;
    return FrameSource{std::move(*srcdoc)};
  }
  if (!src) return std::nullopt;
  if (base::starts_with_ignore_ascii_case(*src, "javascript:")) {
    if (f.cross_origin) return std::nullopt;
    return javascript_url_result(vm, shared, *src);
  }
  const std::optional<url::Url> base = url::parse(document_url_for(f.container_doc));
  const std::optional<url::Url> target = url::parse(*src, base);
  const std::optional<url::Url> page = url::parse(document_url_for(table().page));
  if (!target) return std::nullopt;
  // Only a document of the page's own origin is fetched and reachable.
  if (!page || target->origin() != page->origin() || target->origin() == "null") {
    f.cross_origin = true;
    return std::nullopt;
  }
  base::Result<DocumentSource> loaded = fetch_document_source(target->serialize());
  if (!loaded) {
    push_console_line(4, "engine: frame " + target->serialize() + " did not load: " + loaded.error());
    return std::nullopt;
  }
  f.url = std::move(loaded->url);
  f.cross_origin = false;
  return FrameSource{std::move(loaded->text), std::move(loaded->content_type), std::move(loaded->content_type_header)};
}

void dispatch_load_at_container(Vm& vm, const std::shared_ptr<ChildFrame>& f) {
  RealmSwitch in(vm, frame_of_document(f->container_doc));
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, f->container_doc, f->container,
                                   make_event_object("load", {{"isTrusted", Value::boolean(true)}}));
  if (c.thrown) push_console_line(4, uncaught_summary(c.value));
}

void navigate(Vm& vm, const std::shared_ptr<ChildFrame>& f) {
  if (++table().navigations > kMaxFrameNavigations) {
    if (table().navigations == kMaxFrameNavigations + 1)
      push_console_line(3, "engine: stopped after " + std::to_string(kMaxFrameNavigations) + " frame loads");
    return;
  }
  std::optional<FrameSource> source = frame_source(vm, f);
  if (source) {
    f->doc = make_document(source->text, source->type, f->url, source->type_header);
    f->globals.clear();
    f->realm_made = false;
    attach_frames_in(f->doc);
    RealmSwitch in(vm, f);
    const std::vector<PageScript> scripts = frame_scripts(f->doc);
    run_frame_document_scripts(vm, f->doc, scripts);
  }
  if (!f->removed) dispatch_load_at_container(vm, f);
}

void deliver_storage_event(Vm& vm, const std::shared_ptr<ChildFrame>& f, const Value& event) {
  dom::SharedDocument target = f ? f->doc : table().page;
  if (!target) return;
  RealmSwitch in(vm, f);
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, target, 0, event);
  if (c.thrown) push_console_line(4, uncaught_summary(c.value));
}

Value storage_area_value(bool local) {
  Vm* vm = current_vm();
  if (!vm) return Value::null();
  const char* name = local ? "localStorage" : "sessionStorage";
  const GlobalBindings& page = vm->outer_globals ? *vm->outer_globals : vm->globals;
  auto it = page.find(name);
  return it == page.end() ? Value::null() : it->second;
}

Value optional_text(const std::optional<std::string>& text) {
  return text ? Value::from_string(*text) : Value::null();
}

}  // namespace

RealmSwitch::RealmSwitch(Vm& vm, std::shared_ptr<ChildFrame> target) : vm_(vm), target_(std::move(target)) {
  FrameTable& t = table();
  previous_ = t.running;
  if (previous_ == target_) return;
  // A frame's realm reads the page's built-ins through the page's
  // bindings: what the page's deferred preludes make is there first.
  if (!previous_ && !vm_.deferred_preludes.empty()) run_deferred_preludes(vm_);
  switched_ = true;
  if (previous_) trade_realm(vm_, previous_, false);
  if (target_) {
    if (!target_->realm_made) make_frame_realm(*target_);
    trade_realm(vm_, target_, true);
  }
}

RealmSwitch::~RealmSwitch() {
  if (!switched_) return;
  if (target_) trade_realm(vm_, target_, false);
  if (previous_) trade_realm(vm_, previous_, true);
}

bool enter_function_realm(Vm& vm, uint32_t realm, std::optional<RealmSwitch>& entry) {
  if (realm == 0) {
    entry.emplace(vm, nullptr);
    return true;
  }
  for (const std::shared_ptr<ChildFrame>& f : table().frames) {
    if (f->realm_made && f->realm_id == realm && !f->removed) {
      entry.emplace(vm, f);
      return true;
    }
  }
  return false;
}

bool is_frame_document(const dom::SharedDocument& doc) { return frame_of_document(doc) != nullptr; }

bool has_window(const dom::SharedDocument& doc) {
  return doc && (doc.get() == table().page.get() || is_frame_document(doc));
}

std::string document_url_for(const dom::SharedDocument& doc) {
  FrameTable& t = table();
  if (std::shared_ptr<ChildFrame> f = frame_of_document(doc)) return f->url;
  return t.running ? t.page_url : document_url();
}

void begin_page_frames(const dom::SharedDocument& page) {
  reset_page_frames();
  table().page = page;
  table().held = true;
}

void release_page_frames(Vm& vm) {
  table().held = false;
  // Each task runs once; the queue's and the navigations' bounds end it.
  while (run_one_frame_task(vm)) {
  }
}

void reset_page_frames() {
  FrameTable& t = table();
  // Taken out of the table first and released after: the table is whole
  // and empty while the frames' values go.
  std::vector<std::shared_ptr<ChildFrame>> frames = std::exchange(t.frames, {});
  std::deque<FrameTask> tasks = std::exchange(t.tasks, {});
  t.running.reset();
  t.page = nullptr;
  t.page_url.clear();
  t.navigations = 0;
  t.held = false;
}

void note_frame_tree_change(const dom::SharedDocument& doc, const std::vector<Value>& added,
                            const std::vector<Value>& removed) {
  FrameTable& t = table();
  if (!t.page) return;
  if (!t.frames.empty() && !removed.empty()) {
    std::vector<size_t> gone;
    for (const Value& v : removed)
      if (v.is_heap_kind(HeapKind::Dom)) frames_below(doc, v.dom_node(), gone);
    if (!gone.empty()) drop_frames(doc, gone);
  }
  for (const Value& v : added) {
    if (!v.is_heap_kind(HeapKind::Dom)) continue;
    std::vector<size_t> iframes;
    frames_below(doc, v.dom_node(), iframes);
    if (iframes.empty()) continue;
    bool connected = false;
    {
      auto d = doc->borrow();
      connected = is_connected(*d, v.dom_node());
    }
    if (!connected) continue;
    for (size_t node : iframes) make_frame(doc, node);
  }
}

void note_frame_attribute_change(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  if (name != "src" && name != "srcdoc") return;
  std::shared_ptr<ChildFrame> f = frame_of_container(doc, node);
  if (f) queue_frame_load(f, false);
}

void attach_frames_in(const dom::SharedDocument& doc) {
  std::vector<size_t> iframes;
  {
    auto d = doc->borrow();
    frames_below(doc, d->root(), iframes);
  }
  for (size_t node : iframes) make_frame(doc, node);
}

Value frame_content_window(const dom::SharedDocument& doc, size_t iframe) {
  std::shared_ptr<ChildFrame> f = frame_of_container(doc, iframe);
  if (!f || f->cross_origin) return Value::null();
  return Value::new_window(f->doc, 0);
}

Value read_frame_window_member(const dom::SharedDocument& doc, std::string_view name) {
  const bool indexed = !name.empty() && name.size() <= 3 && name[0] >= '0' && name[0] <= '9';
  if (!indexed && name != "parent" && name != "top" && name != "frameElement" && name != "frames" && name != "length")
    return Value();
  FrameTable& t = table();
  std::shared_ptr<ChildFrame> f = frame_of_document(doc);
  if (!f && doc.get() != t.page.get()) return Value();
  if (name == "parent") return Value::new_window(f ? f->container_doc : doc, 0);
  if (name == "top") return Value::new_window(f ? t.page : doc, 0);
  if (name == "frameElement") return f ? Value::new_dom_node(f->container_doc, f->container) : Value::null();
  if (name == "frames") return Value::new_window(doc, 0);
  // HTML §7.2.4: the document's child navigables in tree order.
  const bool is_length = name == "length";
  size_t index = 0;
  if (!is_length) {
    if (name.empty() || name.size() > 3) return Value();
    for (char c : name) {
      if (c < '0' || c > '9') return Value();
      index = index * 10 + static_cast<size_t>(c - '0');
    }
    if (name.size() > 1 && name[0] == '0') return Value();
  }
  std::vector<size_t> iframes;
  {
    auto d = doc->borrow();
    frames_below(doc, d->root(), iframes);
  }
  std::vector<std::shared_ptr<ChildFrame>> children;
  for (size_t node : iframes)
    if (std::shared_ptr<ChildFrame> child = frame_of_container(doc, node)) children.push_back(child);
  if (is_length) return Value::number(static_cast<double>(children.size()));
  if (index >= children.size()) return Value();
  return children[index]->cross_origin ? Value::null() : Value::new_window(children[index]->doc, 0);
}

GlobalBindings* realm_bindings_of(Vm& vm, const dom::SharedDocument& doc) {
  FrameTable& t = table();
  // The page's bindings sit in a running frame's record while it runs.
  GlobalBindings& page = t.running ? t.running->globals : vm.globals;
  if (doc.get() == t.page.get()) return &page;
  std::shared_ptr<ChildFrame> f = frame_of_document(doc);
  if (!f || f == t.running) return &vm.globals;
  return f->realm_made ? &f->globals : nullptr;
}

std::optional<Value> running_realm_global(const Vm& vm, std::string_view name) {
  if (auto it = vm.globals.find(name); it != vm.globals.end()) return it->second;
  if (!vm.outer_globals || vm.outer_globals->script_name(name)) return std::nullopt;
  if (auto it = vm.outer_globals->find(name); it != vm.outer_globals->end()) return it->second;
  return std::nullopt;
}

GlobalBindings* page_realm_bindings(Vm& vm) {
  FrameTable& t = table();
  return t.running ? &t.running->globals : &vm.globals;
}

std::optional<RealmBinding> find_realm_binding(Vm& vm, const dom::SharedDocument& doc, std::string_view name) {
  // A top-level let, const or class binds no property of the window.
  auto in = [&](const GlobalBindings* map) -> std::optional<RealmBinding> {
    if (!map) return std::nullopt;
    auto it = map->find(name);
    if (it == map->end()) return std::nullopt;
    const ScriptGlobalNote* note = map->script_name(name);
    if (note && note->made_by == ScriptGlobal::Lexical) return std::nullopt;
    return RealmBinding{it->second, note};
  };
  if (std::optional<RealmBinding> own = in(realm_bindings_of(vm, doc))) return own;
  // A frame's window shows the page's built-ins, not what the page's
  // script made.
  const FrameTable& t = table();
  if (doc.get() != t.page.get() && frame_of_document(doc)) {
    std::optional<RealmBinding> page = in(page_realm_bindings(vm));
    if (page && !page->note) return page;
  }
  return std::nullopt;
}

std::optional<Value> read_realm_binding(Vm& vm, const dom::SharedDocument& doc, std::string_view name) {
  if (std::optional<RealmBinding> b = find_realm_binding(vm, doc, name)) return std::move(b->value);
  return std::nullopt;
}

bool storage_events_heard() {
  const FrameTable& t = table();
  return t.page && !t.frames.empty();
}

void queue_storage_events(bool local, std::optional<std::string> key, std::optional<std::string> old_value,
                          std::optional<std::string> new_value) {
  FrameTable& t = table();
  if (!storage_events_heard()) return;
  const std::string url = document_url();
  const Value area = storage_area_value(local);
  auto event = [&] {
    return make_event_object("storage", {event_interface_field(EventInterface::StorageEvent),
                                         {"key", optional_text(key)},
                                         {"oldValue", optional_text(old_value)},
                                         {"newValue", optional_text(new_value)},
                                         {"url", Value::from_string(url)},
                                         {"storageArea", area},
                                         {"isTrusted", Value::boolean(true)}});
  };
  // Every same-origin window but the one whose script made the change.
  if (t.running) queue_task({FrameTaskKind::Storage, {}, true, event()});
  for (const std::shared_ptr<ChildFrame>& f : t.frames)
    if (f != t.running && !f->cross_origin && !f->removed) queue_task({FrameTaskKind::Storage, f, false, event()});
}

bool run_one_frame_task(Vm& vm) {
  FrameTable& t = table();
  // Frame tasks run from the page's realm only: a frame's own script never
  // sees its document replaced (nor its realm's bindings traded) under it.
  if (t.tasks.empty() || t.held || t.running) return false;
  FrameTask task = std::move(t.tasks.front());
  t.tasks.pop_front();
  std::shared_ptr<ChildFrame> f = task.frame.lock();
  switch (task.kind) {
    case FrameTaskKind::Navigate:
      if (f) navigate(vm, f);
      break;
    case FrameTaskKind::ContainerLoad:
      if (f) dispatch_load_at_container(vm, f);
      break;
    case FrameTaskKind::Storage:
      // A frame gone meanwhile hears nothing.
      if (f || task.to_page) deliver_storage_event(vm, f, task.event);
      break;
  }
  return true;
}

}  // namespace js
