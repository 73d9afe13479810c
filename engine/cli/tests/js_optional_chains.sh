# ombrix-cli js: optional chains, their delete above all, as node gives them,
# on the cases of js_optional_chains_cases.js (skipped when node is not
# installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "optional chains" "$SOURCE_DIR/engine/cli/tests/js_optional_chains_cases.js"
finish
