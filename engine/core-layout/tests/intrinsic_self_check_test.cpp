// The max-content memo's self-check under OMBRIX_VERIFY_INTRINSIC and
// OMBRIX_VERIFY_INTRINSIC_DUMP. The switches are read once per process, so
// every case runs in a fresh process of this binary (a threadsafe death
// test) that sets them first, captures its standard error and checks it
// there, exiting 0 only when everything held.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "box_test_util.h"
#include "layout/block_layout.h"
#include "layout/text_measure.h"

namespace {

using layout_test::build_page;

using Problems = std::vector<std::string>;

// The child's exit code depends on this list alone, so cases record failures here rather than
// through EXPECT, and a case can go on to report several at once.
void check(Problems& problems, bool ok, const std::string& what) {
  if (!ok) problems.push_back(what);
}

// Runs inside the child: sets the switches, runs the case with standard
// error captured and exits with the outcome.
[[noreturn]] void run_with_switches(const std::function<void(Problems&, const std::function<std::string()>&)>& body) {
  // Both switches must be set before the body makes its first layout call, because the process
  // reads them once and would keep the unset values. The last argument makes setenv overwrite what
  // the caller's environment holds.
  setenv("OMBRIX_VERIFY_INTRINSIC", "1", 1);
  setenv("OMBRIX_VERIFY_INTRINSIC_DUMP", "1", 1);
  Problems problems;
  ::testing::internal::CaptureStderr();
  bool capturing = true;
  std::string captured;
  // A capture can be ended only once, so the flag lets the first call fetch the text and later
  // calls return the saved copy. Output written after the first call is no longer captured.
  const std::function<std::string()> take = [&] {
    if (capturing) captured = ::testing::internal::GetCapturedStderr();
    capturing = false;
    return captured;
  };
  body(problems, take);
  // A body that returned early may not have taken the output. Without this call the capture would
  // still be on and would swallow the messages printed below.
  take();
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!problems.empty()) std::fprintf(stderr, "--- standard error of the case ---\n%s", captured.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors or exit handlers and need not flush streams, hence the explicit
  // flush just before.
  std::_Exit(problems.empty() ? 0 : 1);
}

// Searches depth first without recursion. Children are pushed in order, so the last one is visited
// first; the id should therefore be unique in the page. The returned pointer leads into a children
// vector and holds only while that vector is not changed.
layout::LayoutBox* find_mutable(layout::LayoutBox& box, const dom::Document& doc, std::string_view id) {
  std::vector<layout::LayoutBox*> stack{&box};
  while (!stack.empty()) {
    layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->node && b->tag && doc.get_attribute(*b->node, "id") == id) return b;
    for (layout::LayoutBox& c : b->children) stack.push_back(&c);
  }
  return nullptr;
}

// The first text box under `box`, following first children.
layout::LayoutBox* first_text(layout::LayoutBox* box) {
  while (box && !box->text) box = box->children.empty() ? nullptr : &box->children[0];
  return box;
}

// Counts matches that do not overlap. The needle must not be empty, since the search advances by
// its length.
std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// Ahem widths plus a settable amount on every measured text, to make the
// recomputation of a memo hit come out different.
class DriftingMeasure final : public layout::TextMeasure {
 public:
  // The drift is added once per measured string, not per character: "x" at size 10 gives 10 + 0.5
  // = 10.5.
  float measure(std::string_view text, float size, bool bold, layout::FontFamily family) const override {
    return ahem_.measure(text, size, bold, family) + drift;
  }
  float drift = 0;

 private:
  layout::AhemTextMeasure ahem_;
};

class IntrinsicSelfCheck : public ::testing::Test {
 protected:
  // In the threadsafe style the child starts this binary afresh and runs the test up to its death
  // statement, so no earlier case can have made the process read the switches. With the memo
  // turned off there would be no hits to verify, so the case is skipped.
  void SetUp() override {
    if (std::getenv("OMBRIX_NO_INTRINSIC_MEMO")) GTEST_SKIP() << "the self-check checks memo hits";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(IntrinsicSelfCheck, SmallDriftIsSilentLargeDriftIsReportedAndTheFortyFirstOnlyCounted) {
  EXPECT_EXIT(run_with_switches([](Problems& problems, const std::function<std::string()>& take) {
                std::string html = "<body>";
                // One more div than the 40 divergences that are printed in full.
                for (int i = 0; i < 41; ++i) html += "<div>x</div>";
                auto page = build_page(html, "div{font-size:10px}");
                std::vector<const layout::LayoutBox*> divs;
                for (const layout::LayoutBox& c : page.root.children[0].children[0].children) divs.push_back(&c);
                check(problems, divs.size() == 41, "41 divs");
                if (divs.size() != 41) return;
                DriftingMeasure m;
                // The first round fills the memo with 10 for each div; only later calls are hits
                // that can be verified.
                for (const auto* d : divs) layout::intrinsic_sizes(*d, 10, page.styles, m);
                m.drift = 0.005f;
                const float near = layout::intrinsic_sizes(*divs[0], 10, page.styles, m);
                check(problems, near == 10.005f, "a hit within 0.01 returns the fresh width");
                // The small drift must not have replaced the stored 10: the line expected below
                // for the first div still says cached=10, not 10.005.
                m.drift = 0.5f;
                float last = 0;
                for (const auto* d : divs) last = layout::intrinsic_sizes(*d, 10, page.styles, m);
                check(problems, last == 10.5f, "a diverging hit returns the fresh width");
                // The memo now holds 10.5, so this hit agrees with its recomputation. Had the old
                // 10 stayed stored, this would be one more divergence and the summary would not
                // say 41.
                check(problems, layout::intrinsic_sizes(*divs[0], 10, page.styles, m) == 10.5f,
                      "the fresh width is stored");
                // Building another page starts a new pass, which prints the summary. It has to
                // come before take(), which ends the capture.
                auto next = build_page("<p>y</p>");  // the pass summary of the pass before
                const std::string err = take();
                const layout::LayoutBox& first = *divs[0];
                const std::string line = "OMBRIX_VERIFY_INTRINSIC: divergence box_id=" + std::to_string(first.box_id) +
                                         " node=Some(" + std::to_string(*first.node) +
                                         ") tag=Some(\"div\") font=10 cached=10 fresh=10.5\n";
                check(problems, err.find(line) != std::string::npos, "the divergence line: " + line);
                // The summary line has its number right after the colon, so this needle does not
                // count it.
                check(problems, count_of(err, "OMBRIX_VERIFY_INTRINSIC: divergence ") == 40,
                      "40 divergence lines, the 41st silent");
                check(problems, count_of(err, "  ROOT CAUSE box id=") == 40, "one dump per printed divergence");
                check(problems, err.find("fresh=10.005") == std::string::npos, "the small drift prints nothing");
                check(problems, err.find("OMBRIX_VERIFY_INTRINSIC: 41 divergences in the previous pass\n") !=
                                    std::string::npos,
                      "the pass summary counts all 41");
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(IntrinsicSelfCheck, TheDumpFollowsTheStaleDescendantAndShowsTheLostWord) {
  EXPECT_EXIT(run_with_switches([](Problems& problems, const std::function<std::string()>& take) {
                // Ahem makes each character as wide as the font size: "aa bb cc" is 8 * 10 = 80
                // and "aa bb" is 5 * 10 = 50.
                auto page = build_page("<div id=o><div id=i>aa bb cc</div></div>", "div{font-size:10px}");
                layout::LayoutBox* outer = find_mutable(page.root, page.doc, "o");
                layout::LayoutBox* inner = find_mutable(page.root, page.doc, "i");
                layout::LayoutBox* text = first_text(inner);
                check(problems, outer && inner && text && inner->children.size() == 1, "the boxes");
                if (!outer || !inner || !text || inner->children.size() != 1) return;
                const layout::AhemTextMeasure ahem;
                check(problems, layout::intrinsic_sizes(*outer, 10, page.styles, ahem) == 80, "stored 80");
                text->text = "aa bb";  // the text changes behind the memo's back
                // The outer box is asked, yet the inner one's stored 80 is stale too, so the dump
                // has a descendant to follow.
                check(problems, layout::intrinsic_sizes(*outer, 10, page.styles, ahem) == 50, "fresh 50");
                const std::string err = take();
                const std::string id = std::to_string(inner->box_id);
                // Expected both at store and now, because the edit changed only the text within
                // the child and not the list of children.
                const std::string kids = "src=None kids=[" + std::to_string(inner->children[0].box_id) + ":Anonymous:-]\n";
                // The divergence line names the outer box, while the stale descendant and the root
                // cause are the inner one. Words count from 0, so word[2] is "cc", 2 * 10 = 20
                // wide.
                for (const std::string& want : std::vector<std::string>{
                         "OMBRIX_VERIFY_INTRINSIC: divergence box_id=" + std::to_string(outer->box_id),
                         "  stale descendant depth=0 id=" + id + " node=Some(" + std::to_string(*inner->node) +
                             ") tag=Some(\"div\") type=Block kids=1 src=None text=None cached=80 fresh=50\n",
                         "  ROOT CAUSE box id=" + id + " node=Some(" + std::to_string(*inner->node) +
                             ") tag=Some(\"div\") type=Block\n",
                         "    at store: " + kids,
                         "    now:      " + kids,
                         std::string("    word[2] GONE  then \"cc\" w=20 fs=10 tight=false node=Some("),
                     })
                  check(problems, err.find(want) != std::string::npos, "missing: " + want);
                check(problems, count_of(err, "word[") == 1, "only word 2 differs");
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(IntrinsicSelfCheck, DumpedTextIsEscaped) {
  EXPECT_EXIT(run_with_switches([](Problems& problems, const std::function<std::string()>& take) {
                auto page = build_page("<div id=i>q</div>", "div{font-size:10px}");
                layout::LayoutBox* box = find_mutable(page.root, page.doc, "i");
                layout::LayoutBox* text = first_text(box);
                check(problems, box && text, "the box");
                if (!box || !text) return;
                const layout::AhemTextMeasure ahem;
                // The width is not needed; the call only stores an entry for the next one to
                // contradict.
                layout::intrinsic_sizes(*box, 10, page.styles, ahem);
                // The hex escape ends at '[', which is no hex digit. The new text is longer than
                // "q", so the next call diverges and dumps it.
                text->text = "q\x1b[2J\"\\";
                layout::intrinsic_sizes(*box, 10, page.styles, ahem);
                const std::string err = take();
                check(problems, err.find('\x1b') == std::string::npos, "no raw control character");
                check(problems, err.find("\\u{1b}[2J\\\"\\\\") != std::string::npos, "the escaped text");
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
