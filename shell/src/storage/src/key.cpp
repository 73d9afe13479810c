/*
 * Creates random key material and holds the database key in memory. KeyText owns a key's
 * characters and overwrites them when it is destroyed or assigned over, and KeyCell shares one key
 * between threads by handing out copies under a mutex. fill_random_bytes also supplies the ids in
 * highlights.cpp.
 */
#include "storage/key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>

#include "base/invariant.h"

namespace storage {

KeyCell DB_KEY;
std::atomic<bool> KEY_FILE_FALLBACK{false};

KeyText::KeyText(std::string_view text) {
  text_.reserve(text.size() + 1);  // one allocation, so no stale copy is left behind by growth
  text_.assign(text);
}

KeyText::KeyText(KeyText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

KeyText& KeyText::operator=(KeyText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

KeyText::~KeyText() { wipe(); }

// Overwrites before clearing, because clear alone leaves the characters in memory. OPENSSL_cleanse
// is a write the compiler does not optimise away.
void KeyText::wipe() {
  if (!text_.empty()) OPENSSL_cleanse(text_.data(), text_.size());
  text_.clear();
}

namespace {

size_t fill_from_getrandom(unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(out + done, size - done, 0);
    // A signal can interrupt the call before it delivers anything, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t fill_from_urandom(unsigned char* out, size_t size) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done;
}

}  // namespace

// If getrandom falls short, /dev/urandom fills the whole buffer again from its start. The check
// fails unless one source delivers every byte.
void fill_random_bytes(unsigned char* out, size_t size) {
  if (fill_from_getrandom(out, size) == size) return;
  base::check(fill_from_urandom(out, size) == size, "the secure random source cannot deliver bytes");
}

// 32 random bytes become 64 hex digits; the byte 0xa7 at index 1 fills positions 2 and 3 with
// "a7".
KeyText new_db_key() {
  unsigned char bytes[32];
  fill_random_bytes(bytes, sizeof bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  char text[64];
  for (size_t i = 0; i < sizeof bytes; ++i) {
    text[2 * i] = kHex[bytes[i] >> 4];
    text[2 * i + 1] = kHex[bytes[i] & 15];
  }
  KeyText key(std::string_view(text, sizeof text));
  OPENSSL_cleanse(bytes, sizeof bytes);
  OPENSSL_cleanse(text, sizeof text);
  return key;
}

// The first key stays; later calls have no effect.
void KeyCell::set_once(const KeyText& key) {
  std::lock_guard lock(mutex_);
  if (!key_) key_ = key.copy();
}

std::optional<KeyText> KeyCell::get() const {
  std::lock_guard lock(mutex_);
  if (!key_) return std::nullopt;
  return key_->copy();
}

}  // namespace storage
