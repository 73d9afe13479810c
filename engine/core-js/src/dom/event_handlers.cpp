// The per-thread event handler table: one entry per (target, type) that
// script or a content attribute ever touched, holding either the text of a
// content attribute not compiled yet or the handler value (null included).
// Entries are few (one per handler a page uses) and scanned linearly.
#include "dom/event_handlers.h"
#include "dom/binding_records.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/thread_cell.h"
#include "dom/event_dispatch.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/cycles.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/parser.h"
#include "js/vm.h"

namespace js {

// The listener list's own entry points for handler records.
void insert_handler_record(const void* document, size_t node, std::string_view type, bool first);
void remove_handler_record(const void* document, size_t node, std::string_view type);

namespace {

enum class HandlerScope : uint8_t {
  Global,    // GlobalEventHandlers: elements, the document and the window
  Window,    // WindowEventHandlers: the window, and body and frameset for it
  Document,  // the document's own (readystatechange, visibilitychange)
};

struct HandlerName {
  std::string_view name;
  HandlerScope scope;
};

// HTML §8.1.8.2 (GlobalEventHandlers, WindowEventHandlers, the document's
// handlers), with the pointer, animation and transition handlers of their
// own standards; sorted by name for the binary search.
constexpr HandlerName kHandlerNames[] = {
    {"onabort", HandlerScope::Global},
    {"onafterprint", HandlerScope::Window},
    {"onanimationcancel", HandlerScope::Global},
    {"onanimationend", HandlerScope::Global},
    {"onanimationiteration", HandlerScope::Global},
    {"onanimationstart", HandlerScope::Global},
    {"onauxclick", HandlerScope::Global},
    {"onbeforeinput", HandlerScope::Global},
    {"onbeforeprint", HandlerScope::Window},
    {"onbeforetoggle", HandlerScope::Global},
    {"onbeforeunload", HandlerScope::Window},
    {"onblur", HandlerScope::Global},
    {"oncancel", HandlerScope::Global},
    {"oncanplay", HandlerScope::Global},
    {"oncanplaythrough", HandlerScope::Global},
    {"onchange", HandlerScope::Global},
    {"onclick", HandlerScope::Global},
    {"onclose", HandlerScope::Global},
    {"oncontextmenu", HandlerScope::Global},
    {"oncopy", HandlerScope::Global},
    {"oncuechange", HandlerScope::Global},
    {"oncut", HandlerScope::Global},
    {"ondblclick", HandlerScope::Global},
    {"ondrag", HandlerScope::Global},
    {"ondragend", HandlerScope::Global},
    {"ondragenter", HandlerScope::Global},
    {"ondragleave", HandlerScope::Global},
    {"ondragover", HandlerScope::Global},
    {"ondragstart", HandlerScope::Global},
    {"ondrop", HandlerScope::Global},
    {"ondurationchange", HandlerScope::Global},
    {"onemptied", HandlerScope::Global},
    {"onended", HandlerScope::Global},
    {"onerror", HandlerScope::Global},
    {"onfocus", HandlerScope::Global},
    {"onformdata", HandlerScope::Global},
    {"ongotpointercapture", HandlerScope::Global},
    {"onhashchange", HandlerScope::Window},
    {"oninput", HandlerScope::Global},
    {"oninvalid", HandlerScope::Global},
    {"onkeydown", HandlerScope::Global},
    {"onkeypress", HandlerScope::Global},
    {"onkeyup", HandlerScope::Global},
    {"onlanguagechange", HandlerScope::Window},
    {"onload", HandlerScope::Global},
    {"onloadeddata", HandlerScope::Global},
    {"onloadedmetadata", HandlerScope::Global},
    {"onloadend", HandlerScope::Global},
    {"onloadstart", HandlerScope::Global},
    {"onlostpointercapture", HandlerScope::Global},
    {"onmessage", HandlerScope::Window},
    {"onmessageerror", HandlerScope::Window},
    {"onmousedown", HandlerScope::Global},
    {"onmouseenter", HandlerScope::Global},
    {"onmouseleave", HandlerScope::Global},
    {"onmousemove", HandlerScope::Global},
    {"onmouseout", HandlerScope::Global},
    {"onmouseover", HandlerScope::Global},
    {"onmouseup", HandlerScope::Global},
    {"onoffline", HandlerScope::Window},
    {"ononline", HandlerScope::Window},
    {"onpagehide", HandlerScope::Window},
    {"onpageshow", HandlerScope::Window},
    {"onpaste", HandlerScope::Global},
    {"onpause", HandlerScope::Global},
    {"onplay", HandlerScope::Global},
    {"onplaying", HandlerScope::Global},
    {"onpointercancel", HandlerScope::Global},
    {"onpointerdown", HandlerScope::Global},
    {"onpointerenter", HandlerScope::Global},
    {"onpointerleave", HandlerScope::Global},
    {"onpointermove", HandlerScope::Global},
    {"onpointerout", HandlerScope::Global},
    {"onpointerover", HandlerScope::Global},
    {"onpointerup", HandlerScope::Global},
    {"onpopstate", HandlerScope::Window},
    {"onprogress", HandlerScope::Global},
    {"onratechange", HandlerScope::Global},
    {"onreadystatechange", HandlerScope::Document},
    {"onrejectionhandled", HandlerScope::Window},
    {"onreset", HandlerScope::Global},
    {"onresize", HandlerScope::Global},
    {"onscroll", HandlerScope::Global},
    {"onscrollend", HandlerScope::Global},
    {"onsecuritypolicyviolation", HandlerScope::Global},
    {"onseeked", HandlerScope::Global},
    {"onseeking", HandlerScope::Global},
    {"onselect", HandlerScope::Global},
    {"onselectionchange", HandlerScope::Global},
    {"onselectstart", HandlerScope::Global},
    {"onslotchange", HandlerScope::Global},
    {"onstalled", HandlerScope::Global},
    {"onstorage", HandlerScope::Window},
    {"onsubmit", HandlerScope::Global},
    {"onsuspend", HandlerScope::Global},
    {"ontimeupdate", HandlerScope::Global},
    {"ontoggle", HandlerScope::Global},
    {"ontransitioncancel", HandlerScope::Global},
    {"ontransitionend", HandlerScope::Global},
    {"ontransitionrun", HandlerScope::Global},
    {"ontransitionstart", HandlerScope::Global},
    {"onunhandledrejection", HandlerScope::Window},
    {"onunload", HandlerScope::Window},
    {"onvisibilitychange", HandlerScope::Document},
    {"onvolumechange", HandlerScope::Global},
    {"onwaiting", HandlerScope::Global},
    {"onwebkitanimationend", HandlerScope::Global},
    {"onwebkitanimationiteration", HandlerScope::Global},
    {"onwebkitanimationstart", HandlerScope::Global},
    {"onwebkittransitionend", HandlerScope::Global},
    {"onwheel", HandlerScope::Global},
};

constexpr bool names_sorted() {
  for (size_t i = 1; i < std::size(kHandlerNames); ++i)
    if (!(kHandlerNames[i - 1].name < kHandlerNames[i].name)) return false;
  return true;
}
static_assert(names_sorted(), "event handler names must stay sorted");

const HandlerName* find_handler_name(std::string_view name) {
  if (name.size() < 3 || name[0] != 'o' || name[1] != 'n') return nullptr;
  auto it = std::lower_bound(std::begin(kHandlerNames), std::end(kHandlerNames), name,
                             [](const HandlerName& h, std::string_view n) { return h.name < n; });
  return it != std::end(kHandlerNames) && it->name == name ? it : nullptr;
}

// HTML §8.1.8.2: body and frameset carry the window's handlers, and the
// window's blur, error, focus, load, resize and scroll.
bool forwards_to_window(std::string_view name, HandlerScope scope) {
  if (scope == HandlerScope::Window) return true;
  return name == "onblur" || name == "onerror" || name == "onfocus" || name == "onload" || name == "onresize" ||
         name == "onscroll";
}

bool is_body_or_frameset(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && (e->tag == "body" || e->tag == "frameset");
}

// Where the handler lives: the node itself (kWindowNode for the window),
// the window for body and frameset's forwarded ones; none when the node
// has no such handler. The window and the document each have their own
// slots (HTML §8.1.8.2): the window has no document handlers, the document
// none of the window's.
std::optional<size_t> handler_target(const dom::Document& doc, size_t node, std::string_view name) {
  const HandlerName* h = find_handler_name(name);
  if (!h) return std::nullopt;
  if (node == kWindowNode) return h->scope == HandlerScope::Document ? std::nullopt : std::optional<size_t>(node);
  if (!doc.contains(node)) return std::nullopt;
  if (node == doc.root()) return h->scope == HandlerScope::Window ? std::nullopt : std::optional<size_t>(node);
  if (!doc.node(node).is_element()) return std::nullopt;
  if (is_body_or_frameset(doc, node) && forwards_to_window(name, h->scope)) return kWindowNode;
  if (h->scope != HandlerScope::Global) return std::nullopt;
  return node;
}

thread_local base::ThreadCell<std::vector<HandlerEntry>>& EVENT_HANDLERS = vm_thread_state().EVENT_HANDLERS;

// The entry's position, or none.
std::optional<size_t> find_entry(const std::vector<HandlerEntry>& list, const void* document, size_t target,
                                 std::string_view type) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].target == target && list[i].document == document && list[i].type == type) return i;
  return std::nullopt;
}

bool is_object_value(const Value& v) {
  return v.is_object() || v.is_array() || v.is_function() || is_callable(v) || v.is_heap_kind(HeapKind::Dom);
}

// Sets the entry (made when missing) and keeps the listener record in step:
// made at the end when the handler stops being null, gone when it becomes
// null (HTML "activate" and "deactivate an event handler").
void store_handler(const void* document, size_t target, std::string_view type, std::optional<std::string> uncompiled, size_t source,
                   Value value, bool record_first = false) {
  const bool active = uncompiled.has_value() || !value.is_null();
  bool was_active = false;
  Value displaced;
  {
    auto list = EVENT_HANDLERS.borrow_mut();
    std::optional<size_t> at = find_entry(*list, document, target, type);
    if (!at) {
      list->push_back({document, target, std::string(type), std::nullopt, 0, Value::null()});
      at = list->size() - 1;
    }
    HandlerEntry& e = (*list)[*at];
    was_active = e.uncompiled.has_value() || !e.value.is_null();
    e.uncompiled = std::move(uncompiled);
    e.source_element = source;
    displaced = std::exchange(e.value, std::move(value));
  }
  if (active && !was_active) insert_handler_record(document, target, type, record_first);
  if (!active && was_active) remove_handler_record(document, target, type);
}

// The content attribute that gives the handler of (target, type) when the
// parser made it: on the element itself, or for the window on the body.
std::optional<std::pair<size_t, std::string>> parsed_attribute(const dom::Document& doc, size_t target,
                                                               std::string_view type) {
  const std::string name = "on" + std::string(type);
  size_t element = target;
  if (target == kWindowNode) {
    const HandlerName* h = find_handler_name(name);
    if (!h || !forwards_to_window(name, h->scope)) return std::nullopt;
    std::optional<size_t> body;
    for (size_t html : doc.node(doc.root()).children) {
      if (doc.tag(html) != "html") continue;
      for (size_t child : doc.node(html).children)
        if (is_body_or_frameset(doc, child)) {
          body = child;
          break;
        }
      break;
    }
    if (!body) return std::nullopt;
    element = *body;
  } else if (!doc.node(target).is_element()) {
    return std::nullopt;
  }
  std::optional<std::string_view> text = doc.get_attribute(element, name);
  if (!text) return std::nullopt;
  return std::make_pair(element, std::string(*text));
}

// Takes a parser-made content attribute into the table once.
void adopt_parsed_attribute(const dom::SharedDocument& handle, size_t target, std::string_view type) {
  {
    auto list = EVENT_HANDLERS.borrow();
    if (find_entry(*list, handle.get(), target, type)) return;
  }
  std::optional<std::pair<size_t, std::string>> found;
  {
    auto d = handle->borrow();
    found = parsed_attribute(*d, target, type);
  }
  if (found) store_handler(handle.get(), target, type, std::move(found->second), found->first, Value::null(), true);
}

// Whether `source` (the handler text inside "(function ...(event) {" and
// "})"), when it parses, is one function expression and nothing else: a
// text that closes the function early ("});...") parses as more than that
// and never reaches compilation, so none of it runs.
bool is_one_function_body(std::string_view source) {
  base::Result<std::vector<Stmt>> parsed = parse_program(source);
  // A text that does not parse at all is reported by the compile itself.
  if (!parsed) return true;
  const Stmt* only = nullptr;
  for (const Stmt& s : *parsed) {
    if (s.kind() == StmtKind::Line || s.kind() == StmtKind::Empty) continue;
    if (only) return false;
    only = &s;
  }
  const stmt::ExprStmt* e = only ? only->get_if<stmt::ExprStmt>() : nullptr;
  return e && e->expr.kind() == ExprKind::Function;
}

// "<tag id=x>", "the window" or "the document", for the console line of a
// broken handler.
std::string handler_owner_text(const dom::SharedDocument& handle, size_t target) {
  if (target == kWindowNode) return "the window";
  auto d = handle->borrow();
  if (target == d->root()) return "the document";
  std::string out = "<" + std::string(d->tag(target));
  if (std::optional<std::string_view> id = d->get_attribute(target, "id")) out += " id=" + std::string(*id);
  return out + ">";
}

// HTML §8.1.8.1 "getting the current value of the event handler", step
// 3.1.9's scope: for a handler on an element, object scopes for the
// document, the element's form owner (a form-associated element's) and the
// element; the global scope alone for the window's and the document's.
Rc<Env> handler_scope(const dom::SharedDocument& handle, size_t target) {
  Rc<Env> env = Env::new_root();
  std::optional<size_t> form;
  {
    auto d = handle->borrow();
    if (target == kWindowNode || target == d->root() || !d->contains(target) || !d->node(target).is_element())
      return env;
    static constexpr std::string_view kFormAssociated[] = {"button", "fieldset", "input", "object", "output",
                                                           "select", "textarea", "img"};
    const std::string_view tag = d->tag(target);
    if (std::find(std::begin(kFormAssociated), std::end(kFormAssociated), tag) != std::end(kFormAssociated))
      form = form_owner(*d, target);
  }
  env = Env::new_with_scope(env, Value::new_dom_node(handle, handle->borrow()->root()));
  if (form) env = Env::new_with_scope(env, Value::new_dom_node(handle, *form));
  return Env::new_with_scope(env, Value::new_dom_node(handle, target));
}

// HTML §8.1.8.1 "getting the current value of the event handler": an
// uncompiled attribute becomes a function of `event` (the window's error
// handler: event, source, lineno, colno, error) whose this is the target.
// A body that does not parse is reported at the window and the handler is
// null. An element's handler sees the document, the element's form owner and
// the element itself as object scopes around it, innermost last.
Value current_handler_value(const dom::SharedDocument& handle, size_t target, std::string_view type) {
  std::optional<std::string> text;
  {
    auto list = EVENT_HANDLERS.borrow();
    std::optional<size_t> at = find_entry(*list, handle.get(), target, type);
    if (!at) return Value::null();
    if (!(*list)[*at].uncompiled) return (*list)[*at].value;
    text = (*list)[*at].uncompiled;
  }
  Vm* vm = current_vm();
  if (!vm) return Value::null();
  const bool window_error = target == kWindowNode && type == "error";
  const std::string source = "(function on" + std::string(type) + "(" +
                             (window_error ? "event, source, lineno, colno, error" : "event") + ") {\n" + *text +
                             "\n})";
  Value value = Value::null();
  const std::string owner = "the on" + std::string(type) + " handler of " + handler_owner_text(handle, target);
  if (!is_one_function_body(source)) {
    // The text closes the function early and goes on: none of it runs and
    // only this handler is lost.
    push_console_line(4, "SyntaxError: " + owner + " is not a valid function body");
  } else {
    Completion made = compile_and_run(*vm, source, handler_scope(handle, target));
    if (made.thrown) {
      report_exception_to_window(*vm, handle, made.value, uncaught_summary(made.value) + " (" + owner + ")");
    } else if (is_callable(made.value)) {
      value = std::move(made.value);
    }
  }
  Value displaced;
  auto list = EVENT_HANDLERS.borrow_mut();
  std::optional<size_t> at = find_entry(*list, handle.get(), target, type);
  // A handler the compiled text replaced meanwhile stays.
  if (!at || !(*list)[*at].uncompiled || *(*list)[*at].uncompiled != *text) return value;
  (*list)[*at].uncompiled.reset();
  displaced = std::exchange((*list)[*at].value, value);
  return value;
}

bool is_error_event(const Value& event) {
  std::optional<Value> mark = get_own(event, "__error_event__");
  return mark && mark->to_boolean();
}

}  // namespace

bool is_event_handler_of(const dom::Document& doc, size_t node, std::string_view name) {
  return handler_target(doc, node, name).has_value();
}

Value event_handler_idl_get(const dom::SharedDocument& handle, size_t node, std::string_view name) {
  std::optional<size_t> target;
  {
    auto d = handle->borrow();
    target = handler_target(*d, node, name);
  }
  if (!target) return Value();
  const std::string_view type = name.substr(2);
  adopt_parsed_attribute(handle, *target, type);
  return current_handler_value(handle, *target, type);
}

void event_handler_idl_set(const dom::SharedDocument& handle, size_t node, std::string_view name, const Value& v) {
  std::optional<size_t> target;
  {
    auto d = handle->borrow();
    target = handler_target(*d, node, name);
  }
  if (!target) return;
  const std::string_view type = name.substr(2);
  // A parsed attribute set before keeps its record's place.
  adopt_parsed_attribute(handle, *target, type);
  store_handler(handle.get(), *target, type, std::nullopt, 0, is_object_value(v) ? v : Value::null());
}

void note_handler_attribute(const dom::SharedDocument& handle, size_t node, std::string_view attribute) {
  std::optional<size_t> target;
  std::optional<std::string> text;
  {
    auto d = handle->borrow();
    target = handler_target(*d, node, attribute);
    if (!target) return;
    if (std::optional<std::string_view> now = d->get_attribute(node, attribute)) text = std::string(*now);
  }
  const std::string_view type = attribute.substr(2);
  adopt_parsed_attribute(handle, *target, type);
  store_handler(handle.get(), *target, type, std::move(text), node, Value::null());
}

void prepare_handler_for_dispatch(const dom::SharedDocument& handle, size_t node, std::string_view type) {
  {
    auto d = handle->borrow();
    if (node != kWindowNode) {
      if (!d->contains(node) || (node != d->root() && !d->node(node).is_element())) return;
      if (node != d->root() && !d->node(node).element()->attrs.size()) return;
    }
    // A body's window handlers (onload, onstorage...) are the window's: an
    // event passing the body does not make the body a handler of its own.
    if (handler_target(*d, node, "on" + std::string(type)) != node) return;
  }
  adopt_parsed_attribute(handle, node, type);
}

Completion invoke_registration(Vm& vm, const dom::SharedDocument& doc, const ListenerRegistration& r,
                               const Value& current, const Value& event) {
  if (!r.handler) return call_event_listener(vm, r.listener, current, event);
  // The handler's text compiles in the realm that dispatches, also when the
  // embedder delivers an event (a click) with no script running.
  struct CurrentVm {
    Vm* saved;
    explicit CurrentVm(Vm* vm) : saved(exchange_current_vm(vm)) {}
    ~CurrentVm() { exchange_current_vm(saved); }
  } in_realm(&vm);
  Value handler = current_handler_value(doc, r.node, r.type);
  if (handler.is_null() || handler.is_undefined()) return Completion::normal(Value());
  // HTML §8.1.8.1 "the event handler processing algorithm".
  if (r.node == kWindowNode && r.type == "error" && is_error_event(event)) {
    const Value args[] = {get_member(event, "message"), get_member(event, "filename"), get_member(event, "lineno"),
                          get_member(event, "colno"), get_member(event, "error")};
    Completion c = call_function(vm, handler, current, args, 5);
    if (!c.thrown && c.value.is_bool() && c.value.as_bool()) (void)event_prevent_default(event, nullptr, 0);
    return c;
  }
  Completion c = call_function(vm, handler, current, &event, 1);
  if (!c.thrown && c.value.is_bool() && !c.value.as_bool()) (void)event_prevent_default(event, nullptr, 0);
  return c;
}

void clear_event_handlers() {
  std::vector<HandlerEntry> old;  // released once the borrow has ended
  auto list = EVENT_HANDLERS.borrow_mut();
  old.swap(*list);
}

}  // namespace js
