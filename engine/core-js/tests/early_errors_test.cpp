// Early errors: each recorded case (tests/data/early_errors/verdicts.txt,
// node's verdict on it as a classic script, or as a module in the groups
// titled "module:") is refused or accepted as node judges it, save the cases
// known_gaps.txt names, which must still differ.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "parser_test_util.h"

namespace {

std::string data_path(const char* name) {
  return std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/early_errors/" + name;
}

// "↵" in a case stands for a line break.
std::string source_of(std::string text) {
  const std::string mark = "\u21b5";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.replace(at, mark.size(), "\n");
  return text;
}

TEST(EarlyErrors, CasesAreJudgedAsNodeJudgesThem) {
  std::ifstream gaps_file(data_path("known_gaps.txt"));
  ASSERT_TRUE(gaps_file);
  std::set<std::string> gaps;
  for (std::string line; std::getline(gaps_file, line);)
    if (!line.empty() && line[0] != '#') gaps.insert(line);
  std::ifstream in(data_path("verdicts.txt"));
  ASSERT_TRUE(in);
  std::string group;
  js_test::on_engine_stack([&] {
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("## ")) {
        group = line.substr(3);
        continue;
      }
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const bool refused_by_node = line.substr(0, tab) != "ok";
      const std::string shown = line.substr(tab + 1);
      const std::string ours = group.starts_with("module:") ? js_test::module_error_of(source_of(shown))
                                                            : js_test::error_of(source_of(shown));
      const bool agrees = (ours != "ok") == refused_by_node;
      if (gaps.count(shown)) {
        EXPECT_FALSE(agrees) << group << ": " << shown << " now agrees with node; take it off known_gaps.txt";
      } else {
        EXPECT_TRUE(agrees) << group << ": " << shown << (refused_by_node ? " is accepted" : " is refused: " + ours);
      }
    }
  });
}

}  // namespace
