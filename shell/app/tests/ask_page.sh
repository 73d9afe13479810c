#!/usr/bin/env bash
# The ask page in the real app: a page's text and a highlight are put into the
# store with `ombrix-store batch`, and `ombrix-store call ask_reading` answers
# the question from them. Typed on "ombrix://ask" (its field takes the keys at
# once), the same question is answered in the page: its first answer line links
# to the page read, and Tab from the field past the Ask button to that link,
# then Enter, opens the page in a new tab, which fetches it and titles the window.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"
store=${OMBRIX_STORE:-$(dirname "$OMBRIX")/ombrix-store}
[ -x "$store" ] || fail "no ombrix-store beside $OMBRIX"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Kerning notes</title><body style="margin:0;background:#fff"><p>kerning</p></body>' >"$work/site/kerning.html"
serve_site
url="http://127.0.0.1:$port/kerning.html"
question="How is kerning applied?"

python3 - "$url" >"$work/seed.jsonl" <<'PY'
import json, sys
url = sys.argv[1]
print(json.dumps({"cmd": "index_page_text", "args": {"url": url, "title": "Kerning notes",
      "body": "Kerning is applied between glyph pairs after shaping. The engine reads the kerning table once per font."}}))
print(json.dumps({"cmd": "highlight_save", "args": {"url": "https://type.example/", "title": "Type",
      "text": "Optical kerning looks at the outlines.", "context": "", "favicon": None}}))
PY
"$store" --data-dir "$work/profile" --credentials none batch "$work/seed.jsonl" >"$work/seed.out" 2>&1 || fail "seeding failed: $(cat "$work/seed.out")"
args=$(python3 -c 'import json, sys; print(json.dumps({"question": sys.argv[1]}))' "$question")
"$store" --data-dir "$work/profile" --credentials none call ask_reading "$args" >"$work/reply.json" 2>"$work/reply.err" || fail "ask_reading failed: $(cat "$work/reply.err")"
first=$(python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); print(r["answer"][0]["url"])' "$work/reply.json") ||
  fail "the store's answer has no line: $(cat "$work/reply.json")"
[ "$first" = "$url" ] || fail "the store's first answer line is from $first, not $url"

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1

type_address "ombrix://ask"
wait_for_window_title "Ask - Ombrix Browser" 30
sleep 1.5
xdotool type --delay 40 "$question"
xdotool key Return
# The store answers at once; the answer replaces the examples (time left for a loaded machine).
sleep 3
xdotool key Tab Tab
sleep 0.3
xdotool key Return
wait_for_window_title "Kerning notes - Ombrix Browser" 40
grep -qE '"GET /kerning.html HTTP/1.1" (200|304)' "$work/server.log" || fail "the answer's page was not opened: $(cat "$work/server.log")"

close_and_expect_exit_zero
echo "ok"
