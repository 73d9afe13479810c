. "$(dirname "$0")/lib.sh"
expect_out "url components" \
  '{"href":"http://u:p@h:8080/a/b?q#f","origin":"http://h:8080","protocol":"http:","username":"u","password":"p","host":"h:8080","hostname":"h","port":"8080","pathname":"/a/b","search":"?q","hash":"#f"}' \
  "$CLI" url "HTTP://u:p@H:8080/a/b?q#f"
expect_out "url with base" '"http://h/a/d"' sh -c "\"$CLI\" url --base http://h/a/b/c ../d | cut -d, -f1 | cut -d: -f2-"
expect_out "url failure" '{"failure":true}' "$CLI" url "http://u@/"
expect_out "url bad base" '{"failure":true}' "$CLI" url --base "nope" "x"
expect_out "url jsonl" "$(printf '%s\n' '{"failure":true}' '"https://x/"')" sh -c \
  "printf '%s\n' '{\"input\":\"y\",\"base\":null}' '{\"input\":\"//x\",\"base\":\"https://h/\"}' | \"$CLI\" url --jsonl | sed 's/,\"origin.*//; s/^{\"href\"://'"
expect_fail "url jsonl bad line" sh -c "echo '{\"input\":' | \"$CLI\" url --jsonl"
expect_fail "url no input" "$CLI" url
# The whole public URL suite through the tool: every case that expects a failure fails.
if [ -n "$TESTDATA_DIR" ] && command -v python3 >/dev/null; then
  out=$(python3 - "$CLI" "$TESTDATA_DIR/url/urltestdata.json" <<'PY'
import json, subprocess, sys
cases = [t for t in json.load(open(sys.argv[2])) if isinstance(t, dict)]
lines = "\n".join(json.dumps({"input": t["input"], "base": t.get("base")}) for t in cases)
out = subprocess.run([sys.argv[1], "url", "--jsonl"], input=lines.encode(), capture_output=True).stdout.decode().splitlines()
bad = 0
for t, line in zip(cases, out):
    got = json.loads(line)
    want = {"failure": True} if t.get("failure") else {k: t[k] for k in got if k in t}
    if any(got.get(k) != v for k, v in want.items()): bad += 1
print(bad if len(out) == len(cases) else "count")
PY
)
  expect_out "url suite" "0" echo "$out"
fi
finish
