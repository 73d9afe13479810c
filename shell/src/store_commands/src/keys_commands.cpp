// db_key_is_fallback: whether the database key came from the key file.
#include "command_groups.h"
#include "storage/key.h"

namespace store_commands {

namespace {

base::Result<std::string> run_db_key_is_fallback(storage::Storage&, const shell::CommandArgs&) {
  return std::string(storage::KEY_FILE_FALLBACK ? "true" : "false");
}

constexpr StoreCommand kCommands[] = {
    {"db_key_is_fallback", run_db_key_is_fallback},
};

}  // namespace

std::span<const StoreCommand> keys_commands() { return kCommands; }

}  // namespace store_commands
