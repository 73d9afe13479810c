#include "shot/system_font_table.h"

#include <array>

#include "base/ascii.h"

namespace shot {

namespace {

// Debian moved Liberation 2 to its own folder; older systems keep the same
// names under truetype/liberation/.
constexpr std::array<std::string_view, 2> kLiberationFolders = {"truetype/liberation2/", "truetype/liberation/"};
constexpr std::string_view kDejaVuFolder = "truetype/dejavu/";

struct FamilyRow {
  std::string_view name;
  bool liberation;          // in both Liberation folders, else DejaVu's
  std::string_view stem;    // file name without extension
  std::string_view regular; // suffix of the regular face's file
  std::array<std::string_view, 3> styles;  // suffixes: bold, italic, bold italic
};

constexpr std::array<FamilyRow, 6> kSystemFamilyRows = {{
    {"Liberation Sans", true, "LiberationSans", "-Regular", {"-Bold", "-Italic", "-BoldItalic"}},
    {"Liberation Serif", true, "LiberationSerif", "-Regular", {"-Bold", "-Italic", "-BoldItalic"}},
    {"Liberation Mono", true, "LiberationMono", "-Regular", {"-Bold", "-Italic", "-BoldItalic"}},
    {"DejaVu Sans", false, "DejaVuSans", "", {"-Bold", "-Oblique", "-BoldOblique"}},
    {"DejaVu Sans Mono", false, "DejaVuSansMono", "", {"-Bold", "-Oblique", "-BoldOblique"}},
    {"DejaVu Serif", false, "DejaVuSerif", "", {"-Bold", "-Italic", "-BoldItalic"}},
}};

std::string join_font_path(std::string_view root, std::string_view folder, std::string_view file) {
  std::string path(root);
  if (!path.empty() && path.back() != '/') path += '/';
  path += folder;
  path += file;
  return path;
}

std::string regular_file_name(const FamilyRow& row) {
  return std::string(row.stem) + std::string(row.regular) + ".ttf";
}

// The regular-face candidates of a family: both Liberation folders, or DejaVu's.
std::vector<std::string> family_candidates(const FamilyRow& row, std::string_view root) {
  std::vector<std::string> out;
  if (row.liberation) {
    for (std::string_view folder : kLiberationFolders) out.push_back(join_font_path(root, folder, regular_file_name(row)));
  } else {
    out.push_back(join_font_path(root, kDejaVuFolder, regular_file_name(row)));
  }
  return out;
}

const FamilyRow& family_row(std::string_view name) {
  for (const FamilyRow& row : kSystemFamilyRows)
    if (row.name == name) return row;
  return kSystemFamilyRows[0];
}

}  // namespace

std::vector<DefaultFontSlot> default_font_slots(std::string_view root) {
  auto first_then = [&](std::string_view first_family, std::string_view then_family) {
    std::vector<std::string> out = family_candidates(family_row(first_family), root);
    for (std::string& path : family_candidates(family_row(then_family), root)) out.push_back(std::move(path));
    return out;
  };
  // Browsers on Debian draw sans-serif and serif with the Liberation faces
  // (their defaults, Arial and Times New Roman, map to them) and monospace
  // with the system's own monospace face, DejaVu Sans Mono.
  std::vector<DefaultFontSlot> slots;
  slots.push_back({"sans-serif", first_then("Liberation Sans", "DejaVu Sans"), BuiltinFallback::Text});
  slots.push_back({"monospace", first_then("DejaVu Sans Mono", "Liberation Mono"), BuiltinFallback::Mono});
  slots.push_back({"serif", first_then("Liberation Serif", "DejaVu Serif"), BuiltinFallback::Text});
  slots.push_back({"cjk", {join_font_path(root, "opentype/noto/", "NotoSansCJK-Regular.ttc")}, BuiltinFallback::None});
  return slots;
}

std::optional<FamilyFiles> family_files(std::string_view name, std::string_view root) {
  for (const FamilyRow& row : kSystemFamilyRows) {
    if (!base::equals_ignore_ascii_case(row.name, name)) continue;
    FamilyFiles files;
    files.candidates = family_candidates(row, root);
    for (std::string_view style : row.styles) files.style_files.push_back(std::string(row.stem) + std::string(style) + ".ttf");
    return files;
  }
  return std::nullopt;
}

std::vector<std::string_view> family_names() {
  std::vector<std::string_view> names;
  for (const FamilyRow& row : kSystemFamilyRows) names.push_back(row.name);
  return names;
}

}  // namespace shot
