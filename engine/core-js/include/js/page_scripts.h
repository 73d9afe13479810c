#pragma once
// The page entry: a parsed page's scripts run in order against its document.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

struct Vm;

// One script of a page, in run order: its source URL (none for an inline
// script) and its text. A classic script the parser meets on its way gives
// its element: it runs where the parser stands, seeing only the document
// before it. A deferred one (defer, module) runs once the parse is done.
// A module's text (`module`, with its URL) is read as a module.
struct PageScript {
  std::optional<std::string> url;
  std::string text;
  std::optional<size_t> parser_node;
  bool deferred = false;
  bool module = false;
};

// An external script whose source did not load, at its place in the run
// order: its element (when known) gets an "error" event in the script's
// turn and nothing runs.
struct ScriptLoadFailure {
  size_t index = 0;  // the position in the script list
  std::string error;
  std::optional<size_t> node;
};

struct PageRunOptions {
  // The interpreter's step limit for each script and each drain: only a
  // guard against a script that never ends, as a browser has no limit.
  // Real pages' heaviest work (signing and key exchange in pure script)
  // takes some hundred million steps; a billion is seconds of running.
  uint64_t step_limit = 1'000'000'000;
  // A realm for a debugger session: its globals include the debugger natives.
  bool debugger_session = false;
  // A prelude run before the page's scripts (its errors are console lines),
  // and what is done with its completion value before the page's scripts run.
  std::string_view prelude;
  std::function<void(Vm&, Value)> after_prelude;
  // Called once the window names are bound, before any script runs (an
  // embedder adds its own natives here).
  std::function<void(Vm&)> extra_globals;
  // The scripts of the list that failed to load, in list order.
  std::vector<ScriptLoadFailure> load_failures;
};

// Builds the page's realm with document, window and self bound to the
// document's root wrapper, runs each script (a syntax error or an uncaught
// error is the script's own console line and the next script still runs),
// drains jobs after each, fires "DOMContentLoaded" and "load", lets the
// page's timers, jobs and host events settle within their bounds, and hands
// back the page's Vm. Call it on an engine thread (large stack).
std::unique_ptr<Vm> run_page_scripts(dom::SharedDocument doc, std::span<const PageScript> scripts,
                                     const PageRunOptions& options = {});

// At most this many inserted script elements run in one call of
// run_inserted_scripts; the rest stay pending for the next call.
inline constexpr size_t kInsertedScriptsPerCall = 96;

// Runs the script elements that script inserted and that have not run yet,
// in insertion order, each followed by a drain: an inline one runs its text,
// an external one loads through `fetch_script_source` and gets "load" after
// it ran, or "error" (and runs nothing); one whose src holds an entry of
// OMBRIX_SKIP_SCRIPT is skipped with a console line. Scripts that these
// insert are taken in the same call, up to kInsertedScriptsPerCall in all;
// past that the rest stay pending with one warning line. Without a script
// fetcher (an embedder with no network) external ones stay pending.
void run_inserted_scripts(Vm& vm, const dom::SharedDocument& doc);

// One turn of the page's event loop: inserted scripts, host events and jobs,
// due timers, custom element reactions (and, when any ran, another drain
// and timer pass).
void pump_event_loop(Vm& vm, const dom::SharedDocument& doc);

// One script text an embedder injects into the page's realm: a syntax error
// or a throw is a console line. It drains nothing; its callers do.
void run_extra_script(Vm& vm, std::string_view source);

// The source run in the page's realm, a final expression statement giving
// the completion value: that value as text, or fails with the parser's
// message, or with "Uncaught " and the thrown value's text. Jobs and host events are
// drained before it returns.
base::Result<std::string> evaluate_to_string(Vm& vm, std::string_view source);

// The window names of a document bound in a realm's bindings: document,
// window, self, frames, globalThis and this its root wrapper, parent and top
// as given (the page's own for the page).
class GlobalBindings;
void bind_document_window_names(GlobalBindings& globals, const dom::SharedDocument& doc, const Value& parent,
                                const Value& top);
// A child frame's document through the page road, in the realm now running:
// its scripts in order, each a turn of its own, then its load events.
void run_frame_document_scripts(Vm& vm, const dom::SharedDocument& doc, std::span<const PageScript> scripts);

// Ends a page run_page_scripts handed back: what the page left in the
// thread's tables (listeners, node expandos, custom element definitions,
// host objects, buffers) is dropped, then its realm, so nothing the page made
// outlives it. Console lines stay for the caller to take.
void end_page(std::unique_ptr<Vm> vm);

}  // namespace js
