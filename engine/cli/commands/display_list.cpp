// dl [--bounds | --translate DX DY] [FILE]: reads a display list in its text
// form and prints it in canonical form, one top-level item per line; with
// --bounds one line of geometric and paint bounds per item, with --translate
// the list moved by (DX, DY).
#include <charconv>
#include <string>

#include "command.h"
#include "paint/display_list_text.h"
#include "paint/item_bounds.h"

namespace {

bool parse_offset(const std::string& text, float& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

void write_bounds_line(size_t index, const paint::DisplayItem& item, std::string& out) {
  paint::StringSink sink(out);
  out += std::to_string(index);
  for (const paint::RectBounds& b : {paint::item_bounds(item), paint::item_paint_bounds(item)}) {
    for (float v : {b.min_x, b.min_y, b.max_x, b.max_y}) {
      out += ' ';
      paint::write_f32(v, sink);
    }
  }
  out += '\n';
}

int run_dl(cli::Args args) {
  const char* usage = "usage: dl [--bounds | --translate DX DY] [FILE]";
  bool bounds = false, translate = false;
  float dx = 0, dy = 0;
  const std::string* path = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--bounds") {
      bounds = true;
    } else if (args[i] == "--translate") {
      if (i + 2 >= args.size()) return cli::fail(usage);
      if (!parse_offset(args[i + 1], dx) || !parse_offset(args[i + 2], dy)) return cli::fail("dl: bad offset");
      translate = true;
      i += 2;
    } else if (!path) {
      path = &args[i];
    } else {
      return cli::fail(usage);
    }
  }
  if (bounds && translate) return cli::fail(usage);
  auto input = cli::read_input(path);
  if (!input) return cli::fail(input.error());
  auto list = paint::parse_display_list(*input);
  if (!list) return cli::fail(list.error());
  std::string out;
  if (bounds) {
    for (size_t i = 0; i < list->size(); ++i) write_bounds_line(i, (*list)[i], out);
  } else {
    if (translate)
      for (paint::DisplayItem& item : *list) item = paint::translate_item(std::move(item), dx, dy);
    out = paint::display_list_text(*list);
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("dl", "dl [--bounds | --translate DX DY] [FILE]",
                   "print a display list in canonical text form, its item bounds, or the list moved", run_dl);
