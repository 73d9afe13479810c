#pragma once
// Process-wide cache of system font-file reads: each path is read from disk at
// most once per process, and a path whose read failed stays absent.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "paint/font_face.h"

namespace shot {

// The first candidate whose file could be read, as (path, a copy of its bytes).
std::optional<std::pair<std::string, std::vector<uint8_t>>> read_font_file_cached(
    std::span<const std::string> candidates);

// The same file's bytes as the cache holds them, shared rather than copied:
// they never change, and a large collection is not copied per render.
std::optional<std::pair<std::string, paint::FontFace::SharedBytes>> read_font_file_shared(
    std::span<const std::string> candidates);

// A whole file, read directly (not cached); nothing when it cannot be read.
std::optional<std::vector<uint8_t>> read_font_file(const std::string& path);

}  // namespace shot
