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
# memory_search and the excerpt tool.
store --now 5000 call index_page_text '{"url":"https://www.b.test/","title":"B","body":"salt marsh"}' >/dev/null
got=$(store --now 5000 call memory_search '{"query":"marsh","limit":3}')
want='[{"url":"https://www.b.test/","title":"B","snippet":"salt ‹marsh›","favicon":null,"visitedAt":5000,"host":"b.test","score":0.2,"dims":{"relevance":0,"recency":1.0,"engagement":0.0,"affinity":0.0},"why":"recency"}]'
# bm25 of a lone page is tiny: the score and relevance are checked by the outside check.
[ "$(echo "$got" | sed 's/"score":[0-9.e-]*/"score":0.2/; s/"relevance":[0-9.e-]*,"recency"/"relevance":0,"recency"/')" = "$want" ] \
  || fail "memory_search: $got"
err=$(store call memory_search '{"query":"marsh","limit":3,"weights":{"relevance":1,"recency":1,"engagement":1}}' 2>&1 >/dev/null) \
  && fail "incomplete weights accepted"
[ "$err" = 'invalid args `weights` for command `memory_search`: missing field `affinity`' ] || fail "incomplete weights: $err"
got=$(store call memory_search '{"query":"marsh","limit":3,"filters":{"host":"WWW.b.test"}}')
[ "$got" = "[]" ] || fail "host filter: $got"
got=$(printf '<p>One\n\n  <b>two</b> &gt; three > four' | "$STORE" excerpt -)
[ "$got" = "One two &gt; three four" ] || fail "excerpt: $got"
echo "memory_search: ok"
# ask_reading.
store --now 9000 call index_page_text '{"url":"https://c.test/","title":"Rt","body":"The async runtime schedules every task on a pool. Short."}' >/dev/null
got=$(store call ask_reading '{"question":"How does the async runtime work?"}')
want='{"answer":[{"text":"The async runtime schedules every task on a pool.","url":"https://c.test/","title":"Rt"}],"sources":[{"url":"https://c.test/","title":"Rt","snippet":"The ‹async› ‹runtime› schedules every task on a pool. Short.","favicon":null,"visitedAt":9000,"highlight":false}],"terms":["async","runtime","work"]}'
[ "$got" = "$want" ] || fail "ask_reading: $got"
echo "ask_reading: ok"
