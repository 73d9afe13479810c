# devtools and inspect after a page load: the exact empty DevTools text, and
# console messages and attributes full of control characters that come back
# whole through python3's JSON reader (`python3 -m json.tool` must accept both texts).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
PY=/usr/bin/python3

printf '<p>no scripts</p>' > "$tmp/quiet.html"
expect_out "empty logs" \
  '{"console":[],"network":[],"summary":{"requests":0,"bytes":0,"ms":0.0,"cached":0,"dropped":0}}' \
  "$CLI" devtools "$tmp/quiet.html"

cat > "$tmp/noisy.html" <<'H'
<body style="margin:0"><div id=d title="a&#1;b&#9;c&#10;d&#13;e&quot;f\g" style="width:120px;height:30px;padding:2px"></div>
<script>
console.log("CONTROLS\"\\end");
console.error("second");
</script>
H
# Every control character from U+0001 to U+001F as a script string escape.
"$PY" - "$tmp/noisy.html" <<'PY'
import sys
page = open(sys.argv[1]).read()
open(sys.argv[1], "w").write(page.replace("CONTROLS", "".join("\\u%04x" % i for i in range(1, 32))))
PY
"$CLI" devtools "$tmp/noisy.html" > "$tmp/devtools.json" || echo "FAIL devtools"
expect_out "devtools is valid JSON" "ok" sh -c "\"$PY\" -m json.tool \"$tmp/devtools.json\" >/dev/null && echo ok"
expect_out "console messages come back whole" "ok" "$PY" - "$tmp/devtools.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
want = "".join(chr(i) for i in range(1, 32)) + '"\\end'
got = [(c["level"], c["text"]) for c in d["console"]]
print("ok" if got == [("log", want), ("error", "second")] else repr(got))
PY

"$CLI" inspect "$tmp/noisy.html" --width 300 > "$tmp/inspect.json" || echo "FAIL inspect"
expect_out "inspect is valid JSON" "ok" sh -c "\"$PY\" -m json.tool \"$tmp/inspect.json\" >/dev/null && echo ok"
expect_out "attributes and boxes" "ok" "$PY" - "$tmp/inspect.json" <<'PY'
import json, sys
nodes = json.load(open(sys.argv[1]))["nodes"]
div = [n for n in nodes if n["tag"] == "div"][0]
# Character references keep every control character, the CR too.
assert div["attrs"]["title"] == 'a\x01b\tc\nd\re"f\\g', repr(div["attrs"]["title"])
assert div["box"]["content"] == [2, 2, 120, 30] and div["box"]["border"] == [0, 0, 124, 34], div["box"]
assert div["style"]["width"] == "120px", div["style"]
by_id = {n["id"]: n for n in nodes}
assert all(by_id[n["parent"]]["children"].count(n["id"]) == 1 for n in nodes if n["parent"] is not None)
print("ok")
PY
expect_fail "inspect without a width" "$CLI" inspect "$tmp/noisy.html"
expect_fail "devtools of a missing file" "$CLI" devtools "$tmp/none.html"
finish
