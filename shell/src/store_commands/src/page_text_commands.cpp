// index_page_text: stores a visited page's text and answers with its change
// report, or null.
#include "storage/page_text.h"
#include "command_groups.h"

namespace store_commands {

namespace {

base::Result<std::string> run_index_page_text(storage::Storage& db, const shell::CommandArgs& args) {
  auto url = args.string("url");
  if (!url) return std::unexpected(url.error());
  auto title = args.string("title");
  if (!title) return std::unexpected(title.error());
  auto body = args.string("body");
  if (!body) return std::unexpected(body.error());
  const std::optional<storage::PageChange> change = storage::index_page_text(db, *url, *title, *body);
  return change ? change->serialize() : std::string("null");
}

constexpr StoreCommand kCommands[] = {
    {"index_page_text", run_index_page_text},
};

}  // namespace

std::span<const StoreCommand> page_text_commands() { return kCommands; }

}  // namespace store_commands
