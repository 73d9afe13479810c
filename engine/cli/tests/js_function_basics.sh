# ombrix-cli js: functions' length, Function.prototype and the this of sloppy
# and strict bodies as node gives them, on the cases of
# js_function_basics_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "function basics" "$SOURCE_DIR/engine/cli/tests/js_function_basics_cases.js"
finish
