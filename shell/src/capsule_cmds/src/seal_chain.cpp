/*
 * Finds the chain file and runs the read, seal and append sequence on it as one exclusive step. A
 * process-wide mutex is taken first, then the file lock, and both last until the new row is
 * written or an error returns. The sealer runs in between, with the link derived from the text
 * just read.
 */
#include "capsule_cmds/seal_chain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/utf8.h"
#include "shell/paths.h"

namespace capsule_cmds {

namespace {

std::mutex& seal_chain_mutex() {
  static std::mutex m;
  return m;
}

std::string seal_chain_error(int err) { return "seal chain: " + std::string(std::strerror(err)); }

// The open chain file, closed (and so unlocked) when it goes.
class LockedChainFile {
 public:
  explicit LockedChainFile(int fd) : fd_(fd) {}
  // A copy would close the same descriptor twice, and the second close could hit an unrelated file
  // opened meanwhile.
  LockedChainFile(const LockedChainFile&) = delete;
  LockedChainFile& operator=(const LockedChainFile&) = delete;
  ~LockedChainFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The whole file from its start; none when it cannot be read or is not UTF-8.
std::optional<std::string> read_chain_text(int fd) {
  std::string text;
  char buf[8192];
  off_t at = 0;
  for (;;) {
    // Reads at an explicit offset, advanced by what actually arrived, so short reads are fine.
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  if (!base::utf8_valid(text)) return std::nullopt;
  return text;
}

base::Result<void> append_chain_line(int fd, const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(seal_chain_error(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

std::optional<std::string> seal_chain_path(const std::optional<std::string>& data_dir) {
  if (data_dir) return *data_dir + "/" + std::string(kSealChainFile);
  auto dir = shell::app_data_dir();
  if (!dir) return std::nullopt;
  return *dir + "/" + std::string(kSealChainFile);
}

base::Result<ChainRow> seal_into_chain(const std::optional<std::string>& path, const ChainSealer& seal) {
  if (!path) return seal(shot::ChainLink{});
  // Declared before the file, so it is released last, after the descriptor is closed. The mutex is
  // not recursive: a sealer must not call back in here with a path.
  std::lock_guard process_lock(seal_chain_mutex());
  std::error_code ignored;
  // The result can be ignored because the open below fails if the folder is really missing. A bare
  // file name has no parent to create and still opens.
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ignored);
  LockedChainFile file(::open(path->c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (file.fd() < 0) return base::fail(seal_chain_error(errno));
  // Waits for other holders; a signal only restarts the wait.
  while (::flock(file.fd(), LOCK_EX) != 0)
    if (errno != EINTR) return base::fail(seal_chain_error(errno));
  const std::optional<std::string> text = read_chain_text(file.fd());
  const shot::ChainLink link = text ? chain_link_from_text(*text) : shot::ChainLink{};
  // Both locks are held for the whole sealer call, so other captures on this chain wait until it
  // ends. Its error returns before anything is appended.
  auto row = seal(link);
  if (!row) return row;
  if (auto w = append_chain_line(file.fd(), row->to_line() + "\n"); !w) return std::unexpected(w.error());
  return row;
}

}  // namespace capsule_cmds
