# ombrix-cli js --list-globals: a fresh realm's global names in install order,
# against the recorded list js_globals.list; the debugger session's extra
# names; and what a script sees of a realm's globals, two realms compared.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
list="$(dirname "$0")/js_globals.list"

# The whole order, name for name.
if ! "$CLI" js --list-globals > "$tmp/got" 2>"$tmp/err"; then
  echo "FAIL --list-globals: status $?, stderr: $(cat "$tmp/err")"; fails=$((fails+1))
elif ! diff -u "$list" "$tmp/got" > "$tmp/diff"; then
  echo "FAIL --list-globals differs from js_globals.list:"; head -40 "$tmp/diff"; fails=$((fails+1))
fi
# Each name once.
dups=$(sort "$tmp/got" | uniq -d)
[ -z "$dups" ] || { echo "FAIL names listed twice: $dups"; fails=$((fails+1)); }
# The debugger's natives only in a debugger session's realm, right after
# indexedDB, the four Web Audio constructors, the nine WebCodecs globals and
# the three WebVTT globals;
# every other name keeps its place.
"$CLI" js --list-globals --debugger > "$tmp/debugger"
debug_names=$(grep '^__debug_' "$tmp/debugger" | tr '\n' ' ')
want_debug="__debug_enable __debug_disable __debug_paused __debug_hits __debug_resume __debug_pause_exceptions \
__debug_frame_scope __debug_eval_frame __debug_set_breakpoint __debug_clear_breakpoint __debug_clear_breakpoints \
__debug_set_interactive __debug_step __debug_script_source __debug_possible_lines __debug_promise_state "
[ "$debug_names" = "$want_debug" ] || { echo "FAIL debugger names: $debug_names"; fails=$((fails+1)); }
[ "$(sed -n 21p "$tmp/debugger")" = "__debug_enable" ] || { echo "FAIL debugger names' place"; fails=$((fails+1)); }
grep -v '^__debug_' "$tmp/debugger" | diff -q - "$list" >/dev/null || { echo "FAIL debugger realm's other names"; fails=$((fails+1)); }
expect_out "no debugger natives in a page realm" "undefined undefined" \
  "$CLI" js -e 'print(typeof __debug_enable, typeof __debug_step)'
expect_out "debugger natives in a debugger session" "function function" \
  "$CLI" js --debugger -e 'print(typeof __debug_enable, typeof __debug_step)'
expect_fail "--list-globals runs no script" "$CLI" js --list-globals -e '1'

# What a script reads of the globals.
expect_out "shared values" "true true true true" "$CLI" js -e \
  'print(Number.parseInt === parseInt, Number.parseFloat === parseFloat, globalThis === this, Number.isNaN !== isNaN)'
expect_out "Number" "prototype,POSITIVE_INFINITY,NEGATIVE_INFINITY,MAX_VALUE,MIN_VALUE,NaN,EPSILON,MAX_SAFE_INTEGER,\
MIN_SAFE_INTEGER,isNaN,isFinite,isInteger,isSafeInteger,parseFloat,parseInt,length,name 0 true -9007199254740991 false true" \
  "$CLI" js -e 'print(Object.getOwnPropertyNames(Number).join(), Object.keys(Number).length, Number.MIN_VALUE === 5e-324, Number.MIN_SAFE_INTEGER, Number.isNaN("x"),
                      Number.isSafeInteger(2 ** 53 - 1))'
expect_out "Math" "PI,E,LN2,LN10,LOG2E,LOG10E,SQRT2,SQRT1_2,abs 45 expm1 0 -8 3 1 5 32 -0" "$CLI" js -e \
  'var k = Object.getOwnPropertyNames(Math); print(k.slice(0, 9).join(), k.length, k[39], Object.keys(Math).length, Math.imul(-2, 4), Math.hypot(3, 4) - 2,
   Math.sign(9), Math.round(4.5), Math.clz32(0), 1 / Math.round(-0.4) < 0 ? "-0" : "+0")'
# Node keeps the legacy node-type constants and Element inherits them; an
# HTML element's interface object is no constructor of its own (as chromium).
expect_out "NodeFilter and Node" "SHOW_ALL 4294967295 1 11 6 ENTITY_REFERENCE_NODE 1 TypeError" "$CLI" js -e \
  'var made; try { new HTMLDivElement(); made = "made" } catch (e) { made = e.name }
   print(Object.keys(NodeFilter)[0], NodeFilter.SHOW_ALL, Node.ELEMENT_NODE, Node.DOCUMENT_FRAGMENT_NODE,
   Node.ENTITY_NODE, Object.keys(Node).find(k => Node[k] === 5 || Node[k] === 6 || Node[k] === 12),
   Element.ELEMENT_NODE, made)'
expect_out "interface objects" "HTMLDivElement false function 12 1" "$CLI" js -e \
  'print(HTMLDivElement.name, HTMLDivElement.prototype === HTMLElement.prototype, typeof AnimationEvent,
   Object.keys(Node).filter(k => k.endsWith("_NODE")).length, HTMLDivElement.ELEMENT_NODE)'
expect_out "DOMParser" "parseFromString" "$CLI" js -e 'print(Object.keys(new DOMParser()).join())'
expect_out "window dialogs" "$(printf '[alert] hi\n[confirm dismissed] undefined\n[prompt dismissed] q\nundefined false null null false')" \
  "$CLI" js -e 'var a = alert("hi"), c = confirm(), p = prompt("q"); print(a, c, p, open(), closed)'
expect_out "a fresh realm's document" "null true" "$CLI" js -e 'print(origin, isSecureContext)'
expect_out "performance" "0 0 true 0 true" "$CLI" js -e \
  'var t = performance.timing; print(performance.timeOrigin, t.navigationStart, Math.abs(t.domComplete - Date.now()) < 5000,
   performance.getEntries().length, performance.getEntries() !== performance.getEntries())'
expect_out "PerformanceObserver" "mark,measure,navigation,resource 0" "$CLI" js -e \
  'var o = new PerformanceObserver(() => print("called")); o.observe({}); print(PerformanceObserver.supportedEntryTypes.join(), o.takeRecords().length)'
expect_out "placeholders answer undefined" "undefined undefined" "$CLI" js -e \
  'print(close(), stop())'
expect_out "rows bound to the subsystems' natives" "$(printf 'number true k\nmicrotask\nran')" "$CLI" js -e \
  'print(typeof setTimeout(() => print("ran"), 0), Symbol.for("k") === Symbol.for("k"), Symbol.keyFor(Symbol.for("k")));
   queueMicrotask(() => print("microtask"))'

# Two realms: nothing shared but the Iterator prototype.
printf '%s\n' 'var r = $262.createRealm(), g = r.global;
Math.added = 1;
print(r.evalScript("Iterator.prototype") === Iterator.prototype, r.evalScript("typeof Math.added"),
      r.evalScript("Math") === Math, r.evalScript("Array") === Array, r.evalScript("Node") === Node,
      r.evalScript("Number.parseInt === parseInt"), r.evalScript("Number") === Number)' > "$tmp/realms.js"
expect_run "two realms" "true undefined false false false true false" "" 0 --test262 "$tmp/realms.js"
finish
