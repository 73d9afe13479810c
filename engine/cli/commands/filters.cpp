// filters refresh [--dir D]: downloads the subscribed filter lists into the
//   cache directory (D, else OMBRIX_FILTERS or $XDG_DATA_HOME/ombrix/filters),
//   one line per list, then builds from the cache and prints the counts.
// filters build [--dir D]: builds the content blocker from the built-in
//   lists and the cached ones and prints the counts.
// Result lines: "NAME: N bytes" or "NAME: failed: ERROR"; the counts line:
// "[shields] R network rules (S skipped), H hiding rules, L lists".
#include <filesystem>

#include "command.h"
#include "shot/filter_lists.h"

namespace {

constexpr const char* kFiltersUsage = "filters refresh|build [--dir D]";

std::string counts_line(const shot::FilterRuleCounts& c) {
  return "[shields] " + std::to_string(c.network_rules) + " network rules (" + std::to_string(c.skipped_lines) +
         " skipped), " + std::to_string(c.hiding_rules) + " hiding rules, " + std::to_string(c.lists) + " lists\n";
}

int run_filters(cli::Args args) {
  auto parsed = cli::parse_args(args, {"dir"});
  if (!parsed || parsed->positional.size() != 1) return cli::fail(std::string("usage: ") + kFiltersUsage);
  const std::string& action = parsed->positional[0];
  std::optional<std::filesystem::path> dir;
  if (const std::string* d = parsed->option("dir")) dir = *d;
  else dir = shot::filter_cache_dir();
  std::string out;
  int status = 0;
  if (action == "refresh") {
    if (!dir) return cli::fail("filters: no cache directory (set OMBRIX_FILTERS or HOME)");
    for (const shot::FilterListRefresh& r : shot::refresh_filter_lists(dir)) {
      if (r.error) {
        out += r.name + ": failed: " + *r.error + "\n";
        status = 1;
      } else {
        out += r.name + ": " + std::to_string(r.bytes) + " bytes\n";
      }
    }
  } else if (action != "build") {
    return cli::fail(std::string("usage: ") + kFiltersUsage);
  }
  out += counts_line(shot::build_filter_lists(dir));
  cli::write_stdout(out);
  return status;
}

}  // namespace

OMBRIX_CLI_COMMAND("filters", kFiltersUsage,
                   "refresh the subscribed filter lists into the cache, or build the content blocker from it",
                   run_filters);
