#pragma once
// The command table of ombrix-cli. Each subcommand reads a file argument or
// standard input, writes text to standard output, and on bad input prints the
// error text on standard error and returns 1.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace cli {

using Args = std::span<const std::string>;
using CommandFn = int (*)(Args args);

struct Command {
  const char* name;
  const char* usage;    // e.g. "html-tokens [--state STATE] [FILE]"
  const char* summary;  // one line
  CommandFn run;
};

// Adds a command to the table; used through the registrar below.
void register_command(const Command& command);

struct Registrar {
  explicit Registrar(const Command& command) { register_command(command); }
};

// Shared helpers for commands.
// Reads FILE, or standard input when the argument is absent or "-".
base::Result<std::string> read_input(const std::string* path);
// Prints the error text on standard error and returns 1.
int fail(std::string_view text);
// Writes bytes to standard output unchanged.
void write_stdout(std::string_view bytes);
// For a command whose work is done and written: flushes standard output and
// error and ends the process with `status`, leaving the page's tree, its
// styles and the per-thread caches to go with the process instead of being
// released one allocation at a time. Sanitizer builds return `status`, so
// their leak checks still see every release.
int end_process(int status);

// Small option parser: `--name VALUE` pairs and positional arguments.
struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> positional;
  const std::string* option(std::string_view name) const;
  bool has_flag(std::string_view name) const;
};
// `value_options` names the options that take a value; `flags` those that do not.
base::Result<ParsedArgs> parse_args(Args args, std::initializer_list<std::string_view> value_options,
                                    std::initializer_list<std::string_view> flags = {});

}  // namespace cli

#define OMBRIX_CLI_CONCAT_(a, b) a##b
#define OMBRIX_CLI_CONCAT(a, b) OMBRIX_CLI_CONCAT_(a, b)
// OMBRIX_CLI_COMMAND("name", "usage", "summary", function)
#define OMBRIX_CLI_COMMAND(name, usage, summary, fn)                      \
  static const ::cli::Registrar OMBRIX_CLI_CONCAT(cli_registrar_, __COUNTER__)( \
      ::cli::Command{name, usage, summary, fn})
