# ombrix-cli js: Array and String iterators and their shared "next" as node
# gives them, on the cases of js_array_iterators_cases.js (skipped when node
# is not installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "array iterators" "$SOURCE_DIR/engine/cli/tests/js_array_iterators_cases.js"
finish
