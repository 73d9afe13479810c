// The WebAssembly prelude: its text is embedded at build time from
// wasm_prelude.js and runs in a realm after the natives are bound.
#include "js/vm.h"
#include "js/wasm_api.h"

namespace js {

// The prelude runs on a code vector of its own, which the functions it makes
// keep alive, so the realm's code (a script compiled before it) is left as
// it is.
Completion run_wasm_prelude(Vm& vm) { return compile_and_run(vm, wasm_prelude_text(), Env::new_root()); }

}  // namespace js
