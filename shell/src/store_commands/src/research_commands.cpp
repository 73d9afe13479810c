// research_create_project, research_rename_project, research_delete_project,
// research_list_projects, research_capture, research_bump_dwell,
// research_delete_page, research_add_clipping, research_delete_clipping,
// research_project_data, research_export_markdown: research projects.
#include "base/json.h"
#include "research/research.h"
#include "command_groups.h"

namespace store_commands {

namespace {

// The named string arguments, in order, or the first decoding error.
base::Result<std::vector<std::string>> research_strings(const shell::CommandArgs& args,
                                                        std::initializer_list<const char*> keys) {
  std::vector<std::string> out;
  for (const char* key : keys) {
    auto v = args.string(key);
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  return out;
}

base::Result<std::string> research_done(base::Result<void> r) {
  if (!r) return std::unexpected(r.error());
  return std::string("null");
}

base::Result<std::string> run_research_create_project(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"id", "name", "color"});
  if (!a) return std::unexpected(a.error());
  return research_done(research::research_create_project(db, (*a)[0], (*a)[1], (*a)[2]));
}

base::Result<std::string> run_research_rename_project(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"id", "name", "description"});
  if (!a) return std::unexpected(a.error());
  return research_done(research::research_rename_project(db, (*a)[0], (*a)[1], (*a)[2]));
}

base::Result<std::string> run_research_delete_project(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"id"});
  if (!a) return std::unexpected(a.error());
  return research_done(research::research_delete_project(db, (*a)[0]));
}

base::Result<std::string> run_research_list_projects(storage::Storage& db, const shell::CommandArgs&) {
  auto list = research::research_list_projects(db);
  if (!list) return std::unexpected(list.error());
  return research::to_json(*list);
}

base::Result<std::string> run_research_capture(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"projectId", "url", "title", "domain"});
  if (!a) return std::unexpected(a.error());
  auto favicon = args.optional_string("favicon");
  if (!favicon) return std::unexpected(favicon.error());
  return research_done(research::research_capture(db, (*a)[0], (*a)[1], (*a)[2], (*a)[3], *favicon));
}

base::Result<std::string> run_research_bump_dwell(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"projectId", "url"});
  if (!a) return std::unexpected(a.error());
  auto dwell = args.i64("dwellMs");
  if (!dwell) return std::unexpected(dwell.error());
  return research_done(research::research_bump_dwell(db, (*a)[0], (*a)[1], *dwell));
}

base::Result<std::string> run_research_delete_page(storage::Storage& db, const shell::CommandArgs& args) {
  auto id = args.i64("id");
  if (!id) return std::unexpected(id.error());
  return research_done(research::research_delete_page(db, *id));
}

base::Result<std::string> run_research_add_clipping(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"id", "projectId", "pageUrl", "pageTitle", "text", "note"});
  if (!a) return std::unexpected(a.error());
  return research_done(research::research_add_clipping(db, (*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4], (*a)[5]));
}

base::Result<std::string> run_research_delete_clipping(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"id"});
  if (!a) return std::unexpected(a.error());
  return research_done(research::research_delete_clipping(db, (*a)[0]));
}

base::Result<std::string> run_research_project_data(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"projectId"});
  if (!a) return std::unexpected(a.error());
  auto query = args.optional_string("query");
  if (!query) return std::unexpected(query.error());
  auto data = research::research_project_data(db, (*a)[0], *query);
  if (!data) return std::unexpected(data.error());
  return data->to_json();
}

base::Result<std::string> run_research_export_markdown(storage::Storage& db, const shell::CommandArgs& args) {
  auto a = research_strings(args, {"projectId"});
  if (!a) return std::unexpected(a.error());
  auto doc = research::research_export_markdown(db, (*a)[0]);
  if (!doc) return std::unexpected(doc.error());
  return base::json_string(*doc);
}

constexpr StoreCommand kCommands[] = {
    {"research_create_project", run_research_create_project},
    {"research_rename_project", run_research_rename_project},
    {"research_delete_project", run_research_delete_project},
    {"research_list_projects", run_research_list_projects},
    {"research_capture", run_research_capture},
    {"research_bump_dwell", run_research_bump_dwell},
    {"research_delete_page", run_research_delete_page},
    {"research_add_clipping", run_research_add_clipping},
    {"research_delete_clipping", run_research_delete_clipping},
    {"research_project_data", run_research_project_data},
    {"research_export_markdown", run_research_export_markdown},
};

}  // namespace

std::span<const StoreCommand> research_commands() { return kCommands; }

}  // namespace store_commands
