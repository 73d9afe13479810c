#!/usr/bin/env bash
# rewind_search, rewind_delete and the highlight commands from outside.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
store() { "$STORE" --data-dir "$tmp/d" --credentials "fake:$tmp/cred" "$@"; }
store --now 1000 call index_page_text '{"url":"https://a.test/","title":"Tides","body":"The moon pulls the tides."}' >/dev/null
got=$(store call rewind_search '{"query":"moon tide","limit":5}')
want='[{"url":"https://a.test/","title":"Tides","snippet":"The ‹moon› pulls the ‹tides›.","favicon":null,"visitedAt":1000}]'
[ "$got" = "$want" ] || fail "rewind_search: $got"
[ "$(store call rewind_search '{"query":"?!","limit":5}')" = "[]" ] || fail "punctuation query"
[ "$(store call rewind_delete '{"url":"https://a.test/"}')" = null ] || fail "rewind_delete"
[ "$(store call rewind_search '{"query":"moon","limit":-1}')" = "[]" ] || fail "deleted page still found"
id=$(store --now 2000 call highlight_save '{"url":"https://a.test/","title":"T","text":"  a passage ","context":"c"}')
[[ "$id" =~ ^\"[0-9a-f]{32}\"$ ]] || fail "highlight id: $id"
list=$(store call highlight_list '{"limit":5}')
[ "$list" = "[{\"id\":$id,\"url\":\"https://a.test/\",\"title\":\"T\",\"text\":\"a passage\",\"context\":\"c\",\"favicon\":null,\"createdAt\":2000}]" ] \
  || fail "highlight_list: $list"
err=$(store call highlight_save '{"url":"u","title":"t","text":" \n ","context":""}' 2>&1 >/dev/null) && fail "empty selection saved"
[ "$err" = "nothing selected" ] || fail "empty selection: $err"
store call highlight_delete "{\"id\":$id}" >/dev/null
[ "$(store call highlight_list '{"query":"passage","limit":5}')" = "[]" ] || fail "highlight_delete"
echo "rewind: ok"
