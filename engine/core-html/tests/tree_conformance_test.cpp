// The html5lib tree-construction tests, through the dump format.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/parser.h"
#include "html/tree_dump.h"

namespace {

// Runs the html5lib .dat files through the parser and compares each dump with the recorded one,
// byte for byte. read_dat splits a file into records, parse_and_dump chooses document or fragment
// parsing by whether `fragment` is set, and the suite test counts the results. A mismatch is not
// fatal, so one run reports them all.
struct TreeCase {
  std::string data;
  std::optional<std::string> fragment;
  bool script_off = false;
  std::string expected;
};

// Records start at "#data" lines; each section runs up to the next "#" header.
std::vector<TreeCase> read_dat(const std::filesystem::path& p) {
  // Binary mode keeps carriage returns in the test data as they are.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::vector<TreeCase> cases;
  std::vector<std::string> lines;
  size_t start = 0;
  // With <=, text ending in a newline yields a last empty line: "a\n" gives "a" and "".
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  std::string section;
  TreeCase current;
  bool have = false;
  auto finish = [&] {
    // The first #data line calls this before any record exists.
    if (!have) return;
    // The dump ends with the record's blank separator line.
    while (!current.expected.empty() && current.expected.ends_with("\n\n")) current.expected.pop_back();
    cases.push_back(current);
  };
  std::string data;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "#data") {
      finish();
      current = TreeCase{};
      have = true;
      section = "data";
      data.clear();
      continue;
    }
    // Only these exact names are headers, so other lines starting with # remain section content.
    if (line.starts_with("#") && (line == "#errors" || line == "#new-errors" || line == "#document" ||
                                  line == "#document-fragment" || line == "#script-off" || line == "#script-on")) {
      // Each data line was stored with a newline, and the last one is not part of the input:
      // "a\nb\n" becomes "a\nb".
      if (section == "data") current.data = data.empty() ? data : data.substr(0, data.size() - 1);
      section = line.substr(1);
      if (line == "#script-off") current.script_off = true;
      continue;
    }
    if (section == "data") {
      data += line + "\n";
    } else if (section == "document-fragment") {
      current.fragment = line;
      // The context is a single line; clearing the section ignores anything up to the next header.
      section = "";
    } else if (section == "document") {
      current.expected += line + "\n";
    }
  }
  // No #data line follows the last record, so it is stored here.
  finish();
  return cases;
}

std::string parse_and_dump(const TreeCase& c) {
  if (!c.fragment) {
    dom::Document doc = html::parse_document(c.data);
    return html::dump_tree(doc, doc.root());
  }
  html::FragmentContext ctx = html::fragment_context_named(*c.fragment);
  dom::Document doc = html::parse_fragment(c.data, ctx.tag, ctx.ns);
  // Dumping from the html element leaves that element out of the text; without one the result is
  // empty.
  auto html = html::document_element(doc);
  return html ? html::dump_tree(doc, *html) : std::string();
}

TEST(TreeConformance, Html5libTreeConstructionSuite) {
  std::filesystem::path dir = std::filesystem::path(OMBRIX_TESTDATA_DIR) / "html5lib" / "tree-construction";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no test data at " << dir;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the failure order stable between runs.
  std::sort(files.begin(), files.end());
  int passed = 0, failed = 0, skipped = 0;
  for (const auto& file : files) {
    for (const TreeCase& c : read_dat(file)) {
      if (c.script_off) {  // the parser always runs with scripting on
        ++skipped;
        continue;
      }
      std::string got = parse_and_dump(c);
      if (got == c.expected) {
        ++passed;
      } else {
        ++failed;
        ADD_FAILURE() << file.filename() << (c.fragment ? " fragment " + *c.fragment : "") << "\n#data\n"
                      << c.data << "\n#got\n" << got << "#expected\n" << c.expected;
      }
    }
  }
  std::printf("tree-construction suite: %d passed, %d failed, %d skipped (scripting off)\n", passed, failed,
              skipped);
}

}  // namespace
