# Hot loops as machine code, from outside: generated numeric and array loops
# (plain arrays, every typed-array kind, charCodeAt, object properties, Math
# calls) print the same with the native tier on, off and with the JIT off,
# and the debug levels print the native tier's lines.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gen="$(dirname "$0")/native_loop_programs.py"
for seed in $(seq 1 80); do
  python3 "$gen" "$seed" > "$tmp/p.js"
  want=$(OMBRIX_NO_JIT=1 "$CLI" js "$tmp/p.js" 2>&1; echo "status $?")
  for mode in OMBRIX_JIT_DEBUG=0 OMBRIX_NO_NATIVE_JIT=1 OMBRIX_JIT_EAGER=1; do
    got=$(env "$mode" "$CLI" js "$tmp/p.js" 2>&1; echo "status $?")
    if [ "$got" != "$want" ]; then
      echo "FAIL seed $seed under $mode: got $got"; echo "  expected: $want"; fails=$((fails+1))
    fi
  done
done

cat > "$tmp/two.js" <<'JS'
var s = 0; for (var i = 0; i < 100; i++) s += i;
var f = new Float64Array(50), t = 0; for (var j = 0; j < f.length; j++) t += f[j] + j;
var o = {}; for (var k = 0; k < 50; k++) o.v = k > 3;
console.log(s, t, o.v);
JS
out=$(OMBRIX_JIT_DEBUG=1 "$CLI" js "$tmp/two.js" 2>&1 >/dev/null)
[ "$out" = "ombrix core-js: native tier active (first hot loop compiled to machine code)" ] ||
  { echo "FAIL debug level 1: $out"; fails=$((fails+1)); }
out=$(OMBRIX_NO_NATIVE_JIT=1 OMBRIX_JIT_DEBUG=1 "$CLI" js "$tmp/two.js" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "FAIL debug level 1 without the native tier: $out"; fails=$((fails+1)); }
out=$(OMBRIX_JIT_DEBUG=2 "$CLI" js "$tmp/two.js" 2>&1 >/dev/null)
for line in '  regs ["i", "s"] ta_hints [255, 255]' '  regs ["j", "f", "t"] ta_hints [255, 8, 255]' \
  '  [native] reached targets ok' 'ombrix core-js: native tier REJECTED a loop (16 ops, 2 regs)' \
  '  [  0] LoadReg(0)' '  [ 15] Back'; do
  printf '%s\n' "$out" | grep -qxF -- "$line" || { echo "FAIL debug level 2 lacks: $line"; fails=$((fails+1)); }
done
expect_out "native loops print" "4950 1225 true" "$CLI" js "$tmp/two.js"
finish
