// layout and boxes: a page's box tree as JSON lines, laid out or as generated.
#if __has_include("html/parser.h") && __has_include("layout/driver.h")
#include <functional>
#include <string>
#include <vector>

#include "box_json.h"
#include "command.h"
#include "css/length.h"
#include "css/rule_index.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "layout/box_tree.h"
#include "layout/driver.h"
#include "layout/text_measure.h"
#include "page_layout.h"

namespace {

// Prints a page's boxes as JSON lines, one object per box, parents before their children.
// run_layout walks the tree of a laid-out page and prints geometry, while run_boxes styles the
// page, builds the tree and prints it without laying it out. Both do their work in a callback that
// appends to a local string and returns an error text, where empty means success. That string is
// written out only after the error check, so a failed run prints no boxes.
void append_edges(std::string& out, const char* key, const float (&edges)[4]) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (int s = 0; s < 4; ++s) {
    if (s) out += ',';
    cli::append_json_number(out, edges[s]);
  }
  out += ']';
}

// The identity comes first and has to write at least one member without a trailing comma, because
// each key added after it starts with its own comma. The text key is left out for a box without
// text, whereas append_generated_box_line writes null there.
void append_box_line(std::string& out, const cli::BoxNamer& namer, const layout::LayoutBox& box) {
  out += '{';
  namer.append_identity(out, box);
  layout::Rect r = box.border_box();
  const std::pair<const char*, float> geometry[] = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
  for (const auto& [key, value] : geometry) {
    out += ",\"";
    out += key;
    out += "\":";
    cli::append_json_number(out, value);
  }
  append_edges(out, "margin", box.margin);
  append_edges(out, "padding", box.padding);
  append_edges(out, "border", box.border);
  if (box.text) {
    out += ",\"text\":";
    base::append_json_string(out, *box.text);
  }
  out += "}\n";
}

int run_layout(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "measure", "font-size"});
  if (!parsed) return cli::fail(parsed.error());
  const char* usage = "usage: layout FILE.html --width W [--css FILE] [--measure approx|ahem] [--font-size PX]";
  if (parsed->positional.size() != 1) return cli::fail(usage);
  auto page_args = cli::page_layout_args(*parsed, usage);
  if (!page_args) return cli::fail(page_args.error());
  std::string prefix;
  if (const std::string* fs = parsed->option("font-size")) {
    // The value is checked as a number first because its original text, not the parsed result, is
    // pasted into the rule: 20 becomes html{font-size:20px}. Negative sizes are refused, zero is
    // accepted.
    auto v = css::parse_number(*fs, false);
    if (!v || *v < 0) return cli::fail("bad font size: " + *fs);
    prefix = "html{font-size:" + *fs + "px}\n";
  }
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());

  std::string out;
  std::string error = cli::run_on_laid_out_page(
      *page, parsed->option("css"), *page_args, prefix,
      [&](const dom::Document& doc, const layout::StyledLayout& result) {
        const cli::BoxNamer namer(doc);
        std::vector<const layout::LayoutBox*> stack{&result.root};
        while (!stack.empty()) {
          const layout::LayoutBox* box = stack.back();
          stack.pop_back();
          append_box_line(out, namer, *box);
          // Children are pushed in reverse because the stack pops the last one first. For children
          // A and B, B is pushed before A, so A and its whole subtree are printed before B. The
          // explicit stack also keeps deep trees from using up call depth here.
          for (auto it = box->children.rbegin(); it != box->children.rend(); ++it) stack.push_back(&*it);
        }
        return std::string();
      });
  if (!error.empty()) return cli::fail(error);
  cli::write_stdout(out);
  return 0;
}

// Depth starts at 0 for the root and lets a reader rebuild the nesting from the flat lines, since
// a box's parent is the nearest earlier line with a depth one less. Depth, text and flags are
// present on every line; the keys after them appear only when they carry something.
void append_generated_box_line(std::string& out, const cli::BoxNamer& namer, const layout::LayoutBox& box,
                               size_t depth) {
  out += "{\"depth\":" + std::to_string(depth) + ",";
  namer.append_identity(out, box);
  out += ",\"text\":";
  if (box.text)
    base::append_json_string(out, *box.text);
  else
    out += "null";
  out += ",\"flags\":[";
  const std::pair<const char*, bool> flags[] = {{"space_before", box.space_before != 0},
                                                {"preformatted", box.preformatted != 0},
                                                {"preformatted_wrap", box.preformatted_wrap != 0},
                                                {"image_missing", box.image_missing != 0}};
  // The comma depends on whether a name was already written, not on the position in the table,
  // since unset flags are skipped. With only preformatted and image_missing set, the result is
  // ["preformatted","image_missing"].
  bool first = true;
  for (const auto& [name, set] : flags) {
    if (!set) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += '"';
  }
  out += ']';
  if (box.paint_hint) {
    out += ",\"hint\":";
    base::append_json_string(out, *box.paint_hint);
  }
  // Defaults are omitted to keep lines short, so a reader must take a missing ordinal as 0 and a
  // missing colspan or rowspan as 1.
  if (box.list_ordinal != 0) out += ",\"ordinal\":" + std::to_string(box.list_ordinal);
  if (box.colspan != 1) out += ",\"colspan\":" + std::to_string(box.colspan);
  if (box.rowspan != 1) out += ",\"rowspan\":" + std::to_string(box.rowspan);
  if (box.intrinsic_size) {
    out += ",\"intrinsic\":[";
    cli::append_json_number(out, box.intrinsic_size->first);
    out += ',';
    cli::append_json_number(out, box.intrinsic_size->second);
    out += ']';
  }
  out += "}\n";
}

int run_boxes(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: boxes FILE.html [--css FILE] [--width W]");
  // The width matters even without layout because it is an input to styling; this constant stands
  // in when --width is absent.
  float width = css::kUnboundedViewportWidth;
  if (const std::string* w = parsed->option("width")) {
    auto v = css::parse_number(*w, false);
    if (!v || *v < 0) return cli::fail("bad width: " + *w);
    width = *v;
  }
  auto page = cli::read_input(&parsed->positional[0]);
  if (!page) return cli::fail(page.error());
  std::string out;
  std::string error = cli::run_on_page(*page, parsed->option("css"), [&](const dom::Document& doc, const std::string& sheet) {
    css::StyleTable styles = css::style_document(doc, sheet, width);
    layout::LayoutBox root = layout::build_box_tree(doc, styles);
    const cli::BoxNamer namer(doc);
    // The stack holds pointers into root, which is local to the callback, so the walk has to
    // finish before the callback returns.
    std::vector<std::pair<const layout::LayoutBox*, size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
      auto [box, depth] = stack.back();
      stack.pop_back();
      append_generated_box_line(out, namer, *box, depth);
      for (auto it = box->children.rbegin(); it != box->children.rend(); ++it) stack.push_back({&*it, depth + 1});
    }
    return std::string();
  });
  if (!error.empty()) return cli::fail(error);
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("boxes", "boxes FILE.html [--css FILE] [--width W]",
                   "print the box tree of a page before layout as JSON lines", run_boxes);
OMBRIX_CLI_COMMAND("layout", "layout FILE.html --width W [--css FILE] [--measure approx|ahem] [--font-size PX]",
                   "lay a page out and print its boxes as JSON lines (border boxes in CSS px)", run_layout);
#endif
