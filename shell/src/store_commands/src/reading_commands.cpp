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

// The `weights` record: all four numbers required, each held as a 32-bit real.
base::Result<std::optional<memory_search::Weights>> decode_weights(const shell::CommandArgs& args) {
  static constexpr std::string_view kFields[] = {"relevance", "recency", "engagement", "affinity"};
  auto values = args.optional_record("weights", kFields, true);
  if (!values) return std::unexpected(values.error());
  if (values->empty()) return std::optional<memory_search::Weights>{};
  memory_search::Weights w;
  float* slots[] = {&w.relevance, &w.recency, &w.engagement, &w.affinity};
  for (size_t i = 0; i < 4; ++i) {
    const base::JsonValue& v = *(*values)[i];
    if (v.kind != base::JsonValue::Kind::Number) return args.refuse("weights", shell::kind_mismatch("f32", v));
    *slots[i] = static_cast<float>(v.number);
  }
  return std::optional<memory_search::Weights>(w);
}

// The `filters` record: every field optional (null sets no condition), an
// absent `highlightedOnly` false.
base::Result<memory_search::Filters> decode_filters(const shell::CommandArgs& args) {
  static constexpr std::string_view kFields[] = {"since", "until", "host", "highlightedOnly"};
  auto values = args.optional_record("filters", kFields, false);
  if (!values) return std::unexpected(values.error());
  memory_search::Filters f;
  if (values->empty()) return f;
  auto given = [&](size_t i) {
    const base::JsonValue* v = (*values)[i];
    return v && !v->is_null() ? v : nullptr;
  };
  std::optional<int64_t>* times[] = {&f.since, &f.until};
  for (size_t i = 0; i < 2; ++i) {
    if (const base::JsonValue* v = given(i)) {
      *times[i] = shell::json_i64(*v);
      if (!*times[i]) return args.refuse("filters", shell::kind_mismatch("i64", *v));
    }
  }
  if (const base::JsonValue* v = given(2)) {
    if (!v->is_string()) return args.refuse("filters", shell::kind_mismatch("string", *v));
    f.host = v->string;
  }
  if (const base::JsonValue* v = given(3)) {
    if (v->kind != base::JsonValue::Kind::Bool) return args.refuse("filters", shell::kind_mismatch("boolean", *v));
    f.highlighted_only = v->boolean;
  }
  return f;
}

base::Result<std::string> run_memory_search(storage::Storage& db, const shell::CommandArgs& args) {
  auto query = args.string("query");
  if (!query) return std::unexpected(query.error());
  auto limit = args.i64("limit");
  if (!limit) return std::unexpected(limit.error());
  auto weights = decode_weights(args);
  if (!weights) return std::unexpected(weights.error());
  auto filters = decode_filters(args);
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
