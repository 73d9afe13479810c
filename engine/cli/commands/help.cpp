/*
 * Prints the registered commands sorted by name, one line each with usage and summary. It sorts
 * its own copy of the command table, so the order of the shared table stays as it was.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "command.h"

namespace cli {
// Declared here by hand, so it must be kept in step with the definition.
std::vector<Command>& command_table();
}

namespace {

int run_help(cli::Args args) {
  std::vector<cli::Command> commands = cli::command_table();
  std::sort(commands.begin(), commands.end(),
            [](const cli::Command& a, const cli::Command& b) { return std::string_view(a.name) < b.name; });
  std::printf("usage: ombrix-cli COMMAND [ARGS]\n\ncommands:\n");
  // The usage is padded to 44 columns; a longer one is not cut but pushes its summary to the
  // right.
  for (const cli::Command& c : commands) std::printf("  %-44s %s\n", c.usage, c.summary);
  std::printf("\nFILE may be omitted or \"-\" to read standard input.\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("help", "help", "list the commands", run_help);
