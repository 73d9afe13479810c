#pragma once
// The database key text and where the process keeps it.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

// A key text whose bytes are wiped when it goes away. Move-only.
class KeyText {
 public:
  KeyText() = default;
  explicit KeyText(std::string_view text);
  KeyText(KeyText&& other) noexcept;
  KeyText& operator=(KeyText&& other) noexcept;
  KeyText(const KeyText&) = delete;
  KeyText& operator=(const KeyText&) = delete;
  ~KeyText();

  KeyText copy() const { return KeyText(text_); }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  bool operator==(const KeyText& other) const { return text_ == other.text_; }

 private:
  void wipe();
  std::string text_;
};

// Fills the buffer from the system's secure random source (getrandom, then
// /dev/urandom). Stops the program when neither can fill all of it.
void fill_random_bytes(unsigned char* out, size_t size);

// 32 random bytes as 64 lower-case hexadecimal digits.
KeyText new_db_key();

// A process-wide cell set once: later sets keep the first value.
class KeyCell {
 public:
  void set_once(const KeyText& key);
  std::optional<KeyText> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<KeyText> key_;
};

// The key text that opened browser.db; empty until an open succeeded that far.
extern KeyCell DB_KEY;
// True once an open took its key from the key file rather than the credential store.
extern std::atomic<bool> KEY_FILE_FALLBACK;

}  // namespace storage
