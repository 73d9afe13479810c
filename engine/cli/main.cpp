// ombrix-cli: the engine's command-line tool.
#include <cstdio>
#include <string>
#include <vector>

#include "base/thread.h"
#include "command.h"

namespace cli {
std::vector<Command>& command_table();
}

namespace {

const cli::Command* find_command(std::string_view name) {
  for (const cli::Command& c : cli::command_table())
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    const cli::Command* help = find_command("help");
    return help->run({});
  }
  const cli::Command* command = find_command(args[0]);
  if (command == nullptr) return cli::fail("unknown command: " + args[0] + " (try: ombrix-cli help)");
  int status = 0;
  // Engine work runs with a large stack; nothing recursive trusts page input
  // for its depth, but the margin keeps deep yet bounded walks safe. The
  // command runs on this thread: a thread of its own cost every command its
  // start and two hand-overs between processors.
  base::run_on_own_stack(base::kEngineThreadStack, [&] {
    status = command->run(cli::Args(args).subspan(1));
  });
  std::fflush(stdout);
  return status;
}
