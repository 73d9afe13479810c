// font-set [--root DIR]: the default font set, one line per position,
//   "POSITION PATH" or "POSITION builtin-text|builtin-mono".
// font-faces FILE: the faces of a font file, "INDEX WEIGHT upright|italic".
// font-family NAME [--root DIR]: the ranked faces of a system family, best
//   first, "PATH INDEX WEIGHT upright|italic" (nothing for an unknown name).
// --root names another font root than /usr/share/fonts/.
#include <cstdio>

#include "command.h"
#include "shot/font_faces.h"
#include "shot/font_set.h"
#include "shot/system_font_table.h"

namespace {

const char* style_word(bool italic) { return italic ? "italic" : "upright"; }

std::string_view font_root_option(const cli::ParsedArgs& parsed) {
  const std::string* root = parsed.option("root");
  return root ? std::string_view(*root) : shot::kSystemFontRoot;
}

int run_font_set(cli::Args args) {
  auto parsed = cli::parse_args(args, {"root"});
  if (!parsed || !parsed->positional.empty()) return cli::fail("usage: font-set [--root DIR]");
  const auto set = shot::load_font_set_entries(font_root_option(*parsed));
  for (size_t i = 0; i < set.size(); ++i) std::printf("%zu %s\n", i, set[i].origin.c_str());
  return 0;
}

int run_font_faces(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: font-faces FILE");
  auto input = cli::read_input(&args[0]);
  if (!input) return cli::fail(input.error());
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size());
  for (const shot::FontFileFace& face : shot::list_font_faces(bytes))
    std::printf("%u %u %s\n", face.index, unsigned{face.weight}, style_word(face.italic));
  return 0;
}

int run_font_family(cli::Args args) {
  auto parsed = cli::parse_args(args, {"root"});
  if (!parsed || parsed->positional.size() != 1) return cli::fail("usage: font-family NAME [--root DIR]");
  auto family = shot::family_files(parsed->positional[0], font_root_option(*parsed));
  if (!family) return 0;
  for (const shot::SystemFace& face : shot::load_family_faces(*family))
    std::printf("%s %u %u %s\n", face.path.c_str(), face.index, unsigned{face.weight}, style_word(face.italic));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("font-set", "font-set [--root DIR]", "the default font files, one per position", run_font_set);
OMBRIX_CLI_COMMAND("font-faces", "font-faces FILE", "the faces of a font file with their weight and style",
                   run_font_faces);
OMBRIX_CLI_COMMAND("font-family", "font-family NAME [--root DIR]", "the ranked faces of a system font family",
                   run_font_family);
