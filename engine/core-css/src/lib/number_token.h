#pragma once
// Numbers and dimensions as CSS Syntax 3 §4.3.12 and §4.3.3 read them from a
// value's token: what tells a bare number from a length.
#include <string_view>

namespace css {

// Where the number that begins the token ends: a sign, digits with a
// fraction of at least one digit, and an exponent, each but the digits
// optional; 0 when the token does not begin with a number. An "e" without
// exponent digits after it starts a unit ("1em"), not an exponent.
size_t number_prefix_end(std::string_view token);

// A number token and nothing else ("5", "-1.5", ".5", "1e2"; not "1.",
// "1px" or "\31").
bool is_number_token(std::string_view token);

// A number token other than zero ("0", "-0.0" and "0e5" are zero): what no
// length takes without a unit.
bool is_non_zero_number_token(std::string_view token);

// A number followed by a unit of letters or by "%" ("10px", "1.5em", "50%").
bool is_dimension_token(std::string_view token);

}  // namespace css
