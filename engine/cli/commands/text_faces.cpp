// fonts [CSSFILE]: loads the web fonts of a style text (file or standard
//   input; no base URL, no network), resolves the system families it names,
//   and prints the registry entries "face slot=N family="..." w=W i=BOOL",
//   then "faces N".
#include <cstdio>

#include "command.h"
#include "shot/face_registry.h"
#include "shot/font_set.h"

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

}  // namespace

OMBRIX_CLI_COMMAND("fonts", "fonts [CSSFILE]", "the web and system font faces a style text resolves to", run_fonts);
