// The font files of the font tests, made once per test run by
// make_shot_fonts.py (fontTools, Debian's interpreter), and font roots laid
// out in temporary folders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "security/digest.h"

namespace shot::testing_fonts {

// Runs a test script on Debian's interpreter; true when it exits 0.
inline bool run_test_script(const std::string& script_and_args) {
  const std::string cmd = std::string(OMBRIX_DEBIAN_PYTHON3) + " " + OMBRIX_SHOT_TEST_DIR + "/" + script_and_args;
  return std::system(cmd.c_str()) == 0;
}

inline std::filesystem::path fonts_made_by(const std::string& script) {
  auto d = std::filesystem::path(::testing::TempDir()) / ("ombrix-shot-" + script + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(d);
  if (!run_test_script(script + " " + d.string())) ADD_FAILURE() << "fontTools could not make the test fonts";
  return d;
}

// The faces of make_shot_fonts.py and the variable fonts of make_var_fonts.py.
inline std::string made_font(const std::string& name) {
  static const std::filesystem::path dir = fonts_made_by("make_shot_fonts.py");
  return (dir / name).string();
}
inline std::string made_var_font(const std::string& name) {
  static const std::filesystem::path dir = fonts_made_by("make_var_fonts.py");
  return (dir / name).string();
}

inline std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new empty folder to serve as a font root; every call gives another path,
// so the process-wide font-file cache never holds its files already.
inline std::filesystem::path fresh_font_root() {
  static std::atomic<int> counter{0};
  auto d = std::filesystem::path(::testing::TempDir()) /
           ("ombrix-shot-root-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// Copies a made font to root/relative (making its folders).
inline void place_font(const std::filesystem::path& root, const std::string& relative, const std::string& made) {
  std::filesystem::create_directories((root / relative).parent_path());
  std::filesystem::copy_file(made_font(made), root / relative);
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace shot::testing_fonts

namespace shot::testing_fonts {

// The fonts of make_web_fonts.py.
inline std::string made_web_font(const std::string& name) {
  static const std::filesystem::path dir = fonts_made_by("make_web_fonts.py");
  return (dir / name).string();
}

inline std::string base64_text(const std::vector<uint8_t>& bytes) { return security::base64_encode(security::ByteView(bytes.data(), bytes.size())); }

// A data: URL of a made web font.
inline std::string web_font_data_url(const std::string& name) {
  return "data:font/ttf;base64," + base64_text(file_bytes(made_web_font(name)));
}

}  // namespace shot::testing_fonts
