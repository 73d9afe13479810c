// The position tables of a code vector: filled as code is emitted, read only
// when an error records its stack.
#include "js/source_points.h"

#include <algorithm>

namespace js {

void Compiler::note_place(SourcePlace place) {
  if (place.line == 0) return;
  std::vector<SourcePoint>& places = code->places;
  const uint64_t at = size();
  // Code emitted once and dropped leaves no place behind: the table stays
  // sorted.
  while (!places.empty() && places.back().index >= at) places.pop_back();
  places.push_back({at, place});
}

void Compiler::begin_script_range(std::string url, bool hidden) {
  std::vector<ScriptRange>& scripts = code->scripts;
  const uint64_t at = size();
  while (!scripts.empty() && scripts.back().first_index >= at) scripts.pop_back();
  scripts.push_back({at, std::move(url), hidden});
}

base::Result<void> Compiler::compile_script_at(const std::string& url, const std::vector<Stmt>& program,
                                               bool keep_last_value, bool push_completion, bool hidden) {
  begin_script_range(url, hidden);
  base::Result<void> compiled = compile_program(program, keep_last_value, push_completion);
  // What is compiled after it is no longer the script's.
  begin_script_range("");
  return compiled;
}

SourcePlace place_at(const CodeVec& code, uint64_t index) {
  auto after = std::upper_bound(code.places.begin(), code.places.end(), index,
                                [](uint64_t i, const SourcePoint& p) { return i < p.index; });
  if (after == code.places.begin()) return {};
  return std::prev(after)->place;
}

const ScriptRange* script_range_at(const CodeVec& code, uint64_t index) {
  auto after = std::upper_bound(code.scripts.begin(), code.scripts.end(), index,
                                [](uint64_t i, const ScriptRange& s) { return i < s.first_index; });
  if (after == code.scripts.begin()) return nullptr;
  return &*std::prev(after);
}

}  // namespace js
