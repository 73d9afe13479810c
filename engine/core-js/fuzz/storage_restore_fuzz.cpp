// Feeds arbitrary bytes as the saved "local" and "idb" texts a page start
// reads back: a malformed text is skipped, never fatal, and what is saved
// again is a fixed point (restoring it and saving gives the same text).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/thread.h"
#include "js/document_state.h"
#include "js/indexed_db.h"
#include "js/web_storage.h"

namespace {

struct FixedHost final : js::StorageHost {
  std::string local, idb;
  std::optional<std::string> get(std::string_view, std::string_view kind) override {
    return kind == "idb" ? idb : local;
  }
  void put(std::string_view, std::string_view, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  base::run_with_stack(base::kEngineThreadStack, [&] {
    FixedHost host;
    host.local = host.idb = std::string(input);
    js::set_storage_host(&host);
    js::set_document_url("https://fuzz.example/");
    js::start_page_storage();
    js::idb_restore_databases();
    host.local = js::local_storage_text();
    host.idb = js::idb_saved_text();
    js::start_page_storage();
    js::idb_restore_databases();
    if (js::local_storage_text() != host.local || js::idb_saved_text() != host.idb) __builtin_trap();
    js::set_storage_host(nullptr);
    js::idb_restore_from_text("{}");
  });
  return 0;
}
