#!/bin/bash
# The one-shot commands through ombrix-engine batch: engine_render's boxes
# are the geometry `ombrix-cli layout --measure approx` gives the same page
# (same parser, cascade and layout), engine_eval_js reports console output,
# and the direct debugger commands answer without a page.
set -u
command -v python3 >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

html='<div style="padding:10px;border:2px solid red;width:100px;height:50px">box <b>bold</b></div><ul><li>one</li><li style="font-size:20px">two</li></ul><p>para <i>graph</i> text</p>'
printf '%s' "$html" > "$work/page.html"
"$OMBRIX_CLI" layout "$work/page.html" --width 300 --measure approx > "$work/layout.jsonl" || fail "ombrix-cli layout failed"

python3 - "$work/page.html" > "$work/batch.jsonl" <<'PY'
import json, sys
html = open(sys.argv[1]).read()
print(json.dumps({"cmd": "engine_render", "args": {"html": html, "css": "", "width": 300}}))
print(json.dumps({"cmd": "engine_eval_js", "args": {"source": "console.log('x', 1); console.error('y'); [1,2].join('-')"}}))
print(json.dumps({"cmd": "engine_session_debugger_step_state"}))
print(json.dumps({"cmd": "engine_session_debugger_timeline"}))
print(json.dumps({"cmd": "engine_session_debugger_state"}))
print(json.dumps({"cmd": "engine_session_debugger_step_to", "args": {"k": 1}}))
print(json.dumps({"cmd": "engine_session_debugger_control", "args": {"resume": True}}))
PY
"$ENGINE" batch "$work/batch.jsonl" > "$work/out.jsonl" || fail "ombrix-engine exited with $?"

python3 - "$work/out.jsonl" "$work/layout.jsonl" <<'PY' || exit 1
import json, sys
out = [json.loads(l) for l in open(sys.argv[1])]
layout = [json.loads(l) for l in open(sys.argv[2])]
def expect(cond, what):
    if not cond:
        print("FAIL:", what, file=sys.stderr); sys.exit(1)
report = out[0]["ok"]
expect(report["engine"] == "Ombrix", "engine")
boxes = report["boxes"]
want = [b for b in layout if b["tag"] != "#document"]
expect(len(boxes) == len(want), "%d boxes, layout has %d" % (len(boxes), len(want)))
for got, ref in zip(boxes, want):
    for k in ("x", "y", "width", "height"):
        expect(got[k] == ref[k], "%s %s: %r vs %r" % (ref.get("tag") or ref.get("text"), k, got[k], ref[k]))
    expect(got["kind"] == ref["kind"] and got["tag"] == ref["tag"] and got["text"] == ref.get("text"), "identity %r" % got)
expect(out[1]["ok"] == {"ok": True, "value": "1-2", "output": ["x 1", "y"], "error": None}, "eval %r" % out[1])
expect(out[2]["ok"] == '{"parked":false,"line":0,"paused":null}', "step state %r" % out[2])
expect(out[3]["ok"] == "[]", "timeline %r" % out[3])
expect(json.loads(out[4]["ok"]) == {"hits": 0, "paused": None}, "debugger state %r" % out[4])
expect(out[5]["ok"] is False, "step_to %r" % out[5])
expect(out[6] == {"error": "invalid args `clearBreakpoints` for command `engine_session_debugger_control`: command engine_session_debugger_control missing required key clearBreakpoints"}, "control %r" % out[6])
PY
echo ok
