// Dump records of the max-content memo's self-check. All page text goes
// through the debug escaping, never raw onto the diagnostics stream.
#include "block/intrinsic_dump.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/debug_quote.h"
#include "base/float_text.h"

namespace layout {

namespace {

// Both members are finished text, so a record can be compared later even though the boxes it
// describes have changed since.
struct StoreRecord {
  std::string summary;
  std::vector<std::string> words;
};

// Keyed by box id alone: storing the same box again, at any font size, replaces its record, just
// as the memo keeps one entry per box.
thread_local std::unordered_map<std::uint32_t, StoreRecord> store_records;

constexpr int kStaleSearchDepth = 64;

// The first `n` code points of a UTF-8 text.
std::string_view leading_chars(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls on a lead byte and never
    // splits a character: for "aéb" and n = 2 it comes at byte 3, after both bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count == n) return text.substr(0, i);
    ++count;
  }
  return text;
}

std::string optional_node(const std::optional<NodeId>& node) {
  return node ? "Some(" + std::to_string(*node) + ")" : std::string("None");
}

std::string optional_text(const std::optional<std::string>& text, std::size_t chars) {
  return text ? "Some(" + base::debug_quoted(leading_chars(*text, chars)) + ")" : std::string("None");
}

// Escaped like a quoted debug text, without the quotes.
std::string escaped(std::string_view text) {
  std::string q = base::debug_quoted(text);
  // Relies on debug_quoted putting one quote character at each end.
  return q.substr(1, q.size() - 2);
}

// The same choice as listed_children makes for measuring, so the dump shows the children the width
// came from.
const std::vector<LayoutBox>& dumped_children(const LayoutBox& box) {
  return box.extra_children ? *box.extra_children : box.children;
}

std::string extra_count(const LayoutBox& box) {
  return box.extra_children ? "Some(" + std::to_string(box.extra_children->size()) + ")" : std::string("None");
}

std::vector<std::string> words_now(const LayoutBox& box, float font, const StyleTable& styles,
                                   const TextMeasure& measure) {
  std::vector<InlineItem> items;
  bool pending = false;
  // Named so that it lives until collect_words has returned.
  const MeasureOnlyScope widths_only;
  collect_words(box, box.node, font, styles, measure, items, pending, true);
  return describe_words(items);
}

void print_line(const std::string& line) {
  const std::string out = line + "\n";
  std::fputs(out.c_str(), stderr);
}

}  // namespace

// dump_divergence compares these texts, so a change shows up only if it alters something printed
// here; letters past the 24th count only through the width.
std::vector<std::string> describe_words(const std::vector<InlineItem>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const InlineItem& item : items)
    out.push_back(base::debug_quoted(leading_chars(item.text, 24)) + " w=" + base::format_f32(item.width) +
                  " fs=" + base::format_f32(item.font_size) + " tight=" + (item.tight ? "true" : "false") +
                  " node=" + optional_node(item.node) + " ib=" + (item.inline_box ? "true" : "false"));
  return out;
}

std::vector<std::string> describe_boxes(const std::vector<LayoutBox>& boxes) {
  std::vector<std::string> out;
  out.reserve(boxes.size());
  for (const LayoutBox& b : boxes) {
    // Text is quoted and a tag is not, which tells the two apart in the output.
    std::string label = b.text ? base::debug_quoted(leading_chars(*b.text, 16)) : b.tag ? escaped(*b.tag) : "-";
    out.push_back(std::to_string(b.box_id) + ":" + box_kind_name(b.kind) + ":" + label);
  }
  return out;
}

std::string box_summary(const LayoutBox& box) {
  std::string out = "src=" + extra_count(box) + " kids=[";
  const std::vector<std::string> kids = describe_boxes(dumped_children(box));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (i) out += ", ";
    out += kids[i];
  }
  return out + "]";
}

void store_record(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure) {
  store_records[box.box_id] = StoreRecord{box_summary(box), words_now(box, font, styles, measure)};
}

// Goes down one level at a time to the first child whose stored width is stale, then compares the
// last box reached with its store record.
void dump_divergence(const LayoutBox& box, float font, const StyleTable& styles, const TextMeasure& measure) {
  const LayoutBox* s = &box;
  for (int depth = 0; depth < kStaleSearchDepth; ++depth) {
    const LayoutBox* stale = nullptr;
    float cached = 0, fresh = 0;
    for (const LayoutBox& child : dumped_children(*s)) {
      // intrinsic_sizes never reads the memo for these boxes, so they have no stored width to go
      // stale.
      if (child.box_id == 0 || child.no_probe_memo) continue;
      const std::optional<float> entry = memo_width_at(child, font);
      if (!entry) continue;
      // Bypasses the memo all the way down, so stale entries below stay in place for the next
      // level to find.
      const float now = verified_intrinsic_width(child, font, styles, measure);
      // The same tolerance as verify_hit: 80 against 80.005 still agrees.
      if (std::fabs(now - *entry) > 0.01f) {
        stale = &child;
        cached = *entry;
        fresh = now;
        break;
      }
    }
    // No child probed here is stale, so the divergence is put down to the box itself.
    if (!stale) break;
    print_line("  stale descendant depth=" + std::to_string(depth) + " id=" + std::to_string(stale->box_id) +
               " node=" + optional_node(stale->node) +
               " tag=" + optional_text(stale->tag.as_optional(), std::string::npos) +
               " type=" + box_kind_name(stale->kind) + " kids=" + std::to_string(stale->children.size()) +
               " src=" + extra_count(*stale) + " text=" + optional_text(stale->text, 24) +
               " cached=" + base::format_f32(cached) + " fresh=" + base::format_f32(fresh));
    s = stale;
  }
  print_line("  ROOT CAUSE box id=" + std::to_string(s->box_id) + " node=" + optional_node(s->node) +
             " tag=" + optional_text(s->tag.as_optional(), std::string::npos) + " type=" + box_kind_name(s->kind));
  // Records are written only while the dump switch is on, so a stored width may have none.
  auto it = store_records.find(s->box_id);
  if (it == store_records.end()) {
    print_line("    (no store record)");
    return;
  }
  print_line("    at store: " + it->second.summary);
  print_line("    now:      " + box_summary(*s));
  const std::vector<std::string>& then = it->second.words;
  const std::vector<std::string> now = words_now(*s, font, styles, measure);
  // Words are matched by position: with "a b" then and "x a b" now, words 0 and 1 are CHANGED and
  // word 2 is NEW.
  for (std::size_t k = 0; k < then.size(); ++k) {
    if (k >= now.size())
      print_line("    word[" + std::to_string(k) + "] GONE  then " + then[k]);
    else if (then[k] != now[k])
      print_line("    word[" + std::to_string(k) + "] CHANGED\n      then " + then[k] + "\n      now  " + now[k]);
  }
  for (std::size_t k = then.size(); k < now.size(); ++k)
    print_line("    word[" + std::to_string(k) + "] NEW   now  " + now[k]);
}

}  // namespace layout
