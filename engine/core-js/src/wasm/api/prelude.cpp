// The WebAssembly prelude: its text is embedded at build time from
// wasm_prelude.js and runs in a realm after the natives are bound.
#include "js/vm.h"
#include "js/wasm_api.h"

namespace js {

Completion run_wasm_prelude(Vm& vm) { return run_prelude_text(vm, wasm_prelude_text()); }

}  // namespace js
