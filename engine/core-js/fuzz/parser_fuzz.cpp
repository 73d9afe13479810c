// libFuzzer target: any text gives a tree or an error text, never a crash; a
// tree's dump, copy and comparison stay within bounds too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/thread.h"
#include "js/ast.h"
#include "js/parser.h"
#include "js/token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tokens = js::lex_tokens(text);
  if (tokens.empty() || tokens.back().kind != js::TokenKind::Eof) __builtin_trap();
  // Parsing runs on an engine thread, with the stack the engine gives it.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    auto program = js::parse_program(text);
    if (program) {
      auto copy = *program;
      if (!(copy == *program)) __builtin_trap();
      (void)js::dump_ast(copy);
    } else if (program.error().empty()) {
      __builtin_trap();
    }
  });
  return 0;
}
