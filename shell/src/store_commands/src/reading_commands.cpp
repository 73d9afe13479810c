// rewind_search, rewind_delete, highlight_list, highlight_save,
// highlight_delete, memory_search, ask_reading: searching what the user read,
// saving passages of it and answering questions from it.
#include "memory_search/memory_search.h"
#include "storage/highlights.h"
#include "storage/reading.h"
#include "storage/rewind.h"
#include "command_groups.h"

namespace store_commands {

namespace {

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
  return std::string("null");
}

base::Result<std::string> run_highlight_list(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.optional_string("query");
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
  auto id = storage::highlight_save(db, *url, *title, *text, *context, *favicon);
  if (!id) return std::unexpected(id.error());
  return json_string_or_null(*id);
}

base::Result<std::string> run_highlight_delete(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.string("id");
  if (!id) return std::unexpected(id.error());
  storage::highlight_delete(db, *id);
  return std::string("null");
}

// The `weights` object: all four numbers required, each held as a 32-bit real.
base::Result<std::optional<memory_search::Weights>> decode_weights(const base::JsonValue* value) {
  if (!value || value->kind == base::JsonValue::Kind::Null) return std::optional<memory_search::Weights>{};
  if (!value->is_object()) return base::fail("invalid argument weights: expected an object");
  const shell::CommandArgs fields(value);
  memory_search::Weights w;
  for (auto [key, slot] : {std::pair{"relevance", &w.relevance}, std::pair{"recency", &w.recency},
                           std::pair{"engagement", &w.engagement}, std::pair{"affinity", &w.affinity}}) {
    auto number = fields.real(key);
    if (!number) return std::unexpected(number.error());
    *slot = static_cast<float>(*number);
  }
  return std::optional<memory_search::Weights>(w);
}

// The `filters` object: every key optional, an absent `highlightedOnly` false.
base::Result<memory_search::Filters> decode_filters(const base::JsonValue* value) {
  memory_search::Filters f;
  if (!value || value->kind == base::JsonValue::Kind::Null) return f;
  if (!value->is_object()) return base::fail("invalid argument filters: expected an object");
  const shell::CommandArgs fields(value);
  auto since = fields.optional_i64("since");
  if (!since) return std::unexpected(since.error());
  auto until = fields.optional_i64("until");
  if (!until) return std::unexpected(until.error());
  auto host = fields.optional_string("host");
  if (!host) return std::unexpected(host.error());
  auto highlighted = fields.optional_boolean("highlightedOnly");
  if (!highlighted) return std::unexpected(highlighted.error());
  return memory_search::Filters{*since, *until, std::move(*host), highlighted->value_or(false)};
}

base::Result<std::string> run_memory_search(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.string("query");
  if (!query) return std::unexpected(query.error());
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto weights = decode_weights(args.value("weights"));
  if (!weights) return std::unexpected(weights.error());
  auto filters = decode_filters(args.value("filters"));
  if (!filters) return std::unexpected(filters.error());
  auto hits = memory_search::memory_search(db, *query, *limit, *weights, *filters);
  if (!hits) return std::unexpected(hits.error());
  return memory_search::serialize(*hits);
}

base::Result<std::string> run_ask_reading(storage::Storage& db, const shell::CommandArgs& args) {
  auto question = args.string("question");
  if (!question) return std::unexpected(question.error());
  return storage::ask_reading(db, *question).serialize();
}

constexpr StoreCommand kCommands[] = {
    {"rewind_search", run_rewind_search},
    {"rewind_delete", run_rewind_delete},
    {"highlight_list", run_highlight_list},
    {"highlight_save", run_highlight_save},
    {"highlight_delete", run_highlight_delete},
    {"memory_search", run_memory_search},
    {"ask_reading", run_ask_reading},
};

}  // namespace

std::span<const StoreCommand> reading_commands() { return kCommands; }

}  // namespace store_commands
