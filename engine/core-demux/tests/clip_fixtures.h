#pragma once
// Test clips made at run time with Debian's ffmpeg and mkvmerge (installed
// by scripts/install-deps.sh) in a fresh temporary folder per process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file.h"

namespace clip_fixtures {

// The folder is removed when the test program ends.
struct ClipDir {
  std::string path;
  ClipDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ombrix-clips-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
  }
  ~ClipDir() { std::filesystem::remove_all(path); }
};

inline const std::string& scratch_dir() {
  static const ClipDir dir;
  return dir.path;
}

// Runs `command` (with {out} replaced by the clip's path) once per process
// and returns the clip's path; a failing tool ends the test as a failure.
inline std::string make_clip(const std::string& name, const std::string& command) {
  const std::string path = scratch_dir() + "/" + name;
  if (access(path.c_str(), R_OK) == 0) return path;
  std::string cmd = command;
  for (auto at = cmd.find("{out}"); at != std::string::npos; at = cmd.find("{out}")) cmd.replace(at, 5, path);
  if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0 || access(path.c_str(), R_OK) != 0)
    throw std::runtime_error("could not make test clip " + name + " (ffmpeg, mkvtoolnix: scripts/install-deps.sh)");
  return path;
}

// A VP8 WebM of `seconds` of ffmpeg's moving test picture, a keyframe every
// `gop` frames.
inline std::string vp8_webm(int width, int height, double seconds, int gop = 5, int rate = 25) {
  const std::string name = "vp8-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                           std::to_string(static_cast<int>(seconds * 1000)) + "-g" + std::to_string(gop) + ".webm";
  return make_clip(name, "ffmpeg -nostdin -hide_banner -y -f lavfi -i testsrc2=size=" + std::to_string(width) + "x" +
                             std::to_string(height) + ":rate=" + std::to_string(rate) + " -t " + std::to_string(seconds) +
                             " -c:v libvpx -deadline realtime -cpu-used 8 -b:v 400k -g " + std::to_string(gop) +
                             " -threads 1 {out}");
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
  auto text = base::read_file(path);
  if (!text) throw std::runtime_error("cannot read " + path);
  return {text->begin(), text->end()};
}

}  // namespace clip_fixtures
