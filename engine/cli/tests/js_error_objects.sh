# ombrix-cli js: error objects (toString, cause, captureStackTrace, the stack's
# first line) and JSON.stringify of BigInts as node gives them, on the cases of
# js_error_objects_cases.js, and their stacks' frames on those of
# js_error_stack_cases.js (skipped when node is not installed), and the
# test262 files of the list beside it.
. "$(dirname "$0")/lib.sh"
expect_same_as_node "error objects" "$SOURCE_DIR/engine/cli/tests/js_error_objects_cases.js"
expect_same_as_node "error stacks" "$SOURCE_DIR/engine/cli/tests/js_error_stack_cases.js"
expect_test262_list "$(dirname "$0")/js_error_objects_test262.list"
finish
