#pragma once
// Capsule files on disk and the rule for which paths the chrome may name:
// only a path that a file dialog returned to that window in this session,
// ending in ".omcap". The chrome's view is web content; without the rule a
// script running in it could write or read any file the user can.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace capsule_cmds {

inline constexpr std::string_view kNotChosenText = "path not chosen in a dialog";
inline constexpr std::string_view kCapsuleExtension = ".omcap";

// The paths the file dialogs answered, per window. Safe across threads.
class ChosenPaths {
 public:
  void remember(std::string_view window, std::string_view path);
  // Ok when `window` was given `path` by a dialog and it ends in ".omcap";
  // else "path not chosen in a dialog".
  base::Result<void> check(std::string_view window, std::string_view path) const;
  void forget_window(std::string_view window);

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<std::string, std::string>, std::less<>> chosen_;
};

// RFC 4648 §4 with "=" padding, canonical only: no white space, the length a
// multiple of four, padding only at the end, no set bits in the unused low
// bits of the last character. None otherwise.
std::optional<std::vector<uint8_t>> decode_canonical_base64(std::string_view text);

// The whole regular file at `path`, at most `limit` bytes (EFBIG beyond).
// Error: the system's text.
base::Result<std::vector<uint8_t>> read_whole_file(const std::string& path, uint64_t limit);

// Writes `bytes` as the whole new content of `path`: a temporary file in the
// same folder made with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600, written,
// fsync'd and renamed over `path` (a symbolic link there is replaced, never
// followed). Error: the system's text.
base::Result<void> write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace capsule_cmds
