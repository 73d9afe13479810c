#pragma once
// Where the engine finds the system's font files on Linux (Debian's
// fonts-liberation2, fonts-dejavu-core/-extra and fonts-noto-cjk). Every path
// here is relative to a font root, /usr/share/fonts/ unless a caller (a test)
// names another folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shot {

inline constexpr std::string_view kSystemFontRoot = "/usr/share/fonts/";

// What a default-set position falls back to when none of its files reads.
enum class BuiltinFallback { Text, Mono, None };

struct DefaultFontSlot {
  std::string_view role;  // "sans-serif", "monospace", "serif", "cjk"
  std::vector<std::string> candidates;  // absolute paths, best first
  BuiltinFallback fallback;
};

// The four positions of the default font set, in order 0 sans-serif,
// 1 monospace, 2 serif, 3 CJK.
std::vector<DefaultFontSlot> default_font_slots(std::string_view root = kSystemFontRoot);

// One system family: its regular file (first readable candidate wins) and the
// file names of its style faces, looked for in the folder of the regular file.
struct FamilyFiles {
  std::vector<std::string> candidates;   // absolute paths, best first
  std::vector<std::string> style_files;  // file names: bold, italic, bold italic
};

// The family of the table with this name (ASCII case-insensitive:
// "Liberation Sans", "dejavu sans mono"), or nothing.
std::optional<FamilyFiles> family_files(std::string_view name, std::string_view root = kSystemFontRoot);
// The table's family names, as written.
std::vector<std::string_view> family_names();

}  // namespace shot
