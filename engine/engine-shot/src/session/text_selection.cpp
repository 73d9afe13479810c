// Text selection over a painted page: the display list's text runs, the
// runs between two points line by line, and their texts joined as a reader
// sees them.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "base/unicode.h"
#include "base/utf8.h"
#include "shot/session.h"

namespace shot {

namespace {

// Points this far apart or closer in y are on one line: x orders them.
constexpr float kSelectionLineSlop = 6.0f;

// The tops may differ by up to half the taller height: with heights 16 and 20, tops 10 apart still
// share a line and 11 apart do not.
bool runs_share_line(const paint::Rect& a, const paint::Rect& b) {
  return std::fabs(a.y - b.y) <= std::max(a.height, b.height) / 2;
}

// Runs on one line go by left edge, others by top. The stable sort keeps runs with the same left
// edge in the order they were painted.
void sort_reading_order(std::vector<const TextRun*>& runs) {
  std::stable_sort(runs.begin(), runs.end(), [](const TextRun* a, const TextRun* b) {
    if (runs_share_line(a->rect, b->rect)) return a->rect.x < b->rect.x;
    return a->rect.y < b->rect.y;
  });
}

// The first `limit` code points of the text.
std::string first_chars(std::string text, size_t limit) {
  // Whole code points are stepped over, so the cut never splits a multi-byte character; a text
  // shorter than the limit stays whole.
  size_t at = 0;
  for (size_t n = 0; n < limit && at < text.size(); ++n) base::utf8_next(text, at);
  text.resize(at);
  return text;
}

bool ends_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  // Continuation bytes (10xxxxxx) are stepped back over to reach the last character's first byte:
  // for a text that ends in E3 80 80, `start` moves back two bytes to E3.
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return base::is_white_space(base::utf8_next(text, start));
}

// Line feeds kept, every other run of white space one blank, the ends trimmed.
std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_blank_run = false;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const char32_t c = base::utf8_next(text, at);
    if (c == '\n') {
      out += '\n';
      // A line feed ends the blank run, so blanks on both sides of it survive as one each: two
      // blanks, a line feed and two blanks become blank, line feed, blank.
      in_blank_run = false;
    } else if (base::is_white_space(c)) {
      if (!in_blank_run) out += ' ';
      in_blank_run = true;
    } else {
      out.append(text.substr(start, at - start));
      in_blank_run = false;
    }
  }
  return std::string(base::trim_white_space(out));
}

// Separators come from the rectangles, since each text is trimmed first: a line feed between runs
// on different lines, one blank between runs on the same line, however near they are. Runs must
// already be in reading order, as each is compared only with the one before it.
std::string join_run_pointers(const std::vector<const TextRun*>& runs) {
  std::string text;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) {
      if (!runs_share_line(runs[i]->rect, runs[i - 1]->rect)) {
        text += '\n';
      } else if (!ends_with_white_space(text)) {
        text += ' ';
      }
    }
    text += base::trim_white_space(runs[i]->text);
  }
  return collapse_white_space(text);
}

}  // namespace

std::vector<TextRun> collect_text_runs(std::span<const paint::DisplayItem> items) {
  std::vector<TextRun> runs;
  // Groups nest as deep as the page's boxes: walk them with a stack.
  std::vector<std::pair<std::span<const paint::DisplayItem>, size_t>> stack{{items, 0}};
  while (!stack.empty()) {
    // `list` and `next` refer into the top stack entry. `next` is advanced before a group is
    // pushed, because emplace_back may move the entries; neither is used after the push.
    auto& [list, next] = stack.back();
    if (next == list.size()) {
      stack.pop_back();
      continue;
    }
    const paint::DisplayItem& item = list[next++];
    if (const auto* text = std::get_if<paint::Text>(&item.variant())) {
      if (!base::trim_white_space(text->text).empty()) runs.push_back(TextRun{text->rect, text->text});
    } else if (const auto* filtered = std::get_if<paint::Filtered>(&item.variant())) {
      stack.emplace_back(filtered->list, 0);
    } else if (const auto* clipped = std::get_if<paint::Clipped>(&item.variant())) {
      stack.emplace_back(clipped->list, 0);
    }
  }
  return runs;
}

// The runs are joined in the order given; unlike select_runs, nothing is sorted here.
std::string join_text_runs(std::span<const TextRun> runs) {
  std::vector<const TextRun*> pointers;
  pointers.reserve(runs.size());
  for (const TextRun& run : runs) pointers.push_back(&run);
  return join_run_pointers(pointers);
}

SelectionText select_runs(std::vector<TextRun> runs, float x0, float y0, float x1, float y1) {
  SelectionText out;
  if (runs.empty()) return out;
  // A drag from (200, 100) to (50, 104) moves 4 in y, within the slop, so x decides and the points
  // swap. The start's y may then be slightly larger than the end's: here 104 against 100.
  const bool swap = std::fabs(y0 - y1) > kSelectionLineSlop ? y1 < y0 : x1 < x0;
  if (swap) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const float sx = x0, sy = y0, ex = x1, ey = y1;
  std::vector<const TextRun*> selected, context;
  for (const TextRun& run : runs) {
    const paint::Rect& r = run.rect;
    // The slack widens each run's vertical reach: a run at y 100 with height 20 gets 8 and covers
    // 92 to 128. Tiny text gets at least 2.
    const float slack = std::max(r.height * 0.4f, 2.0f);
    const float top = r.y - slack, bottom = r.y + r.height + slack;
    if (!(top <= ey && bottom >= sy)) continue;
    // Context takes the touched lines whole, whatever the x. The pointers stay valid because
    // `runs` is this call's own copy and is not changed again.
    context.push_back(&run);
    // Given the check above, on_start means the run's reach holds the start's y, and on_end the
    // end's y. Runs on neither lie between the two lines and are taken in full; the others are
    // tested against the start's x, the end's x, or both. A run is chosen whole, never cut at the
    // point.
    const bool on_start = top <= sy, on_end = bottom >= ey;
    bool chosen = true;
    if (on_start && on_end) {
      chosen = r.x <= ex && r.x + r.width >= sx;
    } else if (on_start) {
      chosen = r.x + r.width >= sx;
    } else if (on_end) {
      chosen = r.x <= ex;
    }
    if (chosen) selected.push_back(&run);
  }
  sort_reading_order(selected);
  sort_reading_order(context);
  out.text = first_chars(join_run_pointers(selected), kMaxSelectionChars);
  out.context = first_chars(join_run_pointers(context), kMaxSelectionContextChars);
  // The character limits apply to the texts only; every selected run gives its rectangle.
  out.rects.reserve(selected.size());
  for (const TextRun* run : selected) out.rects.push_back(run->rect);
  return out;
}

}  // namespace shot
