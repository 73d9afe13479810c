#pragma once
// The script engine's storage host over the engine thread's site storage:
// localStorage areas read and written per page origin.
#include "engine_storage/engine_storage.h"
#include "js/web_storage.h"

namespace engine_bridge {

class SiteStorageHost final : public js::StorageHost {
 public:
  explicit SiteStorageHost(engine_storage::EngineStorage& storage) : storage_(storage) {}
  std::optional<std::string> get(std::string_view origin, std::string_view kind) override {
    return storage_.get(origin, kind);
  }
  void put(std::string_view origin, std::string_view kind, std::string_view text) override {
    storage_.put(origin, kind, text);
  }

 private:
  engine_storage::EngineStorage& storage_;
};

}  // namespace engine_bridge
