// The character reference states, HTML §13.2.5.72–80, without the ambiguous
// ampersand state: a name that matches no reference goes back to the return
// state unread, which reads it as ordinary characters and gives the same text.
#include <limits>

#include "html/char_refs.h"
#include "html/tokenizer.h"
#include "input_stream.h"
#include "text_append.h"

namespace html {

namespace {

using S = TokenizerState;

// kEof is 0xFFFFFFFF and falls outside each of these ranges, so the end of the input counts as
// neither digit nor letter.
constexpr bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(char32_t c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr int hex_value(char32_t c) {
  if (is_digit(c)) return static_cast<int>(c - '0');
  // Setting bit 0x20 folds upper case onto lower: 'F' is 0x46, becomes 0x66 and gives 15. No other
  // character lands in 'a' to 'f' this way.
  char32_t l = c | 0x20;
  if (l >= 'a' && l <= 'f') return static_cast<int>(l - 'a' + 10);
  return -1;
}

// Sticks at the 32-bit maximum, so a long run of digits cannot wrap round to a valid code point;
// numeric_char_ref turns the maximum into U+FFFD.
uint32_t saturating_digit_step(uint32_t code, uint32_t base, uint32_t digit) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  uint64_t next = static_cast<uint64_t>(code) * base + digit;
  return next > kMax ? kMax : static_cast<uint32_t>(next);
}

}  // namespace

bool HtmlTokenizer::in_attribute_value() const {
  return return_state_ == S::AttributeValueDoubleQuoted || return_state_ == S::AttributeValueSingleQuoted ||
         return_state_ == S::AttributeValueUnquoted;
}

// Sends temp_buffer_, raw or decoded, to where the reference stood. return_state_ makes the
// choice, so it must be set before the reference states are entered.
void HtmlTokenizer::flush_char_ref() {
  if (in_attribute_value())
    attr_value_ += temp_buffer_;
  else
    pending_text_ += temp_buffer_;
  temp_buffer_.clear();
}

void HtmlTokenizer::named_char_ref_state() {
  // The window: up to the longest key's length of characters that can be part
  // of a key (keys are ASCII letters and digits, with ";" only at their end).
  char window[kLongestNamedCharRef];
  // The state is entered with the first letter unread, so position_ is the character after "&".
  size_t len = 0;
  while (len < kLongestNamedCharRef && position_ + len < input_.size()) {
    char32_t c = input_[position_ + len];
    if (!is_alnum(c) && c != ';') break;
    window[len++] = static_cast<char>(c);
    if (c == ';') break;
  }
  auto match = longest_named_char_ref(std::string_view(window, len));
  if (!match) {
    flush_char_ref();
    state_ = return_state_;
    return;
  }
  size_t k = match->length;
  bool ends_with_semicolon = window[k - 1] == ';';
  size_t after = position_ + k;
  if (in_attribute_value() && !ends_with_semicolon && after < input_.size() &&
      (input_[after] == '=' || is_alnum(input_[after]))) {
    temp_buffer_.append(window, k);
  } else {
    temp_buffer_.assign(match->replacement);
  }
  position_ = after;
  flush_char_ref();
  state_ = return_state_;
}

// Handles one character or reconsumes it: a branch that leaves position_ alone only changes
// state_, and the same character comes back on the next step.
void HtmlTokenizer::step_char_ref(char32_t c) {
  switch (state_) {
    case S::CharacterReference:
      // The caller has already consumed the "&", so it is put back here in case no reference
      // follows.
      temp_buffer_ = "&";
      if (is_alnum(c)) {
        state_ = S::NamedCharacterReference;
      } else if (c == '#') {
        temp_buffer_.push_back('#');
        ++position_;
        state_ = S::NumericCharacterReference;
      } else {
        flush_char_ref();
        state_ = return_state_;
      }
      return;
    case S::NamedCharacterReference:
      named_char_ref_state();
      return;
    case S::NumericCharacterReference:
      char_ref_code_ = 0;
      if (c == 'x' || c == 'X') {
        temp_buffer_.push_back(static_cast<char>(c));
        ++position_;
        state_ = S::HexadecimalCharacterReferenceStart;
      } else {
        state_ = S::DecimalCharacterReferenceStart;
      }
      return;
    case S::HexadecimalCharacterReferenceStart:
    case S::DecimalCharacterReferenceStart: {
      bool hex = state_ == S::HexadecimalCharacterReferenceStart;
      // The first digit is only checked, not consumed. Without one, the literal text is flushed:
      // "&#xg" gives "&#x" and then "g" is read normally.
      if (c != kEof && (hex ? hex_value(c) >= 0 : is_digit(c))) {
        state_ = hex ? S::HexadecimalCharacterReference : S::DecimalCharacterReference;
      } else {
        flush_char_ref();
        state_ = return_state_;
      }
      return;
    }
    case S::HexadecimalCharacterReference:
    case S::DecimalCharacterReference: {
      bool hex = state_ == S::HexadecimalCharacterReference;
      int digit = c == kEof ? -1 : hex ? hex_value(c) : (is_digit(c) ? static_cast<int>(c - '0') : -1);
      if (digit >= 0) {
        // For "&#x41;" the code goes 0, 4, then 4 * 16 + 1 = 65, which is "A".
        char_ref_code_ = saturating_digit_step(char_ref_code_, hex ? 16 : 10, static_cast<uint32_t>(digit));
        ++position_;
      } else if (c == ';') {
        ++position_;
        state_ = S::NumericCharacterReferenceEnd;
      } else {
        // The ";" is optional: any other character, or the end of input, closes the number and is
        // read again in the return state.
        state_ = S::NumericCharacterReferenceEnd;
      }
      return;
    }
    case S::NumericCharacterReferenceEnd:
      // Drops the literal "&#" or "&#x" so that just the decoded character is flushed.
      temp_buffer_.clear();
      append_char(temp_buffer_, numeric_char_ref(char_ref_code_));
      flush_char_ref();
      state_ = return_state_;
      return;
    default:
      step(c);
      return;
  }
}

}  // namespace html
