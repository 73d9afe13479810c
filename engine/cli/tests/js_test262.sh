# ombrix-cli js --test262: the $262 host object, --strict, the event loop
# run after the script for $DONE tests, and the exit status and stderr rules.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# t262case CODE NAME STDOUT STDERR STATUS [OPTIONS]: runs CODE from a file in the harness mode.
t262case() {
  local code=$1 name=$2 out=$3 err=$4 rc=$5; shift 5
  printf '%s\n' "$code" > "$tmp/t.js"
  expect_run "$name" "$out" "$err" "$rc" --test262 "$@" "$tmp/t.js"
}
t262case 'print(typeof $262, $262.global === globalThis, typeof $262.agent, typeof $262.IsHTMLDDA)' \
  "members" "object true undefined undefined" "" 0
t262case '$262.evalScript("var q = 1; function fq() { return q + 1; }"); print(q, fq())' \
  "evalScript declares globals" "1 2" "" 0
t262case 'print($262.evalScript("1 + 2"), $262.evalScript("var none;"))' "evalScript completion" "3 undefined" "" 0
t262case 'try { $262.evalScript("var early = 1; ("); } catch (e) { print(e instanceof SyntaxError, typeof early); }' \
  "evalScript parse failure is catchable" "true undefined" "" 0
t262case 'try { $262.evalScript("throw new RangeError(\"in\")"); } catch (e) { print(e.name, e.message); }' \
  "evalScript throws through" "RangeError in" "" 0
t262case 'var r = $262.createRealm(); var g = r.global; r.evalScript("var inOther = 7; globalThis.prop = 1;");
print(g === globalThis, typeof inOther, g.prop, r.evalScript("inOther * 2"), r.global === g, r !== $262);
print(typeof r.createRealm().global, r.evalScript("$262.global") === g)' \
  "createRealm" "$(printf 'false undefined 1 14 true true\nobject true')" "" 0
t262case 'try { for (;;) $262.createRealm(); } catch (e) { print(e.name); }' "realms are bounded" "RangeError" "" 0
t262case 'var o = {}; o.self = o; o = null; print($262.gc())' "gc" "undefined" "" 0
t262case 'try { $262.detachArrayBuffer({}); } catch (e) { print(e.name); }' "detachArrayBuffer" "TypeError" "" 0
t262case 'throw new TypeError("bad")' "uncaught error" "" "Uncaught TypeError: bad" 1
t262case '$262.evalScript("(")' "uncaught evalScript parse failure" "" "Uncaught SyntaxError: unexpected end of input (near: ( Eof)" 1
t262case 'f(' "parse failure" "" "Uncaught SyntaxError: unexpected end of input (near: f ( Eof)" 1
t262case 'var o = {toString() { return String(this); }}; String(o)' "toString of its own receiver" "" \
  "Uncaught RangeError: maximum call stack size exceeded" 1
t262case 'for (;;) {}' "step limit" "" "Uncaught Error: execution step limit exceeded" 1 --step-limit 1000
# --strict: as if the text began with the directive, on its first line.
t262case 'print((function () { return this; })() === undefined)' "strict" "true" "" 0 --strict
t262case 'print((function () { return this; })() === undefined)' "sloppy" "false" "" 0
expect_fail "strict needs the harness mode" "$CLI" js --strict -e '1'
printf 'print("stdin", typeof $262)\n' | expect_out "script on stdin" "stdin object" "$CLI" js --test262 -
# The event loop runs after the script: a $DONE test reports through print.
harness=${TESTDATA_DIR:+$TESTDATA_DIR/test262/harness}
if [ -n "$harness" ] && [ -f "$harness/doneprintHandle.js" ]; then
  cat "$harness/assert.js" "$harness/sta.js" "$harness/doneprintHandle.js" > "$tmp/async.js"
  cp "$tmp/async.js" "$tmp/async_fail.js"
  echo 'Promise.resolve(1).then(v => assert.sameValue(v, 1)).then($DONE, $DONE)' >> "$tmp/async.js"
  echo 'Promise.resolve(1).then(v => assert.sameValue(v, 2)).then($DONE, $DONE)' >> "$tmp/async_fail.js"
  expect_run "\$DONE complete" "Test262:AsyncTestComplete" "" 0 --test262 "$tmp/async.js"
  out=$("$CLI" js --test262 "$tmp/async_fail.js" 2>/dev/null)
  case "$out" in
    Test262:AsyncTestFailure:*) ;;
    *) echo "FAIL \$DONE failure: got $out"; fails=$((fails+1)) ;;
  esac
fi
# The batch form: one fresh realm a line, standard output and error in the
# line's files, its exit status back in order; what one script sets up is
# gone for the next; a bad line or a missing file answers an error and the
# batch goes on.
printf 'globalThis.left = 1; print(typeof $262)\n' > "$tmp/b1.js"
printf 'print(typeof left); throw new TypeError("t")\n' > "$tmp/b2.js"
printf 'x = 1; print("sloppy")\n' > "$tmp/b3.js"
printf '%s\t%s\t%s\n' "$tmp/b1.js" "$tmp/o1" "$tmp/e1" "$tmp/b2.js" "$tmp/o2" "$tmp/e2" "$tmp/none.js" "$tmp/o9" "$tmp/e9" \
  > "$tmp/batch.txt"
printf '%s\t%s\t%s\tstrict\n%s\t%s\t%s\nno tabs\n' "$tmp/b3.js" "$tmp/o3" "$tmp/e3" "$tmp/b3.js" "$tmp/o4" "$tmp/e4" \
  >> "$tmp/batch.txt"
expect_out "batch answers" "0|1|error|1|0|error" sh -c "\"$CLI\" js --batch --test262 < \"$tmp/batch.txt\" | cut -d: -f1 | paste -sd'|'"
expect_out "batch outputs" "object|undefined|Uncaught TypeError: t|Uncaught ReferenceError: x is not defined|sloppy" \
  sh -c "cat \"$tmp/o1\" \"$tmp/o2\" \"$tmp/e2\" \"$tmp/e3\" \"$tmp/o4\" | paste -sd'|'"
"$CLI" js --test262 "$tmp/b2.js" > "$tmp/alone.out" 2> "$tmp/alone.err"
expect_out "batch output as a run of its own" "same" sh -c \
  "cmp -s \"$tmp/o2\" \"$tmp/alone.out\" && cmp -s \"$tmp/e2\" \"$tmp/alone.err\" && echo same"
expect_fail "batch with a file" "$CLI" js --batch "$tmp/b1.js"
expect_fail "batch with --strict" "$CLI" js --batch --test262 --strict
finish
