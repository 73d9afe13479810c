// rewind_search, rewind_delete, highlight_list, highlight_save,
// highlight_delete: searching what the user read and saving passages of it.
#include "storage/highlights.h"
#include "storage/rewind.h"
#include "store_command.h"

namespace store_cli {

namespace {

// Arguments are checked one by one and the first bad one returns its error before the store is
// touched. The other handlers here follow the same pattern.
base::Result<std::string> run_rewind_search(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.string("query");
  if (!query) return std::unexpected(query.error());
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto hits = storage::rewind_search(db, *query, *limit);
  if (!hits) return std::unexpected(hits.error());
  return storage::to_json(*hits);
}

base::Result<std::string> run_rewind_delete(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  storage::rewind_delete(db, *url);
  // A command's result is JSON text, so having nothing to report is spelled out as null, not as an
  // empty string.
  return std::string("null");
}

base::Result<std::string> run_highlight_list(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.optional_string("query");
  // This tests for a failed read, not for a missing query: an absent query is a success holding an
  // empty optional, which is passed on to highlight_list as it is.
  if (!query) return std::unexpected(query.error());
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto list = storage::highlight_list(db, *query, *limit);
  if (!list) return std::unexpected(list.error());
  return storage::to_json(*list);
}

base::Result<std::string> run_highlight_save(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  auto title = args.string("title");
  if (!title) return std::unexpected(title.error());
  auto text = args.string("text");
  if (!text) return std::unexpected(text.error());
  auto context = args.string("context");
  if (!context) return std::unexpected(context.error());
  auto favicon = args.optional_string("favicon");
  if (!favicon) return std::unexpected(favicon.error());
  // All five arguments have been read by this point, so a bad favicon, the last of them, still
  // means that nothing is saved.
  auto id = storage::highlight_save(db, *url, *title, *text, *context, *favicon);
  if (!id) return std::unexpected(id.error());
  // The error case is gone, but the id itself may be absent; that prints as null instead of a
  // quoted string.
  return json_string_or_null(*id);
}

base::Result<std::string> run_highlight_delete(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  storage::highlight_delete(db, *id);
  return std::string("null");
}

// The handlers are local to this file, so they are reached through these registrations, under the
// quoted name.
OMBRIX_STORE_COMMAND("rewind_search", run_rewind_search);
OMBRIX_STORE_COMMAND("rewind_delete", run_rewind_delete);
OMBRIX_STORE_COMMAND("highlight_list", run_highlight_list);
OMBRIX_STORE_COMMAND("highlight_save", run_highlight_save);
OMBRIX_STORE_COMMAND("highlight_delete", run_highlight_delete);

}  // namespace

}  // namespace store_cli
