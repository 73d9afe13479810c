#pragma once
// One table per group of store commands, each in its own source file.
#include <span>

#include "store_commands/store_commands.h"

namespace store_commands {

std::span<const StoreCommand> bookmarks_commands();
std::span<const StoreCommand> downloads_commands();
std::span<const StoreCommand> history_commands();
std::span<const StoreCommand> keys_commands();
std::span<const StoreCommand> page_text_commands();
std::span<const StoreCommand> reading_commands();
std::span<const StoreCommand> research_commands();
std::span<const StoreCommand> sessions_commands();
std::span<const StoreCommand> settings_commands();

}  // namespace store_commands
