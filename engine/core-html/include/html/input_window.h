#pragma once
// The tokenizer's input stream (HTML §13.2.3.5): the UTF-8 text decoded into
// scalar values with CR LF and lone CR normalised to LF, a window at a time so
// a large page never sits in memory at four bytes a character. Positions count
// characters from the start of the whole text.
#include <cstddef>
#include <string>
#include <string_view>

namespace html {

class InputWindow {
 public:
  explicit InputWindow(std::string_view text);

  // Characters in the whole text.
  size_t size() const { return total_; }
  // The character at `i`, which must lie in the window.
  char32_t operator[](size_t i) const { return chars_[i - base_]; }
  const char32_t* at(size_t i) const { return chars_.data() + (i - base_); }
  // One past the last character decoded so far.
  size_t window_end() const { return base_ + chars_.size(); }

  // Makes the `ahead` characters from `from` readable (as many as the text
  // has); characters before `from` may be dropped.
  void ensure(size_t from, size_t ahead) {
    if (from + ahead > window_end() && window_end() < total_) slide(from, ahead);
  }

 private:
  void slide(size_t from, size_t ahead);

  std::string bytes_;
  size_t next_byte_ = 0;
  std::u32string chars_;
  size_t base_ = 0;
  size_t total_ = 0;
};

}  // namespace html
