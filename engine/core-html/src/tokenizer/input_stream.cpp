/*
 * Decodes UTF-8 text into a sliding window of characters, with CR and CR LF turned into one LF.
 * The constructor decodes everything once to count the characters, then fills the first window.
 * Each slide drops characters before its start and decodes on from next_byte_.
 */
#include "html/input_window.h"

#include "base/utf8.h"

namespace html {

namespace {

// Decodes characters from `pos` until `sink` returns false or the text ends.
template <class Sink>
size_t decode_input_from(std::string_view text, size_t pos, Sink sink) {
  const size_t n = text.size();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < n) {
    unsigned char b = bytes[pos];
    char32_t c;
    if (b >= 0x80) {
      c = base::utf8_next(text, pos);
    } else if (b == '\r') {
      c = '\n';
      ++pos;
      if (pos < n && bytes[pos] == '\n') ++pos;
    } else {
      c = b;
      ++pos;
    }
    if (!sink(c)) break;
  }
  return pos;
}

// Characters decoded per slide of the window.
constexpr size_t kWindowChars = size_t{1} << 16;

}  // namespace

InputWindow::InputWindow(std::string_view text) : bytes_(text) {
  decode_input_from(bytes_, 0, [this](char32_t) {
    ++total_;
    return true;
  });
  chars_.reserve(kWindowChars + 256);
  slide(0, 0);
}

void InputWindow::slide(size_t from, size_t ahead) {
  chars_.erase(0, from - base_);
  base_ = from;
  const size_t want = ahead + kWindowChars;
  if (chars_.size() >= want) return;
  next_byte_ = decode_input_from(bytes_, next_byte_, [this, want](char32_t c) {
    chars_.push_back(c);
    return chars_.size() < want;
  });
  // With the last character decoded the bytes are no longer needed; a later slide finds next_byte_
  // at or past the end and adds nothing.
  if (window_end() == total_) bytes_ = std::string();
}

}  // namespace html
