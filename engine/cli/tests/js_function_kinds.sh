# ombrix-cli js: the async and generator function constructors, their
# prototypes and functions' source text as node gives them, on the cases of
# js_function_kinds_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "function kinds" "$SOURCE_DIR/engine/cli/tests/js_function_kinds_cases.js"
finish
