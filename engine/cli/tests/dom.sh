. "$(dirname "$0")/lib.sh"
# The removal trace: only the detached element whose tag, id or class holds the filter.
expect_out "remove trace" '[remove] <div> id="" class="navbar"' \
  sh -c 'OMBRIX_TRACE_REMOVE=nav "$0" dom-demo 2>&1 >/dev/null' "$CLI"
expect_out "empty trace filter" '' sh -c 'OMBRIX_TRACE_REMOVE= "$0" dom-demo 2>&1 >/dev/null' "$CLI"
expect_out "trace off" '' sh -c '"$0" dom-demo 2>&1 >/dev/null' "$CLI"
expect_out "demo refuses a cycle" 'moving body into <b>: refused (a node cannot be inserted into its own descendant)' \
  sh -c '"$0" dom-demo | grep "^moving"' "$CLI"
expect_fail "demo takes no arguments" "$CLI" dom-demo extra
finish
