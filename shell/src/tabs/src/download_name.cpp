#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tabs/tab_callbacks.h"
#include "url/url.h"

namespace tabs {

namespace {

constexpr size_t kMaxNameBytes = 255;  // NAME_MAX of the common Linux file systems
constexpr int kMaxAttempts = 10000;

// The longest prefix of at most `limit` bytes that ends on a UTF-8 boundary.
std::string_view utf8_prefix(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// "report.pdf" -> "report" + ".pdf"; ".bashrc" and "README" have no extension.
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string numbered_name(std::string_view name, int n) {
  auto [stem, ext] = split_extension(name);
  if (stem.empty()) stem = "download";
  const std::string suffix = " (" + std::to_string(n) + ")";
  // Keep the whole candidate inside the name limit: shorten the stem first.
  const size_t room = kMaxNameBytes > suffix.size() + ext.size() ? kMaxNameBytes - suffix.size() - ext.size() : 0;
  std::string out(utf8_prefix(stem, room));
  out += suffix;
  out += ext;
  return std::string(utf8_prefix(out, kMaxNameBytes));
}

}  // namespace

std::optional<std::string> clean_download_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || b < 0x20 || b == 0x7F) continue;
    out += c;
  }
  out = std::string(utf8_prefix(out, kMaxNameBytes));
  if (out.empty() || out == "." || out == "..") return std::nullopt;
  return out;
}

std::string download_file_name(std::string_view url, std::string_view suggested_name) {
  // Only the file-name part of a suggested path.
  if (size_t slash = suggested_name.rfind('/'); slash != std::string_view::npos)
    suggested_name.remove_prefix(slash + 1);
  if (auto name = clean_download_name(suggested_name)) return *name;
  if (auto parsed = url::parse(url); parsed && !parsed->path.opaque && !parsed->path.segments.empty())
    if (auto name = clean_download_name(parsed->path.segments.back())) return *name;
  return "download";
}

base::Result<std::string> reserve_download_path(std::string_view dir, std::string_view name) {
  std::string base_dir(dir);
  if (!base_dir.empty() && base_dir.back() != '/') base_dir += '/';
  for (int n = 0; n <= kMaxAttempts; ++n) {
    const std::string candidate = base_dir + (n == 0 ? std::string(name) : numbered_name(name, n));
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    // Anything at the name, a link included, moves on to the next number.
    if (errno != EEXIST && errno != ELOOP) return base::fail(std::string("cannot create ") + candidate + ": " + std::strerror(errno));
  }
  return base::fail("no free file name for " + std::string(name));
}

}  // namespace tabs
