#pragma once
// The digit options NumberFormat and PluralRules share (ECMA-402 §15.1.3
// SetNumberFormatDigitOptions), their ICU skeleton stem, and the cached ICU
// number formatter of a "NumberFormat|<locale>|<skeleton>" key.
#include <string>

#include <unicode/numberformatter.h>

#include "intl/intl_options.h"

namespace js {

struct DigitOptions {
  int min_integer = 1;
  int min_fraction = 0, max_fraction = 3;
  int min_significant = 1, max_significant = 21;
  bool show_fraction = true, show_significant = false;
  std::string rounding_priority = "auto";  // as computed: auto, morePrecision, lessPrecision
  std::string rounding_mode = "halfExpand";
  int rounding_increment = 1;
  std::string trailing_zero_display = "auto";
};

// Reads the digit options in the standard's order, with the fraction-digit
// defaults of the style; `compact` for compact notation's own rounding.
IntlThrow read_digit_options(const Value& options, int fraction_min_default, int fraction_max_default, bool compact,
                             DigitOptions& d);
// The precision stem ("" with compact notation's own rounding).
std::string precision_stem(const DigitOptions& d, bool compact_rounding);
// The formatter of a NumberFormat key, or null when ICU refuses it.
const icu::number::LocalizedNumberFormatter* number_formatter(const std::string& key);

}  // namespace js
