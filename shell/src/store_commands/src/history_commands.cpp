// history_add, history_mark_typed, history_update_meta, history_top,
// history_search, history_recent, history_delete_visit, history_delete_url,
// history_clear, history_stats: visit history and its statistics.
#include "storage/history.h"
#include "storage/history_stats.h"
#include "command_groups.h"

namespace store_commands {

namespace {

// The shared answer of the commands that only write. Each return copies it, so the caller owns its
// text.
const std::string kNoResult = "null";

// The title must be given, while the favicon may be left empty. An empty url string passes the
// check, which looks only at whether decoding worked.
base::Result<std::string> run_history_add(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  auto title = args.string("title");
  if (!title) return std::unexpected(title.error());
  auto favicon = args.optional_string("favicon");
  if (!favicon) return std::unexpected(favicon.error());
  if (auto r = storage::history_add(db, *url, *title, *favicon); !r) return std::unexpected(r.error());
  return kNoResult;
}

base::Result<std::string> run_history_mark_typed(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  if (auto r = storage::history_mark_typed(db, *url); !r) return std::unexpected(r.error());
  return kNoResult;
}

// Unlike in run_history_add, the title is optional here as well, so a caller can send a favicon
// without a title or the other way round. Empty values are handed to the store as empty, not
// turned into empty strings.
base::Result<std::string> run_history_update_meta(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  auto title = args.optional_string("title");
  if (!title) return std::unexpected(title.error());
  auto favicon = args.optional_string("favicon");
  if (!favicon) return std::unexpected(favicon.error());
  if (auto r = storage::history_update_meta(db, *url, *title, *favicon); !r) return std::unexpected(r.error());
  return kNoResult;
}

// A limit of the wrong type stops here; its range is left to the store.
base::Result<std::string> run_history_top(storage::Storage& db, const shell::CommandArgs& args) {
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto sites = storage::history_top(db, *limit);
  if (!sites) return std::unexpected(sites.error());
  return storage::to_json(*sites);
}

// The query is required here, whereas run_history_recent accepts a call without one. Both decoding
// errors are returned before the search starts.
base::Result<std::string> run_history_search(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.string("query");
  if (!query) return std::unexpected(query.error());
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto sites = storage::history_search(db, *query, *limit);
  if (!sites) return std::unexpected(sites.error());
  return storage::to_json(*sites);
}

// Limit and offset are both required, so a caller asking for the first page has to send an offset
// of 0. The query is an optional filter and reaches the store as an empty optional when there is
// none.
base::Result<std::string> run_history_recent(storage::Storage& db, const shell::CommandArgs& args) {
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto offset = args.i64("offset");
  if (!offset) return std::unexpected(offset.error());
  auto query = args.optional_string("query");
  if (!query) return std::unexpected(query.error());
  auto visits = storage::history_recent(db, *limit, *offset, *query);
  if (!visits) return std::unexpected(visits.error());
  return storage::to_json(*visits);
}

// Works on one visit by its integer id; run_history_delete_url goes by address instead.
base::Result<std::string> run_history_delete_visit(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.i64("id");
  if (!id) return std::unexpected(id.error());
  if (auto r = storage::history_delete_visit(db, *id); !r) return std::unexpected(r.error());
  return kNoResult;
}

base::Result<std::string> run_history_delete_url(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  if (auto r = storage::history_delete_url(db, *url); !r) return std::unexpected(r.error());
  return kNoResult;
}

// A sinceMs that can't be decoded ends the command here. Treating it as absent would hand the
// store an empty bound, and with it a different request from the one the caller made.
base::Result<std::string> run_history_clear(storage::Storage& db, const shell::CommandArgs& args) {
  auto since = args.optional_i64("sinceMs");
  if (!since) return std::unexpected(since.error());
  if (auto r = storage::history_clear(db, *since); !r) return std::unexpected(r.error());
  return kNoResult;
}

// The statistics are one object that writes itself as JSON, unlike the lists above, which go
// through storage::to_json.
base::Result<std::string> run_history_stats(storage::Storage& db, const shell::CommandArgs&) {
  auto stats = storage::history_stats(db);
  if (!stats) return std::unexpected(stats.error());
  return stats->to_json();
}

// Each name is paired with its handler by hand, and the compiler can't notice a swapped pair,
// because all handlers have the same type.
constexpr StoreCommand kCommands[] = {
    {"history_add", run_history_add},
    {"history_mark_typed", run_history_mark_typed},
    {"history_update_meta", run_history_update_meta},
    {"history_top", run_history_top},
    {"history_search", run_history_search},
    {"history_recent", run_history_recent},
    {"history_delete_visit", run_history_delete_visit},
    {"history_delete_url", run_history_delete_url},
    {"history_clear", run_history_clear},
    {"history_stats", run_history_stats},
};

}  // namespace

// Hands out a view of the static table; nothing is copied and the caller has nothing to free.
std::span<const StoreCommand> history_commands() { return kCommands; }

}  // namespace store_commands
