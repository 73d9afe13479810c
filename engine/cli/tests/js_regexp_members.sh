# ombrix-cli js: RegExp.prototype's flag accessors, source, flags and symbol
# methods as node gives them, on the cases of js_regexp_members_cases.js
# (skipped when node is not installed), and the test262 files of the list beside
# it.
. "$(dirname "$0")/lib.sh"
expect_same_as_node "RegExp members" "$SOURCE_DIR/engine/cli/tests/js_regexp_members_cases.js"
expect_test262_list "$(dirname "$0")/js_regexp_members_test262.list"
finish
