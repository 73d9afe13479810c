#pragma once
// ombrix-store's own subcommands beside the store's command table.
#include <string>
#include <vector>

namespace store_cli {

// ombrix-store capsule-reply capture|replay [FILE|-]; `rest` starts with the subcommand.
int run_capsule_reply(const std::vector<std::string>& rest);

}  // namespace store_cli
