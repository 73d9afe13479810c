#pragma once
// The chrome's service commands: feeds, the version check and usage report,
// the updater, the filter-list refresh and the process statistics. Each runs
// on the command run time's blocking pool.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "base/json.h"
#include "base/result.h"

namespace app {

struct ServiceContext {
  std::optional<std::string> data_dir;  // --data-dir; else the application data directory
  // Sends an event to the chrome that asked (the updater's progress); may be empty.
  std::function<void(std::string_view event, std::string payload)> emit = {};
};

bool is_service_command(std::string_view name);

// Runs one service command to its end on the calling thread.
base::Result<std::string> run_service_command(std::string_view name, const base::JsonValue& args,
                                              const ServiceContext& context);

// Answers the invocation when it is a service command; false otherwise.
bool route_service_command(AppState& state, const host::Invocation& inv, const base::JsonValue& args);

}  // namespace app
