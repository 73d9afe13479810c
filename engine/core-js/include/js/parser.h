#pragma once
// The script parser's entry: a whole source text becomes its top-level
// statement list, or the first error text with the tokens around the failure.
#include <string_view>
#include <vector>

#include "base/result.h"
#include "js/ast.h"

namespace js {

// Deepest nesting of statements and expressions a script may have; deeper
// input fails with "nesting too deep".
inline constexpr int kMaxNesting = 1000;

base::Result<std::vector<Stmt>> parse_program(std::string_view source);

}  // namespace js
