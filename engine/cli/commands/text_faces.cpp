// fonts [CSSFILE]: loads the web fonts of a style text (file or standard
//   input; no base URL, no network), resolves the system families it names,
//   and prints the registry entries "face slot=N family="..." w=W i=BOOL",
//   then "faces N".
// measure [--css FILE] --family LIST --size PX [--weight W] [--italic] [TEXT...]:
//   the same faces with LIST scanned as a font-family declaration too; prints
//   "WIDTH ASCENT DESCENT" for each TEXT (or each line of standard input).
#include <charconv>
#include <cmath>
#include <cstdio>

#include "command.h"
#include "shot/face_registry.h"
#include "base/float_text.h"
#include "base/file.h"
#include "layout/font_faces.h"
#include "shot/font_set.h"
#include "shot/text_measurer.h"

namespace {

struct PageFaces {
  shot::FacesList faces;
  std::vector<shot::FaceEntry> entries;
};

base::Result<PageFaces> set_up_page_faces(std::string_view css) {
  auto faces = shot::parse_font_set(shot::load_font_set());
  if (!faces) return std::unexpected(faces.error());
  PageFaces out{std::move(*faces), {}};
  out.entries = shot::install_web_faces(out.faces, shot::load_web_fonts(css, std::nullopt, false));
  shot::resolve_system_fonts(out.faces, css, out.entries);
  return out;
}

int run_fonts(cli::Args args) {
  if (args.size() > 1) return cli::fail("usage: fonts [CSSFILE]");
  auto input = cli::read_input(args.empty() ? nullptr : &args[0]);
  if (!input) return cli::fail(input.error());
  auto page = set_up_page_faces(*input);
  if (!page) return cli::fail(page.error());
  std::string out;
  for (const shot::FaceEntry& entry : page->entries) out += shot::face_entry_line(entry) + "\n";
  out += "faces " + std::to_string(page->faces.size()) + "\n";
  cli::write_stdout(out);
  return 0;
}

template <class T>
bool parse_number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

int run_measure(cli::Args args) {
  constexpr const char* kUsage = "usage: measure [--css FILE] --family LIST --size PX [--weight W] [--italic] [TEXT...]";
  auto parsed = cli::parse_args(args, {"css", "family", "size", "weight"}, {"italic"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* family = parsed->option("family");
  const std::string* size_text = parsed->option("size");
  if (!family || !size_text) return cli::fail(kUsage);
  float size = 0;
  if (!parse_number(*size_text, size) || !std::isfinite(size) || size < 0) return cli::fail("measure: bad --size");
  uint16_t weight = 400;
  if (const std::string* w = parsed->option("weight"); w && (!parse_number(*w, weight) || weight < 1 || weight > 1000))
    return cli::fail("measure: bad --weight");
  std::string css;
  if (const std::string* path = parsed->option("css")) {
    auto text = base::read_file(*path);
    if (!text) return cli::fail(text.error());
    css = std::move(*text);
  }
  css += "\nx{font-family:" + *family + "}\n";
  auto page = set_up_page_faces(css);
  if (!page) return cli::fail(page.error());
  const layout::FontFamily face = layout::resolve_face(*family, weight, parsed->has_flag("italic")).family;
  shot::TextMeasurer measurer(std::move(page->faces));
  std::string out;
  auto measure_line = [&](std::string_view text) {
    const layout::VerticalMetrics v = measurer.vertical_metrics(size, face);
    out += base::format_f32(measurer.measure(text, size, weight >= 600, face)) + " " + base::format_f32(v.ascent) +
           " " + base::format_f32(v.descent) + "\n";
  };
  if (!parsed->positional.empty()) {
    for (const std::string& text : parsed->positional) measure_line(text);
  } else {
    // Each line of standard input; a last line without its newline counts.
    auto input = cli::read_input(nullptr);
    if (!input) return cli::fail(input.error());
    std::string_view rest = *input;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      measure_line(line);
    }
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("fonts", "fonts [CSSFILE]", "the web and system font faces a style text resolves to", run_fonts);
OMBRIX_CLI_COMMAND("measure", "measure [--css FILE] --family LIST --size PX [--weight W] [--italic] [TEXT...]",
                   "text widths and line metrics over the resolved faces", run_measure);
