// bookmark_put, bookmarks_all, bookmark_delete: the bookmark tree.
#include "storage/bookmarks.h"
#include "command_groups.h"

namespace store_commands {

namespace {

// All arguments are decoded before the store is called, so a bad one returns its error with
// nothing written. For the optional ones the check is about decoding only; the value inside may
// still be empty and is passed on that way.
base::Result<std::string> run_bookmark_put(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  auto parent_id = args.optional_string("parentId");
  if (!parent_id) return std::unexpected(parent_id.error());
  auto idx = args.i64("idx");
  if (!idx) return std::unexpected(idx.error());
  auto url = args.optional_string("url");
  if (!url) return std::unexpected(url.error());
  auto title = args.string("title");
  if (!title) return std::unexpected(title.error());
  auto favicon = args.optional_string("favicon");
  if (!favicon) return std::unexpected(favicon.error());
  if (auto r = storage::bookmark_put(db, *id, *parent_id, *idx, *url, *title, *favicon); !r)
    return std::unexpected(r.error());
  // The JSON text null, since callers expect JSON even when there is no data to return.
  return std::string("null");
}

base::Result<std::string> run_bookmarks_all(storage::Storage& db, const shell::CommandArgs&) {
  auto all = storage::bookmarks_all(db);
  if (!all) return std::unexpected(all.error());
  return storage::to_json(*all);
}

base::Result<std::string> run_bookmark_delete(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  if (auto r = storage::bookmark_delete(db, *id); !r) return std::unexpected(r.error());
  return std::string("null");
}

// Lookup is by exact name, so changing a name here breaks the callers that use it.
constexpr StoreCommand kCommands[] = {
    {"bookmark_put", run_bookmark_put},
    {"bookmarks_all", run_bookmarks_all},
    {"bookmark_delete", run_bookmark_delete},
};

}  // namespace

// The span points into a static table and stays valid for the whole run.
std::span<const StoreCommand> bookmarks_commands() { return kCommands; }

}  // namespace store_commands
