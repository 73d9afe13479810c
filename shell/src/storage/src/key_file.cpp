/*
 * Reads and writes the file that holds the database key. Reading limits the size, checks the
 * encoding and trims blanks, wiping its buffers on the way. Writing goes through a temporary file
 * in the same directory that is renamed over the target, so a reader sees either the old file or
 * the complete new one.
 */
#include "key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>

#include "base/unicode.h"
#include "base/utf8.h"

namespace storage {

namespace {

// Reads at most `limit` bytes; the file is never larger than a key plus blanks
// unless someone put something else there, which then is not a key.
std::optional<std::string> read_small_key_file(const std::string& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  // Room for the largest accepted content up front, so that appending never reallocates and leaves
  // key characters in freed memory.
  text.reserve(limit + 1);
  char buf[512];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (text.size() + static_cast<size_t>(n) > limit) {
      ok = false;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  OPENSSL_cleanse(buf, sizeof buf);
  ::close(fd);
  if (!ok) {
    OPENSSL_cleanse(text.data(), text.size());
    return std::nullopt;
  }
  return text;
}

// A fresh random suffix; a stale temporary file from a crash never blocks the write.
std::string key_file_temp_name(const std::string& dir) {
  // The 16 hex digits come from a newly generated key made just for this name, not from the key
  // being stored.
  return dir + "/.dbkey.tmp-" + std::string(new_db_key().view().substr(0, 16));
}

// Makes the rename itself durable: on Linux, syncing a file does not guarantee that its directory
// entry has reached the disk.
base::Result<void> sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return base::fail(std::strerror(errno));
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0) return base::fail(std::strerror(err));
  return {};
}

}  // namespace

// A file that is unreadable, too large, not valid UTF-8 or blank gives nullopt, without telling
// these cases apart.
std::optional<KeyText> read_key_file(const std::string& path) {
  std::optional<std::string> text = read_small_key_file(path, 64 * 1024);
  if (!text) return std::nullopt;
  std::optional<KeyText> key;
  if (base::utf8_valid(*text)) {
    std::string_view trimmed = base::trim_white_space(*text);
    if (!trimmed.empty()) key = KeyText(trimmed);
  }
  OPENSSL_cleanse(text->data(), text->size());
  return key;
}

base::Result<void> write_key_file(const std::string& dir, const std::string& path, const KeyText& key) {
  std::string temp = key_file_temp_name(dir);
  // O_EXCL refuses an existing name, and mode 0600 limits the file to its owner from the moment it
  // is created.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return base::fail("cannot create key file: " + std::string(std::strerror(errno)));
  std::string_view bytes = key.view();
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  int err = errno;
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  if (!ok) err = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return base::fail("cannot write key file: " + std::string(std::strerror(err)));
  }
  // An error from here comes after the rename, so the new key file is already in place.
  return sync_directory(dir);
}

}  // namespace storage
