# Generated expression programs give the same output through ombrix-cli js
# as through node --jitless (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
if ! command -v node >/dev/null 2>&1; then echo "skipped: node is not installed"; exit 0; fi
if ! out=$(python3 "$SOURCE_DIR/engine/core-js/tests/differential/expr_differential.py" --cli "$CLI" \
    --seeds 1-6 --count 80 2>&1); then
  echo "FAIL differential: $out"; fails=$((fails+1))
fi
finish
