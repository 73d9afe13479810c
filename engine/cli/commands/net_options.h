#pragma once
// The options every network subcommand takes, each setting one of the network
// stack's test settings before its first use: --ca FILE (an extra PEM trust
// root), --resolve HOST=ADDR (repeatable) and --timeout SECONDS (every time-out).
#include "command.h"

namespace cli {

// The option names, for parse_args' value options.
inline constexpr std::string_view kNetOptionCa = "ca";
inline constexpr std::string_view kNetOptionResolve = "resolve";
inline constexpr std::string_view kNetOptionTimeout = "timeout";

// Applies the options found in `parsed`; an error names the bad option.
base::Result<void> apply_net_options(const ParsedArgs& parsed);

}  // namespace cli
