# Hot recursive functions as machine code, from outside: the "[entry]" debug
# line, the same output, errors and status as with the machine code off and
# with the JIT off (results, -0 and NaN, self calls 201 deep, arguments that
# are not numbers), and the step limit met at the same point.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fib="$SOURCE_DIR/engine/core-js/bench/scripts/fib.js"

# The script's own function: the realm's preludes may have hot helpers too.
out=$(OMBRIX_JIT_DEBUG=4 "$CLI" js "$fib" 2>&1 >/dev/null | grep -F '[entry] fib ')
[ "$out" = '[entry] fib COMPILED: 19 ops, 0 locals, free ["fib"]' ] || { echo "FAIL entry line: $out"; fails=$((fails+1)); }
out=$(OMBRIX_JIT_DEBUG=04 "$CLI" js "$fib" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "FAIL no entry line for 04: $out"; fails=$((fails+1)); }

cat > "$tmp/p.js" <<'JS'
function d(n) { return n == 0 ? 0 : 1 + d(n - 1); }
function z(n, k) { return n > 0 ? z(n - 1, k) : k * -1; }
function q(n) { return n > 0 ? q(n - 1) : n / n; }
function b(n, m) { return n < 1 ? (m | 0) + (m >>> 28) + (~m) + (m % 7) + (2 ** -n) : b(n - 1, m * 3 + 1); }
var s = 0;
for (var i = 0; i < 100; i++) s += d(i % 7) + z(2, i) + b(4, i);
console.log(s, d(200), d(201), d('5'), d(true) === 1, 1 / z(3, 0), q(3), b(20, -3e9), d(3, 9));
JS
for args in "" "--step-limit 0" "--step-limit 20000" "--step-limit 60000" "--step-limit 5000000"; do
  want=$(OMBRIX_NO_JIT=1 "$CLI" js $args "$tmp/p.js" 2>&1; echo "status $?")
  for mode in OMBRIX_JIT_DEBUG=0 OMBRIX_NO_NATIVE_JIT=1 OMBRIX_JIT_EAGER=1; do
    got=$(env "$mode" "$CLI" js $args "$tmp/p.js" 2>&1; echo "status $?")
    if [ "$got" != "$want" ]; then
      echo "FAIL $mode $args: got $got"; echo "  expected: $want"; fails=$((fails+1))
    fi
  done
done
# The step limit against a native run: the same point with the machine code on and off.
echo 'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } console.log(fib(24));' > "$tmp/fib.js"
for limit in 300000 700000 900000 2000000; do
  want=$(OMBRIX_NO_NATIVE_JIT=1 "$CLI" js --step-limit $limit "$tmp/fib.js" 2>&1; echo "status $?")
  got=$("$CLI" js --step-limit $limit "$tmp/fib.js" 2>&1; echo "status $?")
  [ "$got" = "$want" ] || { echo "FAIL fib at $limit steps: got $got, expected $want"; fails=$((fails+1)); }
done
finish
