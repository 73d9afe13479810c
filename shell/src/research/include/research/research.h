#pragma once
// Research projects: named, coloured collections of the pages read while
// researching (with visit counts and reading time) and of clippings taken from
// them, listed with a text filter and exported as a Markdown document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "storage/storage.h"

namespace research {

struct ResearchProject {
  std::string id;
  std::string name;
  std::string color;
  std::string description;
  int64_t created_at = 0;
  int64_t page_count = 0;
  int64_t clip_count = 0;
  bool operator==(const ResearchProject&) const = default;
  std::string to_json() const;
};

struct ResearchPage {
  int64_t id = 0;
  std::string url;
  std::string title;
  std::string domain;
  std::optional<std::string> favicon;
  int64_t first_visited = 0;
  int64_t last_visited = 0;
  int64_t visit_count = 0;
  int64_t dwell_ms = 0;
  bool operator==(const ResearchPage&) const = default;
  std::string to_json() const;
};

struct ResearchClipping {
  std::string id;
  std::string page_url;
  std::string page_title;
  std::string text;
  std::string note;
  int64_t created_at = 0;
  bool operator==(const ResearchClipping&) const = default;
  std::string to_json() const;
};

struct ResearchProjectData {
  std::vector<ResearchPage> pages;
  std::vector<ResearchClipping> clippings;
  // {"pages":[…],"clippings":[…]}
  std::string to_json() const;
};

std::string to_json(const std::vector<ResearchProject>& projects);

using storage::Storage;

base::Result<void> research_create_project(const Storage& db, std::string_view id, std::string_view name,
                                           std::string_view color);
// Writes both the name and the description; colour and creation time stay.
base::Result<void> research_rename_project(const Storage& db, std::string_view id, std::string_view name,
                                           std::string_view description);
// Removes the project's pages, then its clippings, then the project.
base::Result<void> research_delete_project(const Storage& db, std::string_view id);
// Newest project first, with its page and clipping counts.
base::Result<std::vector<ResearchProject>> research_list_projects(const Storage& db);
// Records one visit of the page within the project: an empty title keeps the
// stored one, a null favicon keeps the stored one, the domain of the first
// capture stays.
base::Result<void> research_capture(const Storage& db, std::string_view project_id, std::string_view url,
                                    std::string_view title, std::string_view domain,
                                    const std::optional<std::string>& favicon);
// Adds reading time to a captured page; a non-positive amount does nothing.
base::Result<void> research_bump_dwell(const Storage& db, std::string_view project_id, std::string_view url,
                                       int64_t dwell_ms);
// Removes one page; the clippings taken from it stay.
base::Result<void> research_delete_page(const Storage& db, int64_t id);
base::Result<void> research_add_clipping(const Storage& db, std::string_view id, std::string_view project_id,
                                         std::string_view page_url, std::string_view page_title,
                                         std::string_view text, std::string_view note);
base::Result<void> research_delete_clipping(const Storage& db, std::string_view id);
// The project's pages and clippings whose text contains the filter (all when
// it is null or empty), under one hold of the lock.
base::Result<ResearchProjectData> research_project_data(const Storage& db, std::string_view project_id,
                                                        const std::optional<std::string>& query);
// The project as a Markdown document; an unknown id fails with "Query returned no rows".
base::Result<std::string> research_export_markdown(const Storage& db, std::string_view project_id);

// The inner queries, on a connection whose lock the caller holds. Pages match
// the filter in URL or title, most recently captured first; clippings in text,
// note or page title (never page URL), newest first.
base::Result<std::vector<ResearchPage>> query_pages(storage::Db& db, std::string_view project_id,
                                                    std::string_view filter);
base::Result<std::vector<ResearchClipping>> query_clippings(storage::Db& db, std::string_view project_id,
                                                            std::string_view filter);

// The Markdown document of a project from its name and its full listings.
std::string format_research_markdown(std::string_view name, const std::vector<ResearchPage>& pages,
                                     const std::vector<ResearchClipping>& clippings);

}  // namespace research
