# ombrix-cli js: await of proxies and getter thenables as node gives it, on
# js_await_thenables_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
expect_same_as_node "await thenables" "$SOURCE_DIR/engine/cli/tests/js_await_thenables_cases.js"
finish
