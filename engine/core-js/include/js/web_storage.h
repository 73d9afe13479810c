#pragma once
// localStorage and sessionStorage (HTML §12.2): two per-thread areas of
// text items, the local one loaded from and written back to the embedder's
// StorageHost under the origin the page started with.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// Where local areas live between pages; the shell's engine storage is one.
// "kind" is "local".
class StorageHost {
 public:
  virtual ~StorageHost() = default;
  virtual std::optional<std::string> get(std::string_view origin, std::string_view kind) = 0;
  // Replaces what was stored for the origin and kind.
  virtual void put(std::string_view origin, std::string_view kind, std::string_view text) = 0;
};

// The thread's host (not owned; null: nothing is persisted). Replacing an
// owned host destroys it.
void set_storage_host(StorageHost* host);
StorageHost* storage_host();
// Installs a host the thread owns until it is replaced or the thread ends;
// the previous one is destroyed first.
void storage_host_set(std::unique_ptr<StorageHost> host);
bool storage_host_installed();
// Through the installed host; without one, nothing and a put that keeps nothing.
std::optional<std::string> storage_host_get(std::string_view origin, std::string_view kind);
void storage_host_put(std::string_view origin, std::string_view kind, std::string_view data);

// At most this many bytes of key and value text an area; a setItem past it
// throws "QuotaExceededError".
inline constexpr size_t kStorageQuotaBytes = 5 * 1024 * 1024;

// At page start: both areas emptied, the storage origin fixed from the
// document URL, and the local area loaded from the host under it.
void start_page_storage();
// The origin both storage kinds are read and saved under, fixed at page
// start; none for a page without one.
std::optional<std::string> storage_origin();
// Writes the local area through the host when it changed since the last
// write; the event loop calls it at the end of each pass.
void flush_local_storage();
// The local area as its host text: one JSON object, keys in byte order.
std::string local_storage_text();

// A Storage handle over the local area (true) or the session area; its
// natives are bound to that area whatever their receiver.
Value make_storage_object(bool local);

struct Vm;
// The storage prelude's text: the Storage interface, and localStorage and
// sessionStorage rebound to Proxies whose named properties are the items.
// A realm that has a Storage function keeps what it has.
std::string_view storage_prelude_text();
// Runs it in `vm`'s realm; a throw is its completion.
Completion run_storage_prelude(Vm& vm);

}  // namespace js
