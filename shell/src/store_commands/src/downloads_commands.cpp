// download_started, download_finished, downloads_list, downloads_clear: the download record.
#include "storage/downloads.h"
#include "command_groups.h"

namespace store_commands {

namespace {

// The arguments are checked in order, and the first that fails to decode decides the error text.
base::Result<std::string> run_download_started(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  auto path = args.string("path");
  if (!path) return std::unexpected(path.error());
  if (auto r = storage::download_started(db, *id, *url, *path); !r) return std::unexpected(r.error());
  return std::string("null");
}

// The path may be empty here, unlike in run_download_started, where it is required.
base::Result<std::string> run_download_finished(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto path = args.optional_string("path");
  if (!path) return std::unexpected(path.error());
  auto success = args.boolean("success");
  // This asks whether the flag could be decoded, not whether it is true. A failed download, with
  // success false, passes this check and is recorded through *success below.
  if (!success) return std::unexpected(success.error());
  if (auto r = storage::download_finished(db, *id, *path, *success); !r) return std::unexpected(r.error());
  return std::string("null");
}

// The limit goes to the store as given, with no range check at this level.
base::Result<std::string> run_downloads_list(storage::Storage& db, const shell::CommandArgs& args) {
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto list = storage::downloads_list(db, *limit);
  if (!list) return std::unexpected(list.error());
  return storage::to_json(*list);
}

// Takes no arguments, so whatever the caller sends along is ignored.
base::Result<std::string> run_downloads_clear(storage::Storage& db, const shell::CommandArgs&) {
  if (auto r = storage::downloads_clear(db); !r) return std::unexpected(r.error());
  return std::string("null");
}

// A handler can be reached by name only if it is listed here.
constexpr StoreCommand kCommands[] = {
    {"download_started", run_download_started},
    {"download_finished", run_download_finished},
    {"downloads_list", run_downloads_list},
    {"downloads_clear", run_downloads_clear},
};

}  // namespace

// Each group's table has the same name but sits in an unnamed namespace, so the tables don't
// clash; this function is the way to reach it.
std::span<const StoreCommand> downloads_commands() { return kCommands; }

}  // namespace store_commands
