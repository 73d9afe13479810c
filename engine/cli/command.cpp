/*
 * Holds the one command table of the process and the helpers that commands share for input,
 * errors, output and options. Registrars add their commands through register_command while static
 * objects are being built. A running command usually passes its arguments to parse_args and then
 * queries the ParsedArgs, which keeps options in the order given.
 */
#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/file.h"

namespace cli {

// A function-local static is built on first use, so a registrar in another translation unit can
// run before this unit's own statics.
std::vector<Command>& command_table() {
  static std::vector<Command> table;
  return table;
}

void register_command(const Command& command) { command_table().push_back(command); }

base::Result<std::string> read_input(const std::string* path) {
  return base::read_file(path == nullptr ? std::string("-") : *path);
}

int fail(std::string_view text) {
  // The precision bounds the print, since a string_view need not end in a null.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return 1;
}

void write_stdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

#if defined(__SANITIZE_ADDRESS__)
#define OMBRIX_CLI_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRIX_CLI_SANITIZED 1
#endif
#endif

int end_process(int status) {
#if defined(OMBRIX_CLI_SANITIZED)
  return status;
#else
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers and need not flush stdio, hence the two flushes
  // first.
  std::_Exit(status);
#endif
}

const std::string* ParsedArgs::option(std::string_view name) const {
  // Searching backwards lets the last repeat win: `--limit 1 --limit 2` gives "2".
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

bool ParsedArgs::has_flag(std::string_view name) const {
  return std::any_of(options.begin(), options.end(), [&](auto& o) { return o.first == name; });
}

base::Result<ParsedArgs> parse_args(Args args, std::initializer_list<std::string_view> value_options,
                                    std::initializer_list<std::string_view> flags) {
  ParsedArgs out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-", "--" and single-dash words such as "-o" fall through to the positional arguments.
    if (a.size() > 2 && a.starts_with("--")) {
      std::string name = a.substr(2);
      if (std::find(value_options.begin(), value_options.end(), name) != value_options.end()) {
        if (i + 1 >= args.size()) return base::fail("missing value for " + a);
        // The next argument is taken as the value even when it starts with "--".
        out.options.emplace_back(name, args[++i]);
      } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
        out.options.emplace_back(name, "");
      } else {
        return base::fail("unknown option " + a);
      }
    } else {
      out.positional.push_back(a);
    }
  }
  return out;
}

}  // namespace cli
