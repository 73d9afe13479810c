// The flex measuring probe and its per-box memo. Nested flex containers ask
// for the same item's height at the same width many times in one pass; the
// memo answers repeats with one table read. Keys compare bit patterns, so
// NaN widths never hit and 299.5 and 300 are different questions.
#include "layout/flex_probe.h"
#include "flex/flex_min_content_memo.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/debug_quote.h"
#include "base/env.h"
#include "base/float_text.h"
#include "layout/layout_state.h"
#include "base/thread_cell.h"
#include "layout/block_layout.h"

namespace layout {

namespace {

constexpr std::uint64_t kEmptyProbeKey = ~std::uint64_t{0};

struct ProbeEntry {
  std::uint64_t key = kEmptyProbeKey;
  float height = 0;
};

struct MinContentEntry {
  std::uint32_t key = 0xFFFFFFFFu;
  float width = 0;
};

struct FlexProbeMemo {
  std::vector<ProbeEntry> entries;
  std::vector<MinContentEntry> min_content;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

thread_local base::ThreadCell<FlexProbeMemo> flex_probe_memo;

bool probe_memo_disabled() {
  static const bool on = base::env_flag("OMBRIX_NO_FLEX_PROBE_MEMO");
  return on;
}
bool verify_probe_enabled() {
  static const bool on = base::env_flag("OMBRIX_VERIFY_FLEX_PROBE");
  return on;
}

// Lays out a deep copy; the memo is never borrowed while this runs, since the
// copy's own items probe through it.
float probe_copy(const LayoutBox& box, float x, float width, float parent_font_size, const css::StyleTable& styles,
                 const TextMeasure& measure, std::optional<float> containing_height,
                 std::optional<LayoutBox>* laid_out = nullptr) {
  LayoutBox copy(box);
  // Measured as what it is, a flex item: an independent formatting context
  // (CSS Flexbox §4), as its own layout will treat it.
  copy.flex_sized = 1;
  // Its content height is its flex base size: its own min- and max-height
  // clamp the hypothetical size later, not the base.
  set_ignore_height_limits(true);
  layout_block(copy, x, 0, width, parent_font_size, styles, measure, containing_height, {});
  const float height = copy.height;
  if (laid_out) *laid_out = std::move(copy);
  return height;
}

void print_probe_divergence(const LayoutBox& box, float width, float cached, float fresh) {
  std::string line = "OMBRIX_VERIFY_FLEX_PROBE: divergence box_id=" + std::to_string(box.box_id) + " node=";
  line += box.node ? "Some(" + std::to_string(*box.node) + ")" : std::string("None");
  line += " tag=";
  line += box.tag ? "Some(" + base::debug_quoted(*box.tag) + ")" : std::string("None");
  line += std::string(22, ' ');
  line += "w=" + base::format_f32(width) + " cached=" + base::format_f32(cached) +
          " fresh=" + base::format_f32(fresh) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

std::uint64_t flex_probe_key(float width, std::optional<float> containing_height) {
  const std::uint64_t low = containing_height ? std::bit_cast<std::uint32_t>(*containing_height) : 0xFFFFFFFFu;
  return (std::uint64_t{std::bit_cast<std::uint32_t>(width)} << 32) | low;
}

float flex_probe(const LayoutBox& box, float width, float parent_font_size, const css::StyleTable& styles,
                 const TextMeasure& measure, std::optional<float> containing_height, float x,
                 std::optional<LayoutBox>* laid_out) {
  if (probe_memo_disabled() || box.box_id == 0 || box.no_probe_memo)
    return probe_copy(box, x, width, parent_font_size, styles, measure, containing_height, laid_out);
  const std::uint64_t key = flex_probe_key(width, containing_height);
  std::optional<float> cached;
  bool inside = false;
  {
    auto memo = flex_probe_memo.borrow_mut();
    inside = box.box_id < memo->entries.size();
    if (inside && memo->entries[box.box_id].key == key) {
      cached = memo->entries[box.box_id].height;
      ++memo->hits;
    } else {
      ++memo->misses;
    }
  }
  if (cached) {
    if (!verify_probe_enabled()) return *cached;
    const float fresh = probe_copy(box, x, width, parent_font_size, styles, measure, containing_height);
    if (std::fabs(fresh - *cached) > 0.01f) print_probe_divergence(box, width, *cached, fresh);
    return fresh;
  }
  const float height = probe_copy(box, x, width, parent_font_size, styles, measure, containing_height, laid_out);
  if (inside) {
    // A nested box-tree build may have resized the memo meanwhile.
    auto memo = flex_probe_memo.borrow_mut();
    if (box.box_id < memo->entries.size()) memo->entries[box.box_id] = ProbeEntry{key, height};
  }
  return height;
}

std::optional<float> remembered_flex_probe(const LayoutBox& box, float width, std::optional<float> containing_height) {
  if (probe_memo_disabled() || verify_probe_enabled() || box.box_id == 0 || box.no_probe_memo) return std::nullopt;
  auto memo = flex_probe_memo.borrow_mut();
  if (box.box_id >= memo->entries.size() || memo->entries[box.box_id].key != flex_probe_key(width, containing_height)) {
    ++memo->misses;
    return std::nullopt;
  }
  ++memo->hits;
  return memo->entries[box.box_id].height;
}

void remember_flex_probe(const LayoutBox& box, float width, std::optional<float> containing_height, float height) {
  if (probe_memo_disabled() || box.box_id == 0 || box.no_probe_memo) return;
  auto memo = flex_probe_memo.borrow_mut();
  if (box.box_id < memo->entries.size())
    memo->entries[box.box_id] = ProbeEntry{flex_probe_key(width, containing_height), height};
}

void reset_flex_probe_memo(std::uint32_t entries) {
  auto memo = flex_probe_memo.borrow_mut();
  memo->entries.assign(entries, ProbeEntry{});
  memo->min_content.assign(entries, MinContentEntry{});
  memo->hits = 0;
  memo->misses = 0;
}

std::optional<float> remembered_flex_min_content(const LayoutBox& item, float font_size) {
  if (probe_memo_disabled() || item.box_id == 0 || item.no_probe_memo) return std::nullopt;
  auto memo = flex_probe_memo.borrow();
  if (item.box_id >= memo->min_content.size()) return std::nullopt;
  const MinContentEntry& e = memo->min_content[item.box_id];
  if (e.key != std::bit_cast<std::uint32_t>(font_size)) return std::nullopt;
  return e.width;
}

void remember_flex_min_content(const LayoutBox& item, float font_size, float width) {
  if (probe_memo_disabled() || item.box_id == 0 || item.no_probe_memo) return;
  auto memo = flex_probe_memo.borrow_mut();
  if (item.box_id < memo->min_content.size())
    memo->min_content[item.box_id] = MinContentEntry{std::bit_cast<std::uint32_t>(font_size), width};
}

std::pair<std::uint64_t, std::uint64_t> flex_probe_memo_counts() {
  auto memo = flex_probe_memo.borrow();
  return {memo->hits, memo->misses};
}

}  // namespace layout
