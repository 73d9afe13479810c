#pragma once
// Helpers of the parser tests: the dump of a parse, or its error text.
#include <string>
#include <string_view>

#include "base/thread.h"
#include "js/ast.h"
#include "js/parser.h"

namespace js_test {

inline std::string ast(std::string_view src) {
  auto r = js::parse_program(src);
  if (!r) return "error: " + r.error();
  return js::dump_ast(*r);
}

inline std::string error_of(std::string_view src) {
  auto r = js::parse_program(src);
  return r ? "ok" : r.error();
}

// Runs `body` on an engine thread: deep input is parsed with the large stack
// the engine gives its threads (sanitizer builds need several times the
// stack of an optimised one).
template <class F>
void on_engine_stack(F&& body) {
  base::run_with_stack(base::kEngineThreadStack, [&] { body(); });
}

}  // namespace js_test
