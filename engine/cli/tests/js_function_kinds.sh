# ombrix-cli js: the async and generator function constructors, their prototypes
# and functions' source text as node gives them, on the cases of
# js_function_kinds_cases.js (skipped when node is not installed), and the
# test262 files of the list beside it.
. "$(dirname "$0")/lib.sh"
expect_same_as_node "function kinds" "$SOURCE_DIR/engine/cli/tests/js_function_kinds_cases.js"
expect_test262_list "$(dirname "$0")/js_function_kinds_test262.list"
finish
