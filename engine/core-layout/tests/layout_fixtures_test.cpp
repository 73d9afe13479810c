// The browser-measured layout fixtures of the shared test data: each page is
// laid out with the Ahem measure at 800 px and every expected element's border
// box is compared. Most fixtures still need formatting this engine lacks, so
// the test reports how many match instead of requiring all of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/env.h"
#include "base/file.h"
#include "base/json.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

namespace {

namespace fs = std::filesystem;
using layout::LayoutBox;

// The page with its base sheet inlined and its helper script dropped.
std::string wrapped_page(std::string page, const std::string& base_sheet) {
  const std::string link_mark = "test_base_style.css";
  if (auto at = page.find(link_mark); at != std::string::npos) {
    const auto open = page.rfind('<', at);
    const auto close = page.find('>', at);
    if (open != std::string::npos && close != std::string::npos)
      page.replace(open, close + 1 - open, "<style>\n" + base_sheet + "\n</style>");
  }
  const std::string script_mark = "test_helper.js";
  if (auto at = page.find(script_mark); at != std::string::npos) {
    const auto open = page.rfind("<script", at);
    const auto close = page.find("</script>", at);
    if (open != std::string::npos && close != std::string::npos) page.erase(open, close + 9 - open);
  }
  return page;
}

std::optional<dom::NodeId> element_by_id(const dom::Document& doc, std::string_view id) {
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.node(n).is_element() && doc.get_attribute(n, "id") == std::optional<std::string_view>(id)) return n;
    const auto& children = doc.node(n).children;
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return std::nullopt;
}

std::vector<dom::NodeId> child_elements(const dom::Document& doc, dom::NodeId n) {
  std::vector<dom::NodeId> out;
  for (dom::NodeId c : doc.node(n).children)
    if (doc.node(c).is_element()) out.push_back(c);
  return out;
}

// The element a dotted path names below the root ("0" is the root itself).
std::optional<dom::NodeId> element_at_path(const dom::Document& doc, dom::NodeId root, const std::string& path) {
  dom::NodeId at = root;
  std::size_t pos = path.find('.');
  while (pos != std::string::npos) {
    const std::size_t next = path.find('.', pos + 1);
    const std::size_t index = std::stoul(path.substr(pos + 1, next - pos - 1));
    auto kids = child_elements(doc, at);
    if (index >= kids.size()) return std::nullopt;
    at = kids[index];
    pos = next;
  }
  return at;
}

void index_boxes(const LayoutBox& root, std::unordered_map<dom::NodeId, const LayoutBox*>& out) {
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->node && !b->text && b->kind != layout::BoxKind::Anonymous) out.emplace(*b->node, b);
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
}

double round_half_up(double v) { return std::floor(v + 0.5); }

struct FixtureOutcome {
  bool laid_out = false;
  bool matched = false;
};

FixtureOutcome run_fixture(const fs::path& html_path, const std::string& base_sheet) {
  FixtureOutcome outcome;
  auto page = base::read_file(html_path.string());
  fs::path json_path = html_path;
  json_path.replace_extension(".json");
  auto expect_text = base::read_file(json_path.string());
  if (!page || !expect_text) return outcome;
  auto expected = base::parse_json(*expect_text);
  if (!expected || !expected->find("nodes")) return outcome;
  const base::JsonValue* rounding = expected->find("use_rounding");
  const bool rounded = rounding && rounding->boolean;

  layout::run_on_layout_thread([&] {
    dom::Document doc = html::parse_document(wrapped_page(*page, base_sheet));
    std::string sheet;
    css::style_text_under(doc, doc.root(), sheet);
    const layout::AhemTextMeasure ahem;
    auto result = layout::style_and_layout(doc, sheet, 800, ahem);
    if (!result) return;
    outcome.laid_out = true;
    auto root = element_by_id(doc, "test-root");
    if (!root) return;
    std::unordered_map<dom::NodeId, const LayoutBox*> boxes;
    index_boxes(result->root, boxes);
    auto rect_of = [&](dom::NodeId n) -> std::optional<layout::Rect> {
      auto it = boxes.find(n);
      if (it == boxes.end()) return std::nullopt;
      return it->second->border_box();
    };
    for (const base::JsonValue& node : expected->find("nodes")->array) {
      const base::JsonValue* path = node.find("path");
      if (!path) return;
      auto element = element_at_path(doc, *root, path->string);
      if (!element) return;
      auto own = rect_of(*element);
      auto parent_id = doc.node(*element).parent;
      auto parent = parent_id ? rect_of(*parent_id) : std::nullopt;
      if (!own || !parent) return;
      double x = own->x - parent->x;
      double y = own->y - parent->y;
      double w = own->width;
      double h = own->height;
      if (rounded) {
        w = round_half_up(own->x + w) - round_half_up(own->x);
        h = round_half_up(own->y + h) - round_half_up(own->y);
        x = round_half_up(x);
        y = round_half_up(y);
      }
      const double tolerance = rounded ? 0.01 : 0.1;
      const double got[] = {x, y, w, h};
      const char* keys[] = {"x", "y", "width", "height"};
      for (int k = 0; k < 4; ++k) {
        const base::JsonValue* v = node.find(keys[k]);
        if (!v || !(std::fabs(v->number - got[k]) <= tolerance)) return;
      }
    }
    outcome.matched = true;
  });
  return outcome;
}

TEST(LayoutFixtures, BrowserMeasuredPagesLayOutAndReportTheirMatches) {
  const fs::path dir = fs::path(OMBRIX_TESTDATA_DIR) / "layout";
  auto base_sheet = base::read_file((dir / "test_base_style.css").string());
  if (!base_sheet) GTEST_SKIP() << "no layout fixtures at " << dir;
  std::vector<fs::path> pages;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());

  std::map<std::string, std::pair<int, int>> per_folder;  // matched, total
  const bool list_failures = base::env_flag("OMBRIX_LIST_FIXTURE_FAILURES");
  int matched = 0;
  for (const fs::path& page : pages) {
    FixtureOutcome o = run_fixture(page, *base_sheet);
    EXPECT_TRUE(o.laid_out) << page;
    auto& folder = per_folder[page.parent_path().filename().string()];
    ++folder.second;
    if (o.matched) {
      ++matched;
      ++folder.first;
    } else if (list_failures) {
      std::printf("mismatch %s\n", fs::relative(page, dir).c_str());
    }
  }
  std::printf("layout fixtures: %d of %zu match\n", matched, pages.size());
  for (const auto& [name, counts] : per_folder) std::printf("  %s: %d of %d\n", name.c_str(), counts.first, counts.second);
}

}  // namespace
