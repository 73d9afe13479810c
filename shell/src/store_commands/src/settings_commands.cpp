// setting_get, setting_set: the chrome's key and value store.
#include "storage/settings.h"
#include "command_groups.h"

namespace store_commands {

namespace {

base::Result<std::string> run_setting_get(storage::Storage& db, const shell::CommandArgs& args) {
  auto key = args.string("key");
  if (!key) return std::unexpected(key.error());
  auto value = storage::setting_get(db, *key);
  if (!value) return std::unexpected(value.error());
  return json_string_or_null(*value);
}

base::Result<std::string> run_setting_set(storage::Storage& db, const shell::CommandArgs& args) {
  auto key = args.string("key");
  if (!key) return std::unexpected(key.error());
  auto value = args.string("value");
  if (!value) return std::unexpected(value.error());
  if (auto r = storage::setting_set(db, *key, *value); !r) return std::unexpected(r.error());
  return std::string("null");
}

constexpr StoreCommand kCommands[] = {
    {"setting_get", run_setting_get},
    {"setting_set", run_setting_set},
};

}  // namespace

std::span<const StoreCommand> settings_commands() { return kCommands; }

}  // namespace store_commands
