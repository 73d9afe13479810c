// The browser-measured layout fixtures of the shared test data: every page is
// laid out at 800 px with the Ahem measurer and each element's border box is
// compared with the one the browser gave. The fixtures that do not pass yet
// are listed in fixtures/failing_fixtures.txt; any other failing fixture is a
// regression (the list only shrinks). OMBRIX_FIXTURE_REPORT=1 prints every
// failing fixture with its first differing node; OMBRIX_FIXTURE_WRITE_FAILING=
// FILE writes the list of those that fail now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file.h"
#include "base/json.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

namespace layout_fixtures_test {

namespace fs = std::filesystem;

// The page as a browser saw it: the base sheet in place of its link, the
// generator's helper script dropped.
std::string wrap_page(std::string page, const std::string& base_sheet) {
  // Matched as exact text, so a script tag written in another way stays in the page.
  const std::string script = "<script src=\"../../scripts/gentest/test_helper.js\"></script>";
  if (size_t at = page.find(script); at != std::string::npos) page.erase(at, script.size());
  size_t link = page.find("test_base_style.css");
  if (link != std::string::npos) {
    // The tag is found from the file name outwards: back to the nearest "<link" and on to the next
    // '>'. If either is absent the page is left as it is.
    size_t open = page.rfind("<link", link);
    size_t close = page.find('>', link);
    if (open != std::string::npos && close != std::string::npos)
      page.replace(open, close + 1 - open, "<style>" + base_sheet + "</style>");
  }
  return page;
}

// The first box of each node in pre-order: the element's own box comes
// before the line fragments that carry its node.
void index_boxes(const layout::LayoutBox& root, std::unordered_map<layout::NodeId, const layout::LayoutBox*>& out) {
  std::vector<const layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    // try_emplace keeps the first entry, so a later fragment with the same node cannot replace the
    // element's own box. The stored pointers lead into the tree, which must outlive the map.
    if (b->node) out.try_emplace(*b->node, b);
    // Pushed in reverse, so the first child is popped first and the walk is in pre-order.
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Returns the first match in document order, or nothing if no element has this id.
std::optional<dom::NodeId> find_id(const dom::Document& doc, std::string_view id) {
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.node(n).is_element())
      if (auto v = doc.get_attribute(n, "id"); v && *v == id) return n;
    const auto& kids = doc.node(n).children;
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return std::nullopt;
}

// A failed outcome says in its detail what was missing or which value differed first.
struct Outcome {
  bool pass = false;
  std::string detail;
};

// Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
float round_half_up(float v) { return std::floor(v + 0.5f); }

// Runs one fixture from its JSON file and the page of the same name beside it. Input that cannot
// be read or laid out counts as a failed outcome, so one bad fixture does not stop the others.
Outcome run_fixture(const fs::path& json_path, const std::string& base_sheet) {
  auto json_text = base::read_file(json_path.string());
  if (!json_text) return {false, "no json"};
  auto fixture = base::parse_json(*json_text);
  if (!fixture) return {false, fixture.error()};
  fs::path html_path = json_path;
  html_path.replace_extension(".html");
  auto page = base::read_file(html_path.string());
  if (!page) return {false, "no page"};
  const base::JsonValue* rounding = fixture->find("use_rounding");
  const bool rounded = rounding && rounding->boolean;
  const base::JsonValue* nodes = fixture->find("nodes");
  if (!nodes || !nodes->is_array()) return {false, "no nodes"};

  Outcome outcome;
  // The body can only leave its result in outcome, and a return inside it ends just the body. It
  // uses the locals by reference, so it must be finished when this call returns.
  layout::run_on_layout_thread([&] {
    dom::Document doc = html::parse_document(wrap_page(*page, base_sheet));
    // Done before the style text is gathered and the page laid out, so both work on the same tree.
    doc.attach_declarative_shadow_roots();
    std::string sheet;
    css::style_text_under(doc, doc.root(), sheet);
    const layout::AhemTextMeasure ahem;
    auto laid = layout::style_and_layout(doc, sheet, 800, ahem);
    if (!laid) {
      outcome = {false, laid.error()};
      return;
    }
    std::unordered_map<layout::NodeId, const layout::LayoutBox*> boxes;
    index_boxes(laid->root, boxes);
    auto root = find_id(doc, "test-root");
    if (!root) {
      outcome = {false, "no test root"};
      return;
    }
    // Pre-order elements under the root, each with its parent element.
    std::vector<std::pair<dom::NodeId, dom::NodeId>> order;
    // The test root is measured against its own parent, like every element below it.
    std::vector<std::pair<dom::NodeId, dom::NodeId>> stack{{*root, doc.parent(*root).value_or(0)}};
    while (!stack.empty()) {
      auto [n, parent] = stack.back();
      stack.pop_back();
      order.emplace_back(n, parent);
      const auto& kids = doc.node(n).children;
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (doc.node(*it).is_element()) stack.emplace_back(*it, n);
    }
    // Elements and expected nodes are paired by position alone, so with differing counts the
    // comparisons would be between unrelated nodes.
    if (order.size() != nodes->array.size()) {
      outcome = {false, "element count " + std::to_string(order.size())};
      return;
    }
    for (size_t i = 0; i < order.size(); ++i) {
      const base::JsonValue& expected = nodes->array[i];
      auto it = boxes.find(order[i].first);
      auto pit = boxes.find(order[i].second);
      // An element without a box (display: none, or inside one) measures
      // as zeros, as the browser's offset sizes and positions give it
      // (CSSOM View §7, offsetWidth and offsetLeft).
      const bool boxless = it == boxes.end();
      // Positions are relative to the parent's border box, so an element with a box cannot be
      // measured if its parent has none.
      if (!boxless && pit == boxes.end()) {
        outcome = {false, "no box for the parent of node " + std::to_string(i)};
        return;
      }
      const layout::Rect r = boxless ? layout::Rect{} : it->second->border_box();
      const layout::Rect p = boxless ? layout::Rect{} : pit->second->border_box();
      float got[4];
      if (boxless) {
        got[0] = got[1] = got[2] = got[3] = 0;
      } else if (rounded) {
        // Edges are rounded and then subtracted, so adjoining boxes still meet. For x = 10.4 and
        // width 20.3 the edges are 10 and 31 and the width is 21, though 20.3 itself would round
        // to 20.
        got[0] = round_half_up(r.x) - round_half_up(p.x);
        got[1] = round_half_up(r.y) - round_half_up(p.y);
        got[2] = round_half_up(r.x + r.width) - round_half_up(r.x);
        got[3] = round_half_up(r.y + r.height) - round_half_up(r.y);
      } else {
        got[0] = r.x - p.x;
        got[1] = r.y - p.y;
        got[2] = r.width;
        got[3] = r.height;
      }
      static constexpr const char* kKeys[4] = {"x", "y", "width", "height"};
      for (int k = 0; k < 4; ++k) {
        const base::JsonValue* want = expected.find(kKeys[k]);
        // A value the fixture does not give is not compared.
        if (!want) continue;
        // Written as a negated <= so that a NaN fails as well; a plain > would let it pass.
        // Against 10, a result of 10.01 passes and 10.03 does not.
        if (!(std::fabs(got[k] - static_cast<float>(want->number)) <= 0.02f)) {
          const base::JsonValue* path = expected.find("path");
          char buf[160];
          // A long path is cut to fit the buffer. Only the first difference is reported, as the
          // body returns here.
          std::snprintf(buf, sizeof buf, "node %s %s: got %g, want %g", path ? path->string.c_str() : "?", kKeys[k],
                        got[k], want->number);
          outcome = {false, buf};
          return;
        }
      }
    }
    outcome = {true, ""};
  });
  return outcome;
}

// A file that cannot be read or parsed gives false, so it is still run and shows up as a failure
// instead of being skipped unseen.
bool needs_script(const fs::path& json_path) {
  auto text = base::read_file(json_path.string());
  if (!text) return false;
  auto fixture = base::parse_json(*text);
  if (!fixture) return false;
  const base::JsonValue* needs = fixture->find("needs");
  if (!needs || !needs->is_array()) return false;
  for (const base::JsonValue& n : needs->array)
    if (n.string == "script") return true;
  return false;
}

TEST(LayoutFixtures, BrowserMeasuredBoxes) {
  const fs::path dir = fs::path(OMBRIX_TESTDATA_DIR) / "layout";
  auto base_sheet = base::read_file((dir / "test_base_style.css").string());
  if (!base_sheet) GTEST_SKIP() << "layout fixtures not found under " << dir;
  std::vector<fs::path> fixtures;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".json") fixtures.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report and the written list the same from
  // run to run.
  std::sort(fixtures.begin(), fixtures.end());
  const bool report = std::getenv("OMBRIX_FIXTURE_REPORT") != nullptr;
  std::set<std::string> known;
  {
    // One folder/name per line, with empty lines and those starting with '#' ignored. If the list
    // cannot be opened the set stays empty and every failing fixture is a regression.
    std::ifstream in(fs::path(OMBRIX_SOURCE_DIR) / "engine/core-layout/tests/fixtures/failing_fixtures.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') known.insert(line);
  }
  std::map<std::string, std::pair<int, int>> per_folder;  // passed, run
  std::vector<std::string> failing;
  int passed = 0, run = 0;
  for (const fs::path& f : fixtures) {
    if (needs_script(f)) continue;
    const Outcome o = run_fixture(f, *base_sheet);
    // Only the innermost folder enters the name: a/flex/row.json becomes flex/row.
    const std::string folder = f.parent_path().filename().string();
    const std::string name = folder + "/" + f.stem().string();
    // References into the map entry, which starts as 0 and 0 when the folder is first seen.
    auto& [p, n] = per_folder[folder];
    ++n;
    ++run;
    if (o.pass) {
      ++p;
      ++passed;
      // Only a notice: a listed fixture that passes does not fail the test.
      if (known.count(name)) std::printf("now passing (take it off the list): %s\n", name.c_str());
    } else {
      failing.push_back(name);
      if (report) std::printf("FAIL %s: %s\n", name.c_str(), o.detail.c_str());
      EXPECT_TRUE(known.count(name)) << "regression: " << name << ": " << o.detail;
    }
  }
  // A folder gets its entry only when one of its fixtures runs, so the divisor is at least 1. The
  // total below has no such guarantee and checks for 0.
  for (const auto& [folder, counts] : per_folder)
    std::printf("[fixtures] %s: %d of %d (%.1f %%)\n", folder.c_str(), counts.first, counts.second,
                100.0 * counts.first / counts.second);
  std::printf("[fixtures] total: %d of %d (%.1f %%)\n", passed, run, run ? 100.0 * passed / run : 0.0);
  // Written in the form read above, its heading being a '#' line. It holds every fixture that
  // failed in this run, regressions included, so compare it with the old list before replacing
  // that.
  if (const char* out_path = std::getenv("OMBRIX_FIXTURE_WRITE_FAILING")) {
    std::ofstream out(out_path, std::ios::binary);
    out << "# Layout fixtures that do not pass yet; this list only shrinks.\n";
    for (const auto& name : failing) out << name << '\n';
  }
}

}  // namespace layout_fixtures_test
