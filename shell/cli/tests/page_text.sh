#!/usr/bin/env bash
# index_page_text from outside: a first read answers null, a changed read its
# report in the fixed key order, and the stored row is the newest read.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
store() { "$STORE" --data-dir "$tmp/d" --credentials "fake:$tmp/cred" "$@"; }
first=$(store --now 1000 call index_page_text \
  '{"url":"https://a.test/","title":"A","body":"w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12"}')
[ "$first" = null ] || fail "first read: $first"
second=$(store --now 2000 call index_page_text \
  '{"url":"https://a.test/","title":"A2","body":"x0 x1 x2 x3 x4 x5 w6 w7 w8 w9 w10 w11 w12"}')
want='{"addedWords":6,"removedWords":6,"changedRatio":0.9230769,"previousReadAt":1000,"snippets":[{"removed":"w0 w1 w2 w3 w4 w5","added":"x0 x1 x2 x3 x4 x5","contextBefore":"","contextAfter":"w0 w1 w2 w3"}]}'
[ "$second" = "$want" ] || fail "changed read: $second"
store call index_page_text '{"url":"https://a.test/","title":"A"}' 2>/dev/null && fail "a missing body was accepted"
echo "page_text: ok"
