#pragma once
// Where a loop's registers live outside the JIT: a binding of the
// environment chain, a global, or a fresh `let` of the loop itself.
#include <cstdint>
#include <optional>
#include <vector>

#include "jit/loop_ir.h"
#include "js/env.h"

namespace js {

struct RegisterBinding {
  enum Kind : uint32_t { Env = 0, Global = 1, Fresh = 2 };
  uint32_t kind = Fresh;
  uint32_t depth = 0;  // Env only: parents walked from the current environment
};

struct BoundRegisters {
  std::vector<Value> values;
  std::vector<RegisterBinding> bindings;
};

// The values and bindings of a loop's registers, in register order; none when
// one of them is not where the loop's code would find it.
std::optional<BoundRegisters> jit_bind_registers(const TranslatedLoop& loop, const GlobalBindings& globals, Env& env);
// Stores each register back where its binding says (fresh ones nowhere).
void jit_write_back_registers(const std::vector<std::string>& names, const std::vector<Value>& values,
                              const std::vector<RegisterBinding>& bindings, GlobalBindings& globals, Env& env);

}  // namespace js
