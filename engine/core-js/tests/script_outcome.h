#pragma once
// Runs a script in a fresh realm on an engine-sized stack and gives its
// completion value as text, or the "Uncaught ..." text of what it threw;
// tables of such cases check many small scripts at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/vm.h"

namespace js_test {

struct ScriptCase {
  const char* source;
  const char* want;
};

inline std::string script_outcome(const std::string& source, uint64_t step_limit = js::kDefaultStepLimit,
                                  std::function<void(js::Vm&)> extra_globals = {}) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = step_limit;
    options.extra_globals = std::move(extra_globals);
    js::EvalResult r = js::eval_in_fresh_realm(source, options);
    out = r.ok ? r.value.to_string() : r.error;
  });
  return out;
}

inline void expect_outcomes(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) EXPECT_EQ(script_outcome(c.source), c.want) << c.source;
}

// The outcome with natives of the test installed as globals first.
inline std::string script_outcome_with(const std::string& source,
                                       std::vector<std::pair<const char*, js::NativeFn>> natives) {
  return script_outcome(source, js::kDefaultStepLimit, [natives](js::Vm& vm) {
    for (const auto& [name, fn] : natives) vm.globals.insert_or_assign(js::BindingKey(name), js::Value::new_native(fn));
  });
}

}  // namespace js_test
