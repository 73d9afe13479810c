// The page's Worker objects (HTML §10.2.6): the constructor starts the
// worker's thread through its host, builds the script object and records it
// under the host's id, so that the event loop finds it when the thread
// reports. Listeners sit in "__listeners_" + type arrays on the object,
// which the event loop calls after the "on" + type handler.
#include <array>
#include <cmath>
#include <utility>
#include <vector>
#include <string>

#include "base/ascii.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/json.h"
#include "js/message_text.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "js/web_data.h"
#include "url/url.h"

namespace js {

namespace {

// A script number as a host id: fractions cut off, NaN and negatives 0,
// 2^64 and more saturated.
uint64_t host_id(const Value& v) {
  const double d = v.to_number();
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

std::optional<uint64_t> own_id(const Value& self, std::string_view key) {
  if (!self.is_object()) return std::nullopt;
  Value id = get_member(self, key);
  if (!id.is_number()) return std::nullopt;
  return host_id(id);
}

Completion worker_terminate(const Value& self, const Value*, size_t) {
  std::optional<uint64_t> id = own_id(self, "__worker_id");
  if (!id) return Completion::normal(Value());
  worker_host_terminate(*id);
  // HTML §10.2.6.1: what the worker posted and the page has not taken yet
  // is discarded with it.
  unregister_worker(*id);
  return Completion::normal(Value());
}

}  // namespace

// HTML §10.2.6.3 "new Worker(scriptURL)": the script loaded now, on this
// thread; a load that fails becomes a script that throws, so the failure
// reaches the page as the worker's error event.
Completion worker_construct(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: Worker: 1 argument required, but only 0 present");
  const std::string text = args[0].to_string();
  if (worker_host_count() >= kMaxWorkersPerScript)
    return throw_error("RangeError: Worker: a page holds at most " + std::to_string(kMaxWorkersPerScript) +
                       " workers");
  std::string source;
  base::Result<std::string> loaded = fetch_script_source(text);
  if (loaded) {
    source = std::move(*loaded);
  } else {
    source = "throw new Error(" + json_quote("Worker failed to load " + text + ": " + loaded.error()) + ");";
  }
  // The worker's own URL: its location, its base for loads and the file
  // its errors name.
  std::string script_url = resolve_script_url(text).value_or(text);
  const uint64_t id = spawn_worker(std::move(source), script_url);
  Value worker = Value::object_from_pairs({
      {"__worker_id", Value::number(static_cast<double>(id))},
      {"__class__", Value::from_str("Worker")},
      {"__script_url__", Value::from_string(std::move(script_url))},
      // HTML §10.2.6.3 "run a worker": a script that never loaded is no
      // error of the page; only the Worker object hears of it.
      {"__load_failed__", Value::boolean(!loaded)},
      {"onmessage", Value::null()},
      {"onerror", Value::null()},
      {"postMessage", shared_native(worker_post_message)},
      {"terminate", shared_native(worker_terminate)},
      {"addEventListener", shared_native(listener_array_add)},
      {"removeEventListener", shared_native(listener_array_remove)},
  });
  register_worker(id, worker);
  return Completion::normal(std::move(worker));
}

Completion worker_post_message(const Value& self, const Value* args, size_t argc) {
  std::optional<uint64_t> id = own_id(self, "__worker_id");
  if (!id) return Completion::normal(Value());
  // A value that cannot be written (a function) is sent as the empty text,
  // which the worker reads back as undefined.
  std::string text = write_message_text(arg_at(args, argc, 0)).value_or(std::string());
  if (text.size() > kMaxWorkerMessageBytes) {
    push_console_line(4, "Worker.postMessage: a message of " + std::to_string(text.size()) +
                             " bytes is larger than the 16 MiB limit and was dropped");
    return Completion::normal(Value());
  }
  worker_host_post_to_worker(*id, std::move(text));
  return Completion::normal(Value());
}

}  // namespace js
