# ombrix-cli js: output, exit status and the error texts on standard error.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
expect_run "map and join" "2,4,6" "" 0 -e 'console.log([1,2,3].map(x=>x*2).join())'
expect_run "number texts" "Infinity -0 0.30000000000000004 a1" "" 0 -e 'console.log(1/0, -0, 0.1+0.2, "a"+1)'
expect_run "property of undefined" "" "Uncaught TypeError: Cannot read properties of undefined (reading 'x')" 1 \
  -e 'undefined.x'
expect_run "lines before a throw stay" "a" "$(printf 'b\nUncaught Error: boom')" 1 \
  -e 'console.log("a"); console.error("b"); throw new Error("boom"); console.log("c")'
expect_run "uncaught primitive" "" "Uncaught 42" 1 -e 'throw 42'
expect_run "syntax error does not run" "" "Uncaught SyntaxError: unexpected end of input (near: console . log ( 1 ) ; f ( Eof)" 1 \
  -e 'console.log(1); f('
expect_run "an early error is thrown before anything runs" "" \
  "Uncaught SyntaxError: Identifier 'a' has already been declared (near: console . log ( 1 ) ; let a ; let a >>> ; Eof)" 1 \
  -e 'console.log(1); let a; let a;'
expect_run "step limit" "x" "Uncaught Error: execution step limit exceeded" 1 --step-limit 1000 \
  -e 'console.log("x"); for (;;) {}'
expect_run "step limit is not catchable" "" "Uncaught Error: execution step limit exceeded" 1 --step-limit 500 \
  -e 'try { for (;;) {} } catch (e) { console.log("caught") } finally { console.log("finally") }'
expect_run "no step limit" "200000" "" 0 --step-limit 0 -e 'let n = 0; while (n < 200000) n++; console.log(n)'
expect_run "completion value" "$(printf 'hi\n10')" "" 0 --print-completion -e 'var x = 5; console.log("hi"); x * 2'
expect_run "completion after declaration" "undefined" "" 0 --print-completion -e 'let y = 1;'
expect_run "print joins with spaces" "1 two true" "" 0 -e 'print(1, "two", true)'
expect_run "not defined" "" "Uncaught ReferenceError: nope is not defined" 1 -e 'nope + 1'
expect_run "not a function" "" "Uncaught TypeError: o.f is not a function (undefined)" 1 -e 'var o = {}; o.f()'
# Keys from script never reach the engine's own slots.
expect_run "forged prototype slot" "undefined" "" 0 -e 'var o={}; o["__proto_override__"]={x:1}; console.log(o.x)'
expect_run "forged wrapper slot" "[object Object]1" "" 0 -e 'var o={}; o.__primitive__=5; console.log(o+1)'
expect_run "forged read-only mark" "5 __nonwritable_a,a" "" 0 \
  -e 'var o={}; o["__nonwritable_a"]=1; o.a=5; console.log(o.a, Object.keys(o).join())'
printf 'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nconsole.log(fib(15));\n' > "$tmp/fib.js"
expect_run "script file" "610" "" 0 "$tmp/fib.js"
expect_out "script on stdin" "610" sh -c "\"$CLI\" js - < \"$tmp/fib.js\""
expect_out "no file means stdin" "610" sh -c "\"$CLI\" js < \"$tmp/fib.js\""
# Lines are written as they come, so more than the log's cap all arrive.
expect_out "no console cap" "2500" sh -c "\"$CLI\" js -e 'for (let i = 0; i < 2500; i++) console.log(i)' | wc -l | tr -d ' '"
expect_run "dump bytecode" "$(printf '0 PushNum 1\n1 PushStr "a\\n"\n2 Bin Add\n3 PopCompletion\n4 Load "x"\nline 1 @0\nline 1 @4')" "" 0 \
  --dump-bytecode -e '1 + "a\n"; x'
expect_run "dump bytecode jumps" "$(printf '0 Load "a"\n1 JumpIfFalse ->4\n2 Pop\n3 Load "b"\nline 1 @0')" "" 0 \
  --dump-bytecode -e 'a && b'
expect_run "jobs run after the script" "$(printf 'sync\nthen 4')" "" 0 \
  -e 'async function f(x) { return await Promise.resolve(x + 1) * 2; } f(1).then(v => console.log("then", v)); console.log("sync")'
expect_run "errors in jobs keep the status" "ok" "" 0 -e 'Promise.resolve().then(() => { throw 1; }); console.log("ok")'
# Update expressions convert through ToNumeric and evaluate the target once.
expect_run "increment of a string" "6" "" 0 -e 'var x="5"; x++; console.log(x)'
expect_run "index target evaluated once" "1 [ 2 ]" "" 0 -e 'var n=0; function f(){n++; return 0} var a=[1]; a[f()]++; console.log(n, a)'
expect_run "postfix yields the old number" "5 number 7 6 11n bigint" "" 0 \
  -e 'var o={p:"5"}; var r=o.p++; var q=++o.p; var b=10n; b++; console.log(r, typeof r, q, --o.p, b, typeof b)'
expect_run "labelled block" "$(printf 'a\nc')" "" 0 -e 'l: { console.log("a"); break l; console.log("b"); } console.log("c")'
expect_run "switch default placed first" "$(printf 'd\none\ntwo')" "" 0 \
  -e 'function s(v) { switch (v) { default: console.log("d"); case 1: console.log("one"); break; case 2: console.log("two") } } s(9); s(2)'
expect_run "later var keeps the global" "1,2" "" 0 -e 'var q = q || []; q.push(1); eval("var q = q || []; q.push(2)"); var q; console.log(q.join())'
# Completion values: loops and ifs clear the register, expression statements set it.
while IFS='|' read -r want code; do
  expect_run "completion of $code" "$want" "" 0 --print-completion -e "$code"
done <<'CASES'
undefined|1; if (1) {}
0|for (i=0;i<0;i++){}
3|3; var z;
undefined|eval("1; if (1) {}")
0|eval("for (j=0;j<0;j++){}")
2|eval("2; var q;")
CASES
expect_run "finally order" "rio" "" 0 --print-completion \
  -e 'var log = ""; function f() { try { try { return "r"; } finally { log += "i"; } } finally { log += "o"; } } f() + log'
expect_run "step limit runs no finally" "" "Uncaught Error: execution step limit exceeded" 1 --step-limit 1000 \
  -e 'try { for (;;) {} } finally { console.log("finally") }'
expect_run "bigint division by zero" "" "Uncaught RangeError: Division by zero" 1 -e '1n / 0n'
expect_run "bigint too large" "" "Uncaught RangeError: Maximum BigInt size exceeded" 1 -e '2n ** 200n'
expect_run "bigint mixing" "" "Uncaught TypeError: Cannot mix BigInt and other types, use explicit conversions" 1 -e '1n + 1'
# Callable objects and eval reached as a value.
expect_run "callable objects as callbacks" "1,2 1|2 3" "" 0 \
  -e 'console.log([0, 1, "", 2].filter(Boolean).join(), [1, 2].map(String).join("|"), ["1", "2"].map(Number).reduce((a, b) => a + b))'
expect_run "promise reaction to Number" "number 7" "" 0 -e 'Promise.resolve("7").then(Number).then(v => console.log(typeof v, v))'
expect_run "indirect eval runs in a fresh scope" "global global" "" 0 \
  -e 'var x = "global"; function f() { var x = "local"; return [eval.call(null, "x"), ["x"].map(eval)[0]]; } console.log(f().join(" "))'
expect_run "nested runs are bounded" "RangeError" "" 0 \
  -e 'var g = eval("(function (n) { return n ? f(n - 1) : 0; })"); function f(n) { return g(n); } try { f(100000); } catch (e) { console.log(e.name) }'
# Only index keys touch elements; element lists are capped.
expect_run "non-index keys are named properties" "1 2 9 5" "" 0 \
  -e 'var a = [1, 2]; a[null] = 9; a["01"] = 5; console.log(a[0], a.length, a[null], a["01"])'
expect_run "element cap" "" "Uncaught RangeError: Invalid array length" 1 -e 'var a = []; a[4e9] = 1'
expect_run "computed write to a frozen object" "1" "" 0 -e 'var o = Object.freeze({a: 1}), k = "a"; o[k] = 2; console.log(o.a)'
expect_fail "bad step limit" "$CLI" js --step-limit x -e '1'
finish
