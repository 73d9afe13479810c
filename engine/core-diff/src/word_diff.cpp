// From the edit script to the report: change groups (each the changed block
// after one unchanged run, or before the first), their counts, the changed
// ratio, and snippets of the largest groups with up to four words of context.
#include <algorithm>
#include <optional>

#include "diff/word_diff.h"

namespace diff {

namespace {

using Words = std::vector<std::string_view>;

struct Range {
  size_t start = 0, count = 0;
};

// A range stays absent when the block has no edit of that kind, and the anchor stays absent when
// the script opens with the change.
struct ChangeGroup {
  std::optional<size_t> anchor;  // index of the Equal edit before the group
  std::optional<Range> removed, added;
  size_t size() const { return (removed ? removed->count : 0) + (added ? added->count : 0); }
};

// Adds to both counts without resetting them, so they must come in at zero. For "a b c" against "a
// x c" the Delete and the Insert both follow edit 0, so they share one group with anchor 0.
std::vector<ChangeGroup> group_edits(const std::vector<DiffEdit>& script, uint64_t& removed, uint64_t& added) {
  std::vector<ChangeGroup> groups;
  std::optional<size_t> anchor;
  for (size_t i = 0; i < script.size(); ++i) {
    const DiffEdit& e = script[i];
    if (e.kind == DiffEdit::Kind::Equal) {
      anchor = i;
      continue;
    }
    const bool is_delete = e.kind == DiffEdit::Kind::Delete;
    (is_delete ? removed : added) += e.length;
    const Range range{is_delete ? e.old_start : e.new_start, e.length};
    // An equal anchor means no unchanged run came between. A second range of the same kind still
    // opens a new group, as a slot holds one range.
    if (!groups.empty() && groups.back().anchor == anchor) {
      std::optional<Range>& slot = is_delete ? groups.back().removed : groups.back().added;
      if (!slot) {
        slot = range;
        continue;
      }
    }
    ChangeGroup g;
    g.anchor = anchor;
    (is_delete ? g.removed : g.added) = range;
    groups.push_back(g);
  }
  return groups;
}

std::string joined(const Words& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

DiffSnippet make_snippet(const ChangeGroup& g, const std::vector<DiffEdit>& script, const Words& a, const Words& b) {
  DiffSnippet s;
  if (g.removed) s.removed = joined(a, g.removed->start, g.removed->start + g.removed->count);
  if (g.added) s.added = joined(b, g.added->start, g.added->start + g.added->count);
  const size_t n = a.size();
  if (g.anchor) {
    const DiffEdit& run = script[*g.anchor];
    // Context is taken from the old text on both sides. With "sat on" at old words 2 and 3, end is
    // 4 and before is 2, so a short run gives fewer than four words.
    const size_t end = run.old_start + run.length, before = std::min<size_t>(run.length, 4);
    s.context_before = joined(a, end - before, end);
    // A pure insertion removes nothing, so the old text resumes right where the run ended.
    const size_t after = g.removed ? g.removed->start + g.removed->count : end;
    s.context_after = joined(a, std::min(n, after), std::min(n, after + 4));
  } else {
    // Counts from old word 0, removed words included: "A B C D E F" against "X B C D E F" gives "A
    // B C D".
    s.context_after = joined(a, 0, std::min<size_t>(n, 4));
  }
  return s;
}

}  // namespace

WordDiff word_diff(std::string_view old_text, std::string_view new_text, size_t max_snippets) {
  const Words a = split_words(old_text), b = split_words(new_text);
  const std::vector<DiffEdit> script = edit_script(a, b);
  WordDiff result;
  std::vector<ChangeGroup> groups = group_edits(script, result.removed, result.added);
  const float changed = static_cast<float>(result.added + result.removed);
  // The 1 keeps the division defined when neither text has a word; the ratio is then 0.
  const float total = static_cast<float>(std::max<size_t>({a.size(), b.size(), 1}));
  // Both sides count as changes, so two words replaced by two others give 4 / 2, capped to 1.
  result.changed_ratio = std::min(1.0f, changed / total);
  // Stable, so groups of equal size stay in text order. Anchors index the script, which is not
  // reordered.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ChangeGroup& x, const ChangeGroup& y) { return x.size() > y.size(); });
  for (size_t i = 0; i < std::min(max_snippets, groups.size()); ++i)
    result.snippets.push_back(make_snippet(groups[i], script, a, b));
  return result;
}

}  // namespace diff
