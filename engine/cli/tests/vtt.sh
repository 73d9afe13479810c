# ombrix-cli vtt: WebVTT files as JSON lines of cues. The WPT file-parsing
# files in vtt_wpt/ are read by the engine's lenient block scanner, which
# departs from the full WebVTT parser (and so from WPT's expectations) where
# listed below; everything else WPT asserts of these files holds.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dir="$(dirname "$0")/vtt_wpt"

for f in "$dir"/*.vtt; do
  name=$(basename "$f" .vtt)
  if ! "$CLI" vtt "$f" > "$tmp/$name" 2>"$tmp/err"; then
    echo "FAIL vtt $name: status $?, $(cat "$tmp/err")"; fails=$((fails+1))
  elif ! diff -u "$dir/$name.expected" "$tmp/$name" > "$tmp/diff"; then
    echo "FAIL vtt $name:"; head -20 "$tmp/diff"; fails=$((fails+1))
  fi
done
count() { wc -l < "$tmp/$1" | tr -d ' '; }
# ids: WPT keeps the identifier line untrimmed (" leading space", "trailing
# space ", " "); the scanner trims it. The other two ids match.
[ "$(count ids)" = 5 ] || { echo "FAIL ids: $(count ids) cues"; fails=$((fails+1)); }
grep -q '"id":"-- >"' "$tmp/ids" && grep -q '"id":"->"' "$tmp/ids" || { echo "FAIL ids: arrow-like ids"; fails=$((fails+1)); }
# arrows: WPT reads 6 cues, starting a new cue at each line holding "-->"
# even without a blank line before it; the scanner takes a block's first
# line with "-->" as its timing line, so that block ("-->" then a timing
# line) is dropped whole, and the four malformed timing lines give nothing.
[ "$(count arrows)" = 0 ] || { echo "FAIL arrows: $(count arrows) cues"; fails=$((fails+1)); }
# timings-too-short: WPT accepts only text1 and text2; the scanner reads any
# number of digits per field and a fraction of any length, so 14 of the 30
# "invalid" cues are read too (those with a "." and two or three fields).
[ "$(head -1 "$tmp/timings-too-short")" = '{"id":"","startTime":0,"endTime":1,"text":"text1","align":"center","line":"auto"}' ] &&
  [ "$(tail -1 "$tmp/timings-too-short")" = '{"id":"","startTime":0,"endTime":1,"text":"text2","align":"center","line":"auto"}' ] &&
  [ "$(count timings-too-short)" = 16 ] || { echo "FAIL timings-too-short"; fails=$((fails+1)); }

# Standard input, settings, escapes, no cues at all.
expect_out "settings and text" '{"id":"1","startTime":3723.5,"endTime":3724.25,"text":"A\n\"B\"","align":"start","line":-1}
{"id":"","startTime":5,"endTime":6,"text":"","align":"foo","line":"50%"}' \
  sh -c "printf 'WEBVTT\r\n\r\n1\r\n1:02:03.5 --> 1:02:04.25 align:start line:-1\r\nA\r\n\"B\"\r\n\r\nNOTE x\n\n00:05.000 --> 00:06.000 line:50%% align:foo\n' | \"$CLI\" vtt"
expect_out "no cues" "" sh -c "printf 'WEBVTT\n00:00.000 --> 00:01.000\nx\n' | \"$CLI\" vtt"
expect_fail "missing file" "$CLI" vtt "$tmp/none.vtt"
expect_fail "two files" "$CLI" vtt a b
finish
