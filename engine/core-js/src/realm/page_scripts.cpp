// The page entry: a realm whose window is the page's document, the page's
// scripts run one by one (each failure only its own console line), a drain
// after each, then "DOMContentLoaded" and "load", and the page settles:
// timers, jobs and host events within their bounds. A classic script runs
// where the parser meets it, seeing the page only up to itself; the
// document's readiness goes from "loading" to "interactive" (the deferred
// scripts) and "complete" (the load event).
#include "js/page_scripts.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "dom/interface_prototypes.h"
#include "dom/binding_records.h"
#include "dom/custom_elements.h"
#include "dom/event_dispatch.h"
#include "dom/event_handlers.h"
#include "dom/listener_registry.h"
#include "dom/xpath_members.h"
#include "js/buffers.h"
#include "js/child_frames.h"
#include "js/observers.h"
#include "js/streams.h"
#include "js/web_data.h"
#include "js/range_globals.h"
#include "js/builtins.h"
#include "js/canvas2d.h"
#include "js/conversions.h"
#include "js/debugger.h"
#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/gl.h"
#include "js/indexed_db.h"
#include "js/input_delivery.h"
#include "js/jit.h"
#include "js/custom_elements.h"
#include "js/media_source.h"
#include "js/event_objects.h"
#include "js/dom_bindings.h"
#include "js/page_fetch.h"
#include "js/parser.h"
#include "js/realm.h"
#include "js/runtime_helpers.h"
#include "js/script_threads.h"
#include "js/thread_lookups.h"
#include "js/vm.h"
#include "js/wasm_api.h"
#include "js/web_storage.h"
#include "js/webcodecs.h"

namespace js {

namespace {

// The thread's tables that hold a page's values: listeners, node expandos,
// array side tables, buffers, VP8 decoders, GL contexts, wasm tables, custom element
// definitions, host objects and history states.
void release_page_values() {
  reset_page_frames();
  reset_page_bindings();
  forget_made_prototypes();
  clear_listeners();
  array_extra_props_reset();
  bytes_table_reset();
  webcodecs_reset();
  mse_reset();
  gl_reset_contexts();
  wasm_tables_reset();
  ce_definitions_clear();
  reset_custom_element_reactions();
  reset_scroll_offset();
  (void)take_navigation_requests();
  reset_host_queues();
  reset_rejection_tracking();
  // The last page's loads are forgotten, its workers and sockets told to end.
  fetch_host_new_page();
  worker_host_reset();
  ws_host_reset();
  port_registry_clear();
  port_queue_clear();
  reset_selection();
  reset_observers();
  canvas_release_script_values();
  history_reset(document_url());
}

// What a previous page on this thread left behind goes.
void reset_page_state() {
  release_page_values();
  canvas_reset_recordings();
  (void)take_console_lines();
  start_performance_time_origin();
  renew_shared_iterator_prototype();
  reset_script_source_count();
  set_current_script(std::nullopt, std::nullopt);
  reset_document_readiness();
  start_page_storage();
  idb_restore_databases();
}

// "Uncaught " and the error's "name: message" (else its text), the source
// URL when there is one, then the stack's frame lines.
std::string uncaught_error_line(const Value& thrown, const std::optional<std::string>& url) {
  std::string line = uncaught_summary(thrown);
  if (url) line += " (in " + *url + ")";
  if (Value stack = get_member(thrown, "stack"); stack.is_str()) {
    std::string_view text = stack.str();
    if (size_t lf = text.find('\n'); lf != std::string_view::npos) line += text.substr(lf);
  }
  return line;
}

void fire_script_error(Vm& vm, const dom::SharedDocument& doc, const PageScript& script,
                       const ScriptLoadFailure& failure) {
  push_console_line(4, failure.error + (script.url ? " (in " + *script.url + ")" : std::string()));
  if (!failure.node) return;
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, doc, *failure.node, make_event_object("error", {}));
  if (c.thrown) push_console_line(4, uncaught_error_line(c.value, std::nullopt));
  run_host_events_and_jobs(vm);
}

// ECMA-262 §16.1.7 GlobalDeclarationInstantiation steps 3-6: a let or
// const of the script that names what an earlier script declared, or one of
// the fixed globals, or a var or function that names an earlier script's
// let or const, is a SyntaxError thrown before the script runs.
std::optional<std::string> global_redeclaration(const GlobalBindings& globals, const std::vector<Stmt>& program) {
  for (const std::string& name : lexically_declared_names(program)) {
    if (name == "undefined" || name == "NaN" || name == "Infinity") return name;
    if (const ScriptGlobalNote* note = globals.script_name(name); note && note->made_by != ScriptGlobal::Assigned)
      return name;
  }
  for (const std::string& name : var_declared_names(program))
    if (const ScriptGlobalNote* note = globals.script_name(name); note && note->made_by == ScriptGlobal::Lexical)
      return name;
  return std::nullopt;
}

void run_one_page_script(Vm& vm, const dom::SharedDocument& doc, const PageScript& script) {
  set_current_script(script.url ? std::nullopt : std::optional<std::string>(script.text), script.url, &doc,
                     script.parser_node);
  auto program = script.module ? parse_module(script.text, script.url.value_or("")) : parse_program(script.text);
  if (!program) {
    push_console_line(4, "Uncaught SyntaxError: " + program.error() + (script.url ? " (in " + *script.url + ")" : ""));
    set_current_script(std::nullopt, std::nullopt);
    return;
  }
  if (std::optional<std::string> taken = global_redeclaration(vm.globals, *program)) {
    Value error = error_from_string("SyntaxError: Identifier '" + *taken + "' has already been declared");
    set_current_script(std::nullopt, std::nullopt);
    vm.steps = 0;
    report_exception_to_window(vm, doc, error, uncaught_error_line(error, script.url));
    run_host_events_and_jobs(vm);
    return;
  }
  const uint64_t start = vm.compiler.size();
  const size_t first_line = vm.compiler.code->lines.size();
  // Its frames name the script's resolved URL, an inline one the page's.
  const std::string frames_url = script.url ? resolve_script_url(*script.url).value_or(*script.url) : document_url();
  (void)vm.compiler.compile_script_at(frames_url, *program, false, false);
  const std::vector<LineEntry>& lines = vm.compiler.code->lines;
  debugger_note_script(std::span<const LineEntry>(lines).subspan(first_line), script.text);
  vm.steps = 0;
  debugger_start_run();
  Completion c = enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
  set_current_script(std::nullopt, std::nullopt);
  if (c.thrown) {
    vm.steps = 0;
    report_exception_to_window(vm, doc, c.value, uncaught_error_line(c.value, script.url));
  }
  run_host_events_and_jobs(vm);
}

bool skipped_by_switch(std::string_view src) {
  for (const std::string& entry : skipped_script_entries())
    if (src.find(entry) != std::string_view::npos) return true;
  return false;
}

// One inserted script element: its text, or its source fetched, run as a
// script of the page; an external one gets "load" after it ran.
void run_inserted_script(Vm& vm, const dom::SharedDocument& doc, size_t node, std::optional<std::string> src) {
  PageScript script;
  if (!src) {
    {
      auto d = doc->borrow();
      script.text = script_text_of(*d, node);
    }
    run_one_page_script(vm, doc, script);
    return;
  }
  if (skipped_by_switch(*src)) {
    push_console_line(4, "engine: skipped script " + *src);
    return;
  }
  script.url = src;
  base::Result<std::string> text = fetch_script_source(*src);
  if (!text) {
    fire_script_error(vm, doc, script, {0, text.error(), node});
    return;
  }
  script.text = std::move(*text);
  run_one_page_script(vm, doc, script);
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, doc, node, make_event_object("load", {}));
  if (c.thrown) push_console_line(4, uncaught_error_line(c.value, std::nullopt));
  run_host_events_and_jobs(vm);
}

// Puts `first` back at the head of the pending list, before what was
// queued meanwhile.
void keep_pending_first(const std::vector<size_t>& first) {
  if (first.empty()) return;
  const std::vector<size_t> later = take_inserted_scripts_after(0);
  for (size_t node : first) queue_inserted_script(node);
  for (size_t node : later) queue_inserted_script(node);
}

bool is_load_target(const dom::SharedDocument& doc, size_t node) {
  if (node == kWindowNode) return true;
  auto d = doc->borrow();
  if (node == d->root()) return true;
  if (!d->contains(node)) return false;
  std::string_view tag = d->tag(node);
  return tag == "body" || tag == "html";
}

// Listeners registered before the first one runs, on the document (or
// window), the body or the html element.
void fire_load_event(Vm& vm, const dom::SharedDocument& doc, std::string_view type) {
  prepare_handler_for_dispatch(doc, kWindowNode, type);
  const std::vector<ListenerRegistration> snapshot = listener_snapshot();
  {
    for (const ListenerRegistration& entry : snapshot) {
      if (entry.type != type || !is_load_target(doc, entry.node)) continue;
      if (entry.document && entry.document != doc.get()) continue;  // a node of another document
      // A window's listener hears the event with the document as its target.
      const bool on_window = entry.node == kWindowNode;
      Value target = Value::new_dom_node(doc, on_window ? doc->borrow()->root() : entry.node);
      Value current = on_window ? Value::new_window(doc, doc->borrow()->root()) : target;
      Value event = make_event_object(
          entry.type, {{"target", target}, {"currentTarget", current}, {"isTrusted", Value::boolean(true)}});
      vm.steps = 0;
      debugger_start_run();
      // A listener that throws is reported as the page's own error line and
      // the next listener still runs.
      if (Completion c = invoke_registration(vm, doc, entry, current, event); c.thrown)
        push_console_line(4, uncaught_error_line(c.value, std::nullopt));
      run_host_events_and_jobs(vm);
    }
  }
}

// HTML §3.1.10 "update the current document readiness": the new state, then
// readystatechange at the document.
void update_readiness(Vm& vm, const dom::SharedDocument& doc, std::string_view readiness) {
  set_document_readiness(doc, readiness);
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, doc, doc->borrow()->root(), make_event_object("readystatechange", {}));
  if (c.thrown) push_console_line(4, uncaught_error_line(c.value, std::nullopt));
  run_host_events_and_jobs(vm);
}

// The part of the page the parser has not reached when it stops at a script
// element: every node after the script in tree order but its ancestors, as
// (parent, node) pairs, the script's own later siblings first. The whole
// page was parsed beforehand; these nodes are taken out while the script
// runs and appended back after it, where the parser would have appended
// them (after what the script inserted).
using UnparsedRest = std::vector<std::pair<size_t, size_t>>;

// Live collections and the layout go stale with the tree; the parse is no
// change of the page's (its mutation count stays).
void note_parser_tree_move(const UnparsedRest& rest) {
  if (rest.empty()) return;
  ++DOM_TREE_VERSION;
  LAYOUT_FRESH = 0;
}

UnparsedRest take_unparsed_rest(const dom::SharedDocument& doc, size_t script) {
  UnparsedRest rest;
  auto d = doc->borrow_mut();
  if (!d->contains(script)) return rest;
  // The script's inclusive ancestors, up to the document node: only a script
  // in the document stops the parser.
  std::vector<size_t> path{script};
  for (std::optional<size_t> parent = d->parent(script); parent; parent = d->parent(*parent)) path.push_back(*parent);
  if (path.back() != d->root()) return rest;
  for (size_t i = 0; i + 1 < path.size(); ++i)
    for (size_t node : d->detach_children_after(path[i + 1], path[i])) rest.emplace_back(path[i + 1], node);
  note_parser_tree_move(rest);
  return rest;
}

// Where markup a stopped script writes goes (HTML §8.4.3 document.write at
// the parser's insertion point): after the script in its parent; for a
// script in the head, at the start of the body the parser goes on to.
std::optional<ParserInsertionPoint> insertion_point_at(const dom::SharedDocument& doc, size_t script,
                                                       const UnparsedRest& rest) {
  auto d = doc->borrow();
  std::optional<size_t> parent = d->contains(script) ? d->parent(script) : std::nullopt;
  if (!parent) return std::nullopt;
  const std::string_view tag = d->node(*parent).is_element() ? d->tag(*parent) : std::string_view();
  if (!tag.empty() && tag != "head" && tag != "html") return ParserInsertionPoint{*parent, std::nullopt};
  for (const auto& [at, node] : rest)
    if (d->node(node).is_element() && d->tag(node) == "body") {
      const std::vector<dom::NodeId>& kids = d->node(node).children;
      return ParserInsertionPoint{node, kids.empty() ? std::nullopt : std::optional<size_t>(kids.front())};
    }
  return std::nullopt;
}

void append_unparsed_rest(const dom::SharedDocument& doc, const UnparsedRest& rest) {
  auto d = doc->borrow_mut();
  for (const auto& [parent, node] : rest)
    if (d->contains(parent) && !d->parent(node)) (void)d->append_child(parent, node);
  note_parser_tree_move(rest);
}

// The custom elements among what the parser reached since it last stopped
// (the nodes of the previous stop's rest still in the tree): each defined
// one is made as the parser makes it, its constructor and connectedCallback
// run before the next script.
void create_parsed_custom_elements(Vm& vm, const dom::SharedDocument& doc, const UnparsedRest& reached) {
  if (reached.empty()) return;
  for (const auto& [parent, node] : reached) {
    bool in_tree = false;
    {
      auto d = doc->borrow();
      in_tree = d->contains(node) && d->parent(node) == parent;
    }
    if (in_tree) queue_insertion_reactions(doc, parent, {Value::new_dom_node(doc, node)});
  }
  vm.steps = 0;
  if (run_custom_element_reactions(vm)) run_host_events_and_jobs(vm);
}

// The object models a realm builds in script (WebAssembly's, the streams
// the native ReadableStream lacks, XPath's, IndexedDB's) are most of an
// empty page's start, and few pages use them: each is compiled when script
// first reaches for a global it makes (XPath's also for document.evaluate)
// or for the window itself, in this order, as they
// would have run at the start. A throw in one is the page's console line.
// Until then the realm holds no `indexedDB`, so a read of it misses and runs
// the preludes; IndexedDB's takes its natives from a fresh binding as it
// would have at the start.
void report_prelude_throw(const Completion& c) {
  if (c.thrown) push_console_line(4, uncaught_error_line(c.value, std::nullopt));
}

void defer_page_preludes(Vm& vm) {
  defer_prelude(vm, [](Vm& realm) { report_prelude_throw(run_wasm_prelude(realm)); }, kWasmPreludeGlobals);
  // The streams prelude may start in the middle of the page's code: it runs
  // on a code vector of its own.
  defer_prelude(
      vm,
      [](Vm& realm) { report_prelude_throw(compile_and_run(realm, streams_prelude_text(), Env::new_root())); },
      kStreamsPreludeGlobals);
  defer_prelude(
      vm, [](Vm& realm) { report_prelude_throw(compile_and_run(realm, xpath_prelude_text(), Env::new_root())); },
      kXPathPreludeGlobals);
  vm.globals.erase("indexedDB");
  defer_prelude(
      vm,
      [](Vm& realm) {
        realm.globals.insert_or_assign(BindingKey("indexedDB"), make_indexed_db_object());
        report_prelude_throw(run_indexed_db_prelude(realm));
      },
      kIndexedDbPreludeGlobals);
}

// The prelude runs on the realm's code vector without being noted as a
// script of the page, so the debugger neither stops in it nor lists it.
void run_prelude(Vm& vm, const PageRunOptions& options) {
  auto program = parse_program(options.prelude);
  if (!program) {
    push_console_line(4, "SyntaxError: " + program.error());
    return;
  }
  const uint64_t start = vm.compiler.size();
  // Nor does an error's stack show its frames.
  (void)vm.compiler.compile_script_at("", *program, true, true, true);
  vm.steps = 0;
  Completion c = enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
  if (c.thrown) {
    push_console_line(4, uncaught_error_line(c.value, std::nullopt));
    return;
  }
  if (options.after_prelude) options.after_prelude(vm, std::move(c.value));
}

// The document's scripts in order (each a turn of its own), then its load
// events. For the page itself (`top_level`) the scripts it inserts run after
// each, and its frames load before its own load event.
void run_scripts_then_load(Vm& vm, const dom::SharedDocument& doc, std::span<const PageScript> scripts,
                           std::span<const ScriptLoadFailure> failures, bool top_level) {
  // The realm is the running one throughout: a handler's content attribute
  // compiled on its first dispatch (body onload) compiles into it.
  struct Running {
    Vm* saved;
    explicit Running(Vm& vm) : saved(exchange_current_vm(&vm)) {}
    ~Running() { exchange_current_vm(saved); }
  } running(vm);
  size_t next_failure = 0;
  update_readiness(vm, doc, "loading");
  bool parsed = false;
  // What the parser reached after its last stop.
  UnparsedRest reached;
  for (size_t i = 0; i < scripts.size(); ++i) {
    // HTML §13.2.7 "the end": the parse is over before the deferred scripts.
    if (scripts[i].deferred && !parsed) {
      parsed = true;
      create_parsed_custom_elements(vm, doc, std::exchange(reached, {}));
      update_readiness(vm, doc, "interactive");
    }
    UnparsedRest rest;
    if (scripts[i].parser_node && !parsed) {
      rest = take_unparsed_rest(doc, *scripts[i].parser_node);
      create_parsed_custom_elements(vm, doc, std::exchange(reached, {}));
      set_parser_insertion_point(doc, insertion_point_at(doc, *scripts[i].parser_node, rest));
    }
    while (next_failure < failures.size() && failures[next_failure].index < i) ++next_failure;
    if (next_failure < failures.size() && failures[next_failure].index == i)
      fire_script_error(vm, doc, scripts[i], failures[next_failure]);
    else
      run_one_page_script(vm, doc, scripts[i]);
    if (top_level) run_inserted_scripts(vm, doc);
    set_parser_insertion_point(doc, std::nullopt);
    append_unparsed_rest(doc, rest);
    if (!rest.empty()) reached = std::move(rest);
  }
  if (!parsed) {
    create_parsed_custom_elements(vm, doc, reached);
    update_readiness(vm, doc, "interactive");
  }
  if (top_level) release_page_frames(vm);
  fire_load_event(vm, doc, "DOMContentLoaded");
  update_readiness(vm, doc, "complete");
  fire_load_event(vm, doc, "load");
}

}  // namespace

void bind_document_window_names(GlobalBindings& globals, const dom::SharedDocument& doc, const Value& parent,
                                const Value& top) {
  const size_t root = doc->borrow()->root();
  globals.insert_or_assign(BindingKey("document"), Value::new_dom_node(doc, root));
  // The realm's global object is its window, an object apart from the
  // document (HTML §7.2): window, self, frames, globalThis and the
  // top-level this all name it.
  const Value window = Value::new_window(doc, root);
  for (const char* name : {"window", "self", "frames"}) globals.insert_or_assign(BindingKey(name), window);
  globals.insert_or_assign(BindingKey("top"), top);
  globals.insert_or_assign(BindingKey("parent"), parent);
  globals.insert_or_assign(BindingKey("globalThis"), window);
  globals.insert_or_assign(BindingKey("this"), window);
}

void run_frame_document_scripts(Vm& vm, const dom::SharedDocument& doc, std::span<const PageScript> scripts) {
  run_scripts_then_load(vm, doc, scripts, {}, false);
}

void run_inserted_scripts(Vm& vm, const dom::SharedDocument& doc) {
  std::vector<size_t> kept;  // external ones while no fetcher is installed
  size_t taken = 0;
  for (;;) {
    const std::vector<size_t> batch = take_inserted_scripts_after(0);
    if (batch.empty()) break;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (taken == kInsertedScriptsPerCall) {
        // A script that inserts scripts without end gives the page's turn
        // back; the rest wait for the next turn, in order.
        keep_pending_first(std::vector<size_t>(batch.begin() + static_cast<std::ptrdiff_t>(i), batch.end()));
        push_console_line(3, "engine: stopped after " + std::to_string(kInsertedScriptsPerCall) + " injected scripts");
        keep_pending_first(kept);
        return;
      }
      const size_t node = batch[i];
      std::optional<std::string> src;
      {
        auto d = doc->borrow();
        if (!d->contains(node)) continue;
        if (auto a = d->get_attribute(node, "src")) src = std::string(*a);
      }
      if (src && !script_fetcher_installed()) {
        kept.push_back(node);
        continue;
      }
      note_started_script(node);
      ++taken;
      run_inserted_script(vm, doc, node, std::move(src));
    }
  }
  keep_pending_first(kept);
}

void pump_event_loop(Vm& vm, const dom::SharedDocument& doc) {
  run_inserted_scripts(vm, doc);
  run_host_events_and_jobs(vm);
  (void)run_due_timers(vm);
  if (run_custom_element_reactions(vm)) {
    run_host_events_and_jobs(vm);
    (void)run_due_timers(vm);
  }
}

std::unique_ptr<Vm> run_page_scripts(dom::SharedDocument doc, std::span<const PageScript> scripts,
                                     const PageRunOptions& options) {
  install_dom_bindings();
  reset_page_state();
  auto vm = std::make_unique<Vm>();
  vm->step_limit = options.step_limit;
  vm->debugger_session = options.debugger_session;
  debugger_begin_realm();
  install_globals(*vm);
  {
    const size_t root = doc->borrow()->root();
    bind_document_window_names(vm->globals, doc, Value::new_window(doc, root), Value::new_window(doc, root));
  }
  report_prelude_throw(run_storage_prelude(*vm));
  defer_page_preludes(*vm);
  if (options.extra_globals) options.extra_globals(*vm);
  if (!options.prelude.empty()) run_prelude(*vm, options);
  // From here on the globals script makes are the page's own (the window's
  // key lists and `delete` tell them from the realm's).
  vm->globals.notes_script_names = true;
  begin_page_frames(doc);
  attach_frames_in(doc);
  run_scripts_then_load(*vm, doc, scripts, options.load_failures, true);
  // The page's inserted scripts, timers, jobs and host events run before it
  // is handed back, within the settle loop's bounds; once more when the
  // settle inserted scripts (a second settle of a page with a load that
  // never ends would only double its wait).
  run_inserted_scripts(*vm, doc);
  run_until_idle(*vm);
  if (!pending_inserted_scripts().empty()) {
    run_inserted_scripts(*vm, doc);
    run_until_idle(*vm);
  }
  return vm;
}

void end_page(std::unique_ptr<Vm> vm) {
  // The tables go first: a listener or expando in a cycle with the realm's
  // objects is then held by nothing outside it, and the realm's last
  // collection frees the cycle with the rest.
  release_page_values();
  vm.reset();
}

}  // namespace js
