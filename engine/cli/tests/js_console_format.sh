# ombrix-cli js: console lines as node's console writes them (format
# directives, inspected values, groups, counts), on the cases of
# js_console_format_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "console lines" "$SOURCE_DIR/engine/cli/tests/js_console_format_cases.js"
finish
