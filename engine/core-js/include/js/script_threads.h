#pragma once
// Workers and WebSockets: each runs on a thread of its own, joined to the
// script thread that made it by two unbounded channels (commands one way,
// events the other). The script thread's worker host and socket host hold
// its ends; the event loop polls them without waiting (event_loop.h: the
// hosts install themselves among the thread's event hosts on first use).
//
// A worker sends Message for each text its script posted (in posting order,
// after the handler that posted it returns) and Error for each error its
// handlers left uncaught, then Closed; Error then Closed when its script
// cannot run. A socket sends Error then Close when its URL,
// its connection or the private-network rule fails it, else Open, Message
// for each text message, then Close with the close code and whether the
// close was clean.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "js/event_loop.h"

namespace js {

struct Vm;

// A page (one script thread) holds at most this many workers and open
// sockets; a spawn beyond gets Error ("too many workers", "too many
// sockets") and Closed / Close at once, without a thread.
inline constexpr size_t kMaxWorkersPerPage = 64;
inline constexpr size_t kMaxSocketsPerPage = 256;
// What script may hold of them: constructing one more throws RangeError.
inline constexpr size_t kMaxWorkersPerScript = 16;
inline constexpr size_t kMaxSocketsPerScript = 64;
// A posted message whose JSON text is longer is dropped with a console error.
inline constexpr size_t kMaxWorkerMessageBytes = 16u << 20;

// A worker whose events wait undelivered at this count is ended: Error
// ("too many pending worker messages"), then Closed.
inline constexpr size_t kMaxPendingWorkerEvents = 100'000;

// Starts a worker running `source` (already fetched; a failed fetch passes a
// script that throws, so the failure arrives as the worker's Error), loaded
// from the absolute `script_url` (empty: none), with this thread's script
// fetcher for what it loads in turn. Ids come from a per-thread counter
// starting at 1.
uint64_t spawn_worker(std::string source, std::string script_url = {});
// Starts a socket to the URL text (ws: or wss:).
uint64_t spawn_websocket(std::string url);

// ---- the page's objects ----

// `new WebSocket(url, protocols)` and `new Worker(url)`: the object,
// registered for the event loop under its host id.
Completion websocket_construct(const Value& self, const Value* args, size_t argc);
Completion worker_construct(const Value& self, const Value* args, size_t argc);
// The WebSocket global: its constructor slot, the four state constants and
// the prototype its sockets link to (their attributes as accessors, the
// methods, the event target's three).
Value make_websocket_constructor_object();
// A socket's readyState as its hidden slot keeps it (0 for anything else),
// which the event loop moves on as the thread reports.
double websocket_ready_state(const Value& socket);
void set_websocket_ready_state(const Value& socket, int state);
// The message bytes the socket's thread has written so far, as its latest
// event reports them: they leave bufferedAmount.
void note_websocket_bytes_sent(const Value& socket, uint64_t sent);
// The origin of the socket's URL, as its MessageEvents carry it.
std::string websocket_origin(const Value& socket);
// Whether binary messages reach the socket as ArrayBuffers (else Blobs).
bool websocket_wants_array_buffers(const Value& socket);
// Worker.postMessage: the message's JSON text to the worker of this's
// "__worker_id" (undefined and functions as the empty text); nothing for
// anything else.
Completion worker_post_message(const Value& self, const Value* args, size_t argc);

// ---- the worker host ----

// A message (JSON text) to the worker's handlers; nothing for unknown ids.
void worker_host_post_to_worker(uint64_t id, std::string text);
// Stops the worker; it stays registered until its Closed is polled.
void worker_host_terminate(uint64_t id);
void worker_host_remove(uint64_t id);
// A page start: every worker is told to stop and forgotten.
void worker_host_reset();
std::optional<WorkerEvent> worker_host_poll_message();
size_t worker_host_count();
// Events of the worker not yet polled.
size_t worker_host_pending_events(uint64_t id);
// Worker events polled on this thread so far.
uint64_t worker_host_activity();

// ---- the socket host ----

// A message to send: text, or bytes when `binary`.
void ws_host_send(uint64_t id, std::string data, bool binary = false);
// Starts the closing handshake with the code and reason close() was given
// (none: a close frame without a body); `while_connecting` (close() before
// open was heard) fails the connection instead: error, then an unclean close.
void ws_host_close(uint64_t id, std::optional<uint16_t> code = 1000, std::string reason = {},
                   bool while_connecting = false);
void ws_host_remove(uint64_t id);
void ws_host_reset();
std::optional<SocketEvent> ws_host_poll_event();
size_t ws_host_count();
// The sockets whose thread runs: a socket refused before connecting (a bad
// port, the private-network rule) holds none and does not count.
size_t ws_host_connection_count();

// ---- the worker's realm (on the worker's thread) ----

// A realm whose global scope is a dedicated worker's: self, location (of
// `script_url`, also the thread's base URL when given), postMessage, close,
// importScripts, addEventListener("message"), onmessage, with `source` run
// in it and its jobs and timers settled. The failure text (a syntax error or
// the uncaught exception) when the source cannot run.
base::Result<std::unique_ptr<Vm>> init_worker_global(std::string_view source, std::string_view script_url = {});
// Runs the realm's message handlers with the posted JSON text's value; what
// a handler throws is reported to the scope's onerror and, unless that
// returns true, kept as an error for the page.
void worker_deliver_message(Vm& vm, std::string_view text);
// What the worker's script posted since the last call, in order.
std::vector<std::string> take_worker_outbox();
// The uncaught errors (their messages) since the last call, in order.
std::vector<std::string> take_worker_errors();
// Whether the worker's script called close().
bool worker_close_requested();
// Drops the realm's thread records (listeners, outbox) before it ends.
void end_worker_realm(std::unique_ptr<Vm> vm);
// Whether this thread's realm is a worker's (between init_worker_global and
// end_worker_realm): the XMLHttpRequest rules that hold for a Window only.
bool in_worker_scope();

}  // namespace js
