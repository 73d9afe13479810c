/*
 * Keeps one process-wide table of named commands, filled through registration and searched by
 * name, and turns optional text into JSON.
 */
#include "store_command.h"

#include <vector>

#include "base/json.h"

namespace store_cli {

namespace {

// Being a function-local static, the table is built on first use, so it is ready even for a
// registration made during static initialisation.
std::vector<StoreCommand>& store_command_table() {
  static std::vector<StoreCommand> table;
  return table;
}

}  // namespace

void register_store_command(const StoreCommand& command) { store_command_table().push_back(command); }

// The first match wins if a name is registered twice. The pointer refers into the vector, so a
// later registration can invalidate it.
const StoreCommand* find_store_command(std::string_view name) {
  for (const StoreCommand& c : store_command_table())
    if (name == c.name) return &c;
  return nullptr;
}

std::string json_string_or_null(const std::optional<std::string>& text) {
  return text ? base::json_string(*text) : std::string("null");
}

}  // namespace store_cli
