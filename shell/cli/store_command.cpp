#include "store_command.h"

#include <vector>

namespace store_cli {

namespace {

std::vector<StoreCommand>& store_command_table() {
  static std::vector<StoreCommand> table;
  return table;
}

}  // namespace

void register_store_command(const StoreCommand& command) { store_command_table().push_back(command); }

const StoreCommand* find_store_command(std::string_view name) {
  for (const StoreCommand& c : store_command_table())
    if (name == c.name) return &c;
  return nullptr;
}

std::string json_or_null(const std::optional<std::string>& json) { return json ? *json : "null"; }

}  // namespace store_cli
