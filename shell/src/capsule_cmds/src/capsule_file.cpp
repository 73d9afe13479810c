/*
 * Keeps the record of dialog-chosen paths and does the capsule file input and output. The path
 * record is a set of window and path pairs, with each access under one mutex. Reading collects the
 * first error in a variable and closes the descriptor at a single point. Writing goes through a
 * temporary file that is renamed only once its content is complete and synced, so a failure before
 * that leaves the target untouched.
 */
#include "capsule_cmds/capsule_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "security/digest.h"
#include "security/random.h"

namespace capsule_cmds {

namespace {

std::string system_error_text(int err) { return std::strerror(err); }

// Eight random bytes become 16 hex digits, high half first, so 0xA7 adds "a7" and "x.omcap" gets
// "x.omcap.", the digits and ".tmp". Extending the full path keeps the file in the target's
// folder, which rename needs to stay within one file system.
std::string temporary_name_beside(const std::string& path) {
  static constexpr char kDigits[] = "0123456789abcdef";
  uint8_t random[8] = {};
  security::random_bytes(random);
  std::string name = path + ".";
  for (uint8_t b : random) {
    name += kDigits[b >> 4];
    name += kDigits[b & 15];
  }
  return name + ".tmp";
}

}  // namespace

void ChosenPaths::remember(std::string_view window, std::string_view path) {
  std::lock_guard lock(mutex_);
  chosen_.emplace(std::string(window), std::string(path));
}

base::Result<void> ChosenPaths::check(std::string_view window, std::string_view path) const {
  std::lock_guard lock(mutex_);
  // The path must be longer than the extension, so a bare ".omcap" is refused. The comparison is
  // byte for byte: another spelling of the same file, or ".OMCAP", does not match.
  const bool ok = path.size() > kCapsuleExtension.size() && path.ends_with(kCapsuleExtension) &&
                  chosen_.contains(std::pair<std::string, std::string>(window, path));
  if (!ok) return base::fail(std::string(kNotChosenText));
  return {};
}

void ChosenPaths::forget_window(std::string_view window) {
  std::lock_guard lock(mutex_);
  std::erase_if(chosen_, [&](const auto& entry) { return entry.first == window; });
}

std::optional<std::vector<uint8_t>> decode_canonical_base64(std::string_view text) {
  // Canonical text (RFC 4648 §3.5: padded, no white space, zero pad bits) is
  // exactly the text its bytes encode back to.
  std::optional<security::Bytes> bytes = security::base64_decode(text);
  if (!bytes || security::base64_encode(security::ByteView(bytes->data(), bytes->size())) != text) return std::nullopt;
  return bytes;
}

base::Result<std::vector<uint8_t>> read_whole_file(const std::string& path, uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::fail(system_error_text(errno));
  std::vector<uint8_t> out;
  struct stat info {};
  // Holds the first error, saved before close can change errno; a nonzero value also keeps the
  // read loop from starting.
  int err = 0;
  if (::fstat(fd, &info) != 0) {
    err = errno;
  } else if (!S_ISREG(info.st_mode)) {
    err = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    err = EFBIG;
  } else {
    out.reserve(static_cast<size_t>(info.st_size));
  }
  uint8_t chunk[65536];
  while (err == 0) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
    } else if (n == 0) {
      // The limit is tested again because the file can grow after fstat. With a limit of 100 and
      // 90 bytes held, a read of 20 gives EFBIG and appends nothing.
      break;
    } else if (out.size() + static_cast<size_t>(n) > limit) {
      err = EFBIG;
    } else {
      out.insert(out.end(), chunk, chunk + n);
    }
  }
  ::close(fd);
  if (err != 0) return base::fail(system_error_text(err));
  return out;
}

base::Result<void> write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temporary = temporary_name_beside(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return base::fail(system_error_text(errno));
  // The error number arrives by value, taken before close and unlink can overwrite errno.
  auto fail_and_remove = [&](int err) -> base::Result<void> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return base::fail(system_error_text(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_and_remove(errno);
    }
    // A write may take fewer bytes than asked, so the next one resumes at `done`.
    done += static_cast<size_t>(n);
  }
  // Syncing before the rename keeps a crash from leaving the final name on content that never
  // reached the disk.
  if (::fsync(fd) != 0) return fail_and_remove(errno);
  // The descriptor must not be closed a second time after a failed close, so this branch only
  // unlinks.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return base::fail(system_error_text(err));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    return base::fail(system_error_text(err));
  }
  // The rename itself reaches the disk with the folder's own fsync.
  const size_t slash = path.rfind('/');
  // "c.omcap" gives ".", "/c.omcap" gives "/", and "/a/c.omcap" gives "/a".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Failure to open or sync the folder is ignored, since the new file is already in place under
  // its name.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace capsule_cmds
