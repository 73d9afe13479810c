#!/usr/bin/env bash
# `ombrix --headless batch` through the browser's own dispatcher: answers and
# refusals line by line, the sender check, events after their command, and a
# store left as it was by every refused call.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/batch" <<'JSONL'
{"cmd":"session_bootstrap"}
{"cmd":"blocked_tracker_count","args":{}}
{"cmd":"shields_state","sender":"chrome"}
{"cmd":"history_add","args":{"url":"http://127.0.0.1/a","title":"A \"q\"\u001f\u007f","favicon":null}}
{"cmd":"history_add","args":{"url":"http://127.0.0.1/b","title":"B"},"sender":"tab-1"}
{"cmd":"history_add","args":{"url":"http://127.0.0.1/c"}}
{"cmd":"history_delete_visit","args":{"id":1.5}}
{"cmd":"History_add","args":{}}
{"cmd":"history_recent","args":{"limit":10,"offset":0}}
{"cmd":"set_doh_resolver","args":{"url":"https://dns.quad9.net/dns-query"}}
{"cmd":"set_doh_resolver","args":{}}
{"cmd":"shields_set_enabled","args":{"on":"yes"}}
{"cmd":"plugin:event|emit_to","args":{"target":"chrome","event":"ping","payload":[1]}}
{"cmd":"setting_get","args":{"key":"nothing"}}
JSONL
"$OMBRIX" --headless --data-dir "$work/profile" --credentials none --now 1700000000000 batch "$work/batch" \
  > "$work/got" 2>"$work/err"
python3 - "$work/got" <<'PY'
import json, sys
got = [json.loads(l) for l in open(sys.argv[1])]
def refused(cmd, key, reason):
    return {"err": "invalid args `%s` for command `%s`: %s" % (key, cmd, reason)}
def missing(cmd, key):
    return refused(cmd, key, "command %s missing required key %s" % (cmd, key))
want = [
    {"ok": {"data": None, "orphan_count": 0}},
    {"ok": 0},
    {"ok": {"enabled": False, "network_rules": 0, "hiding_rules": 0, "lists": 0, "blocked": 0, "allowed": 0, "recent": []}},
    {"ok": None},
    {"err": "Command history_add not allowed by ACL"},
    missing("history_add", "title"),
    refused("history_delete_visit", "id", "expected i64, found 1.5"),
    {"err": "Command History_add not found"},
    {"ok": [{"id": 1, "url": "http://127.0.0.1/a", "title": "A \"q\"\u001f\u007f", "favicon": None,
             "visitedAt": 1700000000000}]},
    {"ok": None},
    missing("set_doh_resolver", "url"),
    refused("shields_set_enabled", "on", "expected boolean, found string"),
    {"ok": None},
    {"event": "ping", "to": "chrome", "payload": [1]},
    {"ok": None},
]
for i, (g, w) in enumerate(zip(got, want)):
    assert g == w, "line %d: %r, want %r" % (i + 1, g, w)
assert len(got) == len(want), "%d lines, want %d" % (len(got), len(want))
PY
# The record's escapes as written: U+001F six characters, U+007F as it is.
grep -q '"title":"A \\"q\\"\\u001f'$'\x7f''"' "$work/got" || { cat "$work/got"; echo "FAIL: escapes" >&2; exit 1; }
echo "headless commands: ok"
