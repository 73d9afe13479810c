#pragma once
// Helpers of the parser tests: the dump of a parse, or its error text.
#include <string>
#include <string_view>

#include "base/thread.h"
#include "js/ast.h"
#include "js/parser.h"

namespace js_test {

// A fixture that starts with an import or export declaration is a module's text.
inline bool module_text(std::string_view src) {
  return src.starts_with("import ") || src.starts_with("import{") || src.starts_with("import*") ||
         src.starts_with("export");
}

inline std::string dump_or_error(const base::Result<std::vector<js::Stmt>>& r) {
  return r ? js::dump_ast(*r) : "error: " + r.error();
}

// The dump of a classic script's parse, or its error.
inline std::string ast(std::string_view src) { return dump_or_error(js::parse_program(src)); }
// The same for a module's own statements.
inline std::string module_ast(std::string_view src) { return dump_or_error(js::parse_module_code(src)); }
// A fixture's dump: a module's when module_text says it is one.
inline std::string fixture_ast(std::string_view src) { return module_text(src) ? module_ast(src) : ast(src); }

inline std::string error_of(std::string_view src) {
  auto r = js::parse_program(src);
  return r ? "ok" : r.error();
}

inline std::string module_error_of(std::string_view src) {
  auto r = js::parse_module_code(src);
  return r ? "ok" : r.error();
}

inline std::string fixture_error_of(std::string_view src) {
  auto r = module_text(src) ? js::parse_module_code(src) : js::parse_program(src);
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
