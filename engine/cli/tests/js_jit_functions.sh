# Generated programs of small numeric functions give the same output, errors
# and status with the JIT off, with every loop and function hot at once (the
# machine-code tier on), with the machine-code tier off, and by default.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gen="$(dirname "$0")/jit_function_programs.py"
for seed in $(seq 1 60); do
  python3 "$gen" "$seed" > "$tmp/p.js"
  want=$(OMBRIX_NO_JIT=1 "$CLI" js "$tmp/p.js" 2>&1; echo "status $?")
  for mode in OMBRIX_JIT_EAGER=1 OMBRIX_NO_NATIVE_JIT=1 OMBRIX_JIT_DEBUG=0; do
    got=$(env "$mode" "$CLI" js "$tmp/p.js" 2>&1; echo "status $?")
    if [ "$got" != "$want" ]; then
      echo "FAIL seed $seed under $mode: got $got"; echo "  expected: $want"; fails=$((fails+1))
    fi
  done
done
finish
