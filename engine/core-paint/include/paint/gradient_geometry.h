#pragma once
// The argument splitter of gradient texts, the first argument of a function
// call and the centre and extent of a radial gradient.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace paint {

// Pieces between the commas outside parentheses, untrimmed; an empty piece
// stays except at the end ("a,,b" gives a, "", b; "a," gives a).
std::vector<std::string> split_arguments(std::string_view text);

// The first piece of `split_arguments` over the text between the first "("
// and the last ")" after it; empty when there is no "(" or no piece.
std::string first_function_argument(std::string_view text);

// (centre x / width, centre y / height, radius x / width, radius y / height)
// of a radial gradient's first argument on a `width` × `height` rectangle;
// an axis whose size is not positive gives 0.5 for both of its entries.
std::array<float, 4> radial_gradient_geometry(std::string_view text, float width, float height);

}  // namespace paint
