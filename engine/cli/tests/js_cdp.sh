# js-cdp: scripted DevTools protocol sessions replayed against their expected
# replies and events (js_cdp/NAME.in against js_cdp/NAME.out, on PAGE.html).
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/js_cdp" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# session NAME PAGE: the replies to NAME.in must be NAME.out, line for line.
session() {
  local name=$1 page=$2
  if ! timeout 60 "$CLI" js-cdp "$here/$page.html" <"$here/$name.in" >"$tmp/$name.out" 2>"$tmp/$name.err"; then
    echo "FAIL $name: status $?: $(cat "$tmp/$name.err")"; fails=$((fails+1)); return
  fi
  if ! diff -u "$here/$name.out" "$tmp/$name.out" >"$tmp/$name.diff"; then
    echo "FAIL $name:"; cat "$tmp/$name.diff"; fails=$((fails+1))
  fi
}

# A breakpoint by URL and line (zero-based), evaluation in the stopped frame,
# step over, into and out, resume, then the page evaluated after its load.
session breakpoint breakpoint
# Standard input closing while the page is paused: the page runs on to its end.
session closed_while_paused breakpoint
# A debugger statement stops only while the debugger is enabled.
session statement_disabled statement
session statement_enabled statement
# The page reaches no debugger native, and its own __cdp answers nothing.
session mends mends
# Unknown methods, malformed requests, DOM and Runtime methods, awaits,
# pause on exceptions.
session protocol protocol
# The same breakpoint in a function a timer runs. Disabled until the realm
# has setTimeout: switch run_timer_session to yes once timers land.
run_timer_session=yes
if [ "$run_timer_session" = yes ]; then session timer timer; fi

# A request past 16 MiB is refused unread; the next one is answered.
python3 -c 'import sys; sys.stdout.write("{\"id\":1,\"method\":\"" + "x" * (17 << 20) + "\"}\n{\"id\":2,\"method\":\"Runtime.enable\"}\n")' >"$tmp/big.in"
want='{"id":null,"error":{"code":-32600,"message":"request too large"}}
{"id":2,"result":{}}'
got=$(printf '%s\n' '{"id":0,"method":"Runtime.runIfWaitingForDebugger"}' | cat - "$tmp/big.in" |
      timeout 60 "$CLI" js-cdp "$here/statement.html" | grep -v '"id":0\|consoleAPICalled')
if [ "$got" != "$want" ]; then echo "FAIL oversized request: $got"; fails=$((fails+1)); fi

# Outside check: the prelude's methods and every reply and event above
# against the protocol's schema (npm devtools-protocol).
schema=$SOURCE_DIR/node_modules/devtools-protocol/json
if [ ! -f "$schema/js_protocol.json" ]; then
  echo "FAIL schema check: no $schema (run scripts/install-deps.sh)"; fails=$((fails+1))
elif ! python3 "$here/check_schema.py" "$schema" "$SOURCE_DIR/engine/core-js/src/debugger/devtools_prelude.js" "$here"; then
  fails=$((fails+1))
fi

expect_fail "usage" "$CLI" js-cdp
expect_fail "missing page" "$CLI" js-cdp "$tmp/none.html"
finish
