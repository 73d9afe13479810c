#pragma once
// The receipt chain file: where it lives, and the one way to add to it. A
// capture reads the last row, seals and appends while holding a process
// mutex and an exclusive flock(2) on the file, so two captures, in this
// process or another, never take the same seq.
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "capsule_cmds/chain_row.h"

namespace capsule_cmds {

inline constexpr std::string_view kSealChainFile = "seal-chain.jsonl";

// "seal-chain.jsonl" in `data_dir` when given, else in the application data
// directory; none when that cannot be resolved.
std::optional<std::string> seal_chain_path(const std::optional<std::string>& data_dir = std::nullopt);

// What a seal gives back to be chained: the row to append, or an error that
// leaves the file unchanged.
using ChainSealer = std::function<base::Result<ChainRow>(const shot::ChainLink& link)>;

// Without a path: `seal` with the start values, nothing written. With one:
// under the lock, the link from the file's current text (start values when it
// cannot be read), then `seal`, then its row appended with one line feed.
// Errors: the sealer's; "seal chain: " and the system's text when the file
// cannot be opened, locked or written.
base::Result<ChainRow> seal_into_chain(const std::optional<std::string>& path, const ChainSealer& seal);

}  // namespace capsule_cmds
