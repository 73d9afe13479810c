#pragma once
// The table of the chrome's commands: each name, whether it answers before
// the dispatcher returns (synchronous) or from a task of the command run time
// (asynchronous), and the group of routes that runs it.
#include <span>
#include <string_view>

namespace app {

enum class CommandKind : unsigned char { Sync, Async };

enum class CommandGroup : unsigned char {
  Store,    // the local store's commands, on the open store
  Surface,  // the shields, resolver and key-file commands, without state
  Engine,   // the engine bridge's commands
  Service,  // network and process services, on the blocking pool
  Capsule,  // capsule capture, replay and save, on the blocking pool
  TabArgs,  // tab commands with record arguments
  Tab,      // the other tab and window commands
};

struct CommandRow {
  std::string_view name;
  CommandKind kind;
  CommandGroup group;
};

// Names are 8 to 34 bytes of lower-case ASCII letters and underscores.
inline constexpr size_t kShortestCommand = 8;
inline constexpr size_t kLongestCommand = 34;

std::span<const CommandRow> command_table();
// The row of exactly that name (byte for byte, whole name), or null.
const CommandRow* find_command(std::string_view name);

}  // namespace app
