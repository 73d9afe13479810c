#pragma once
// The command table of ombrix-store: each command decodes its JSON arguments,
// runs its body on the open store and answers with JSON text or an error text.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/command_args.h"
#include "storage/storage.h"

namespace store_cli {

using StoreCommandFn = base::Result<std::string> (*)(storage::Storage& db, const shell::CommandArgs& args);

struct StoreCommand {
  const char* name;
  StoreCommandFn run;
};

void register_store_command(const StoreCommand& command);
const StoreCommand* find_store_command(std::string_view name);

struct StoreCommandRegistrar {
  explicit StoreCommandRegistrar(const StoreCommand& command) { register_store_command(command); }
};

// The text as a JSON string, or null for nothing.
std::string json_string_or_null(const std::optional<std::string>& text);

// ombrix-store capsule-reply capture|replay [FILE|-]; `rest` starts with the subcommand.
int run_capsule_reply(const std::vector<std::string>& rest);

}  // namespace store_cli

#define OMBRIX_STORE_CONCAT_(a, b) a##b
#define OMBRIX_STORE_CONCAT(a, b) OMBRIX_STORE_CONCAT_(a, b)
// OMBRIX_STORE_COMMAND("name", function)
#define OMBRIX_STORE_COMMAND(name, fn)                                                  \
  static const ::store_cli::StoreCommandRegistrar OMBRIX_STORE_CONCAT(store_registrar_, \
                                                                      __LINE__)(::store_cli::StoreCommand{name, fn})
