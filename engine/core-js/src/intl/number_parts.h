#pragma once
// A formatted number's text cut into typed parts (ECMA-402 §15.5.8
// PartitionNumberPattern): "integer", "group", "decimal", "fraction",
// "minusSign", "currency", "unit" and the rest, with "literal" for text no
// number field covers. NumberFormat's and RelativeTimeFormat's
// formatToParts share it.
#include <string>
#include <string_view>
#include <vector>

#include <unicode/formattedvalue.h>

namespace js {

struct NumberPart {
  std::string_view type;
  std::string text;
  bool literal = false;
};

// `x` tells NaN and the infinities, whose text ICU marks as integer.
std::vector<NumberPart> number_parts(const icu::FormattedValue& formatted, double x);

}  // namespace js
