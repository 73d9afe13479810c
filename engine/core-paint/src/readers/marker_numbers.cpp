// Alphabetic (CSS Counter Styles 3 §6.1 "alphabetic" over a-z) and roman
// marker numbers.
#include "paint/marker_numbers.h"

#include <algorithm>
#include <string_view>

#include "base/ascii.h"

namespace paint {

// Digits run from 1 to 26 with no zero, hence the n - 1 in both steps. For 28: 27 % 26 gives "b",
// n becomes 1 and gives "a", and reversing yields "ab". Zero gives an empty string.
std::string alpha_marker(std::uint64_t n, bool upper) {
  std::string out;
  while (n > 0) {
    out += static_cast<char>((upper ? 'A' : 'a') + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string roman_marker(std::uint64_t n, bool upper) {
  if (n >= 4000) return std::to_string(n);
  struct Numeral {
    std::uint64_t value;
    std::string_view text;
  };
  // Must stay in descending order with the subtractive pairs included, since the loop takes values
  // greedily: 1994 becomes m, cm, xc, iv.
  static constexpr Numeral kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                          {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                          {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string out;
  for (const Numeral& numeral : kNumerals) {
    while (n >= numeral.value) {
      out += numeral.text;
      n -= numeral.value;
    }
  }
  return upper ? base::to_ascii_upper(out) : out;
}

}  // namespace paint
