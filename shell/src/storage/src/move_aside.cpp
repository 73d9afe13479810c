#include "storage/move_aside.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace storage {

namespace {

bool moved_path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

base::Result<std::string> move_unreadable_aside(const std::string& dir, std::string_view file,
                                                std::initializer_list<const char*> companion_suffixes, int64_t now) {
  const std::string from_base = dir + "/" + std::string(file);
  std::string name;
  for (int64_t ms = now;; ++ms) {
    name = std::string(file) + ".unreadable-" + std::to_string(ms);
    bool taken = moved_path_exists(dir + "/" + name);
    for (const char* suffix : companion_suffixes) taken = taken || moved_path_exists(dir + "/" + name + suffix);
    if (!taken) break;
  }
  auto move_one = [&](const char* suffix) -> base::Result<void> {
    std::string to = dir + "/" + name + suffix;
    if (std::rename((from_base + suffix).c_str(), to.c_str()) != 0)
      return base::fail("cannot move unreadable database: " + std::string(std::strerror(errno)));
    return {};
  };
  if (auto r = move_one(""); !r) return std::unexpected(r.error());
  for (const char* suffix : companion_suffixes) {
    if (!moved_path_exists(from_base + suffix)) continue;
    if (auto r = move_one(suffix); !r) return std::unexpected(r.error());
  }
  return name;
}

}  // namespace storage
