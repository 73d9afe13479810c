#pragma once
// The script parser's entry: a whole source text becomes its top-level
// statement list, or the first error text with the tokens around the failure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "js/ast.h"

namespace js {

// Deepest nesting of statements and expressions a script may have; deeper
// input fails with "nesting too deep".
inline constexpr int kMaxNesting = 1000;
// Each nesting level costs this many units of the parser's depth budget; one
// step of an operator or member chain (which deepens the tree without nesting
// the parse) costs one unit, so chains may run to about 8,000 steps.
inline constexpr int kNestingUnit = 8;

// The parse recurses once per nesting level: at the bound it needs a few MB of
// stack (several times that in sanitizer builds), so it runs on engine threads
// (base::run_with_stack with base::kEngineThreadStack).
base::Result<std::vector<Stmt>> parse_program(std::string_view source);
// A module's text read as a module (strict; await reserved, and an operator at
// its top level; import and export declarations at its top level; import.meta;
// no HTML-like comments), as the statements that run it in a classic realm:
// `__module_begin__(url)`, its code inside a function whose `__import_meta__`
// is `{ url }`, then `__module_end__()` (the module prelude defines them).
base::Result<std::vector<Stmt>> parse_module(std::string_view source, std::string_view url);
// A module's own statements, as parse_module reads them, without those that run them.
base::Result<std::vector<Stmt>> parse_module_code(std::string_view source);
// The same for a direct eval's code: strict when its caller is, and new.target
// and super read as the code around the call may hold them (the caller's own
// function decides them when it runs).
base::Result<std::vector<Stmt>> parse_eval_code(std::string_view source, bool caller_strict);

// The error text when strict code of a parsed program deletes a bare name
// (`delete x`), an early error of the whole program; `strict_caller` for
// eval code run from strict code. parse_program already checks its result
// with `strict_caller` false.
std::optional<std::string> strict_delete_error(const std::vector<Stmt>& program, bool strict_caller);

}  // namespace js
