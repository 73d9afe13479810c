#pragma once
// A DevTools protocol session over one page realm, on its engine thread: the
// realm is built for a debugger session, the protocol prelude runs before the
// page's scripts and the session keeps the dispatcher it made (the page's own
// globalThis.__cdp is never read back). Requests are JSON text lines; each
// reply and event is one JSON line handed to the session's writer.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dom/shared_document.h"
#include "js/page_scripts.h"
#include "js/value.h"

namespace js {

struct Vm;

// A request past this size is refused without being read.
inline constexpr size_t kMaxDevtoolsRequest = 16u << 20;
// What a request reader posts in place of a request it refused for its size.
inline constexpr std::string_view kOversizedRequest = "\x01oversized";

std::string_view devtools_prelude_text();

class DevtoolsSession {
 public:
  explicit DevtoolsSession(std::function<void(std::string_view line)> write);
  ~DevtoolsSession();
  DevtoolsSession(const DevtoolsSession&) = delete;
  DevtoolsSession& operator=(const DevtoolsSession&) = delete;

  // Options for run_page_scripts: a debugger-session realm whose prelude's
  // dispatcher this session keeps. With `wait_for_debugger`, the page's
  // scripts start once "Runtime.runIfWaitingForDebugger" arrives (or the
  // request stream closes); the requests before it are served first.
  PageRunOptions page_options(bool wait_for_debugger);
  // Serves one request line and writes its reply.
  void handle(Vm& vm, std::string_view request);
  // The reply line of one request (no writing).
  std::string reply_to(Vm& vm, std::string_view request);
  // Serves posted requests until the stream closes.
  void serve_until_closed(Vm& vm);
  void write_line(std::string_view line);
  // "Debugger.paused" for the latest stop at a source line (1-based; 0 when
  // the stop has none), in the realm running on this thread.
  void write_paused_event(uint32_t line);
  // Forgets the dispatcher and the latest stop's values (before the realm goes).
  void release();
  bool has_dispatcher() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a page in a debugger-session realm with the session's park hooks in
// place, then serves requests until the stream closes.
std::unique_ptr<Vm> run_devtools_page(DevtoolsSession& session, dom::SharedDocument doc,
                                      std::span<const PageScript> scripts, PageRunOptions options);

}  // namespace js
