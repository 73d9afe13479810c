# ombrix-cli js: arrays turned to text (String, +, templates, join) as node
# gives them, on the cases of js_array_text_cases.js (skipped when node is not
# installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "array text" "$SOURCE_DIR/engine/cli/tests/js_array_text_cases.js"
finish
