// The faces of the text tests: DejaVu from fonts-dejavu-core, and faces cut
// from it with fontTools once per test run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "paint/font_face.h"

namespace paint::testing_fonts {

inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

inline FontFace load(const std::string& path) {
  auto face = FontFace::from_file(path);
  if (!face) ADD_FAILURE() << face.error();
  return std::move(*face);
}
inline FontFace dejavu(const std::string& name) { return load(kDejaVu + name + ".ttf"); }

// The folder holding sans-without-b.ttf and mono-kern.ttf.
inline const std::filesystem::path& cut_faces_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::path(::testing::TempDir()) / ("ombrix-text-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    const std::string cmd = std::string(OMBRIX_DEBIAN_PYTHON3) + " " + OMBRIX_PAINT_TEST_DIR +
                            "/make_text_fonts.py " + d.string();
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "fontTools could not cut the test faces";
    return d;
  }();
  return dir;
}
inline FontFace cut(const std::string& name) { return load((cut_faces_dir() / name).string()); }

}  // namespace paint::testing_fonts
