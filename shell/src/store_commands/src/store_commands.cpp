#include "store_commands/store_commands.h"

#include "command_groups.h"

namespace store_commands {

namespace {

using Group = std::span<const StoreCommand> (*)();

constexpr Group kGroups[] = {
    settings_commands, keys_commands,    sessions_commands, history_commands,  bookmarks_commands,
    downloads_commands, page_text_commands, reading_commands, research_commands,
};

}  // namespace

const StoreCommand* find_store_command(std::string_view name) {
  for (Group group : kGroups)
    for (const StoreCommand& c : group())
      if (name == c.name) return &c;
  return nullptr;
}

std::string json_string_or_null(const std::optional<std::string>& text) {
  return text ? base::json_string(*text) : std::string("null");
}

}  // namespace store_commands
