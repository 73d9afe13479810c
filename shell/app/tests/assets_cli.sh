#!/usr/bin/env bash
# `ombrix assets` tried from outside, without a display.
set -uo pipefail
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY

"$OMBRIX" assets list >"$work/list" || fail "assets list failed"
grep -qx /index.html "$work/list" || fail "the list lacks /index.html"
[ "$(grep -c '^/assets/.*\.js$' "$work/list")" -ge 1 ] || fail "the list holds no module"
LC_ALL=C sort -c "$work/list" || fail "the list is not in path order"

"$OMBRIX" assets get /index.html >"$work/index.html" || fail "assets get failed"
grep -q '<title>Ombrix Browser</title>' "$work/index.html" || fail "the document's title is missing"
while read -r path; do
  size=$("$OMBRIX" assets get "$path" | wc -c)
  [ "$size" -gt 0 ] || fail "$path decodes to nothing"
done <"$work/list"
"$OMBRIX" assets get /nope.js >/dev/null 2>"$work/err" && fail "a missing asset was written"
grep -q "no asset /nope.js" "$work/err" || fail "no error text for a missing asset"

for path in / /assets/nope.js '%2e%2e/x' "/$(head -c 100000 /dev/zero | tr '\0' a)"; do
  "$OMBRIX" assets serve "$path" >"$work/serve" 2>/dev/null || fail "serve $path failed"
  head -1 "$work/serve" | grep -qx 'served: /index.html' || fail "serve ${path:0:20} gave $(head -1 "$work/serve")"
  sed -n 2p "$work/serve" | grep -qx 'content-type: text/html' || fail "serve ${path:0:20}: wrong type"
  sed -n 3p "$work/serve" | grep -q "^content-security-policy: default-src 'self'; script-src 'self' 'sha256-" ||
    fail "serve ${path:0:20}: no composed policy"
done
module=$(grep -m1 '\.js$' "$work/list")
"$OMBRIX" assets serve "$module" >"$work/serve"
[ "$(cat "$work/serve")" = "served: $module
content-type: text/javascript" ] || fail "serving a module: $(cat "$work/serve")"
"$OMBRIX" assets frobnicate 2>/dev/null && fail "an unknown assets command succeeded"
echo ok
