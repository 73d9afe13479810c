#pragma once
// The local store's named commands, one table for every caller: the browser's
// command dispatcher and `ombrix-store call`/`batch`. Each command decodes its
// JSON arguments, runs its body on the open store and answers with JSON text
// or an error text.
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/command_args.h"
#include "storage/storage.h"

namespace store_commands {

using StoreCommandFn = base::Result<std::string> (*)(storage::Storage& db, const shell::CommandArgs& args);

struct StoreCommand {
  const char* name;
  StoreCommandFn run;
};

// The command of that exact name; null when the store has none.
const StoreCommand* find_store_command(std::string_view name);

// The text as a JSON string, or null for nothing.
std::string json_string_or_null(const std::optional<std::string>& text);

}  // namespace store_commands
