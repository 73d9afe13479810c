. "$(dirname "$0")/lib.sh"
page=$(mktemp)
trap 'rm -f "$page"' EXIT
printf '<p>hi</p>' >"$page"
root='{"node":null,"tag":"#document","kind":"block","x":0,"y":0,"width":640,"height":'
# expect_prefix NAME PREFIX TEXT: TEXT must start with PREFIX.
expect_prefix() {
  case "$3" in
    "$2"*) ;;
    *) echo "FAIL $1: got: $3"; fails=$((fails+1)) ;;
  esac
}
expect_prefix "layout root line" "$root" "$("$CLI" layout "$page" --width 640 --measure ahem | head -n 1)"
expect_prefix "layout from stdin" '{"node":null,"tag":"#document","kind":"block","x":0,"y":0,"width":12.5,"height":' \
  "$(printf '' | "$CLI" layout - --width 12.5 --font-size 10 | head -n 1)"
expect_prefix "layout statistics with an empty switch" "[layout-stats] layout_block calls=" \
  "$(OMBRIX_LAYOUT_STATS= "$CLI" layout "$page" --width 100 2>&1 >/dev/null)"
expect_fail "layout without width" "$CLI" layout "$page"
expect_fail "layout bad width" "$CLI" layout "$page" --width abc
expect_fail "layout negative width" "$CLI" layout "$page" --width -1
expect_fail "layout bad measure" "$CLI" layout "$page" --width 100 --measure exact
expect_fail "layout bad font size" "$CLI" layout "$page" --width 100 --font-size big
expect_fail "layout missing file" "$CLI" layout /no/such/file.html --width 100
expect_fail "layout missing css" "$CLI" layout "$page" --width 100 --css /no/such.css
boxes_page=$(mktemp)
trap 'rm -f "$page" "$boxes_page"' EXIT
cat >"$boxes_page" <<'HTML'
<style>li::before{content:"\1"}</style><ol start=2><li><b> </b> <i style=white-space:pre-wrap>a&#13;&#10; b</i></ol><details open><summary></summary></details><table><tr><td colspan=2 rowspan=3></table>
HTML
expect_out "boxes of a page" \
'{"depth":0,"node":null,"tag":"#document","kind":"block","text":null,"flags":[]}
{"depth":1,"node":0,"tag":"html","kind":"block","text":null,"flags":[]}
{"depth":2,"node":3,"tag":"body","kind":"block","text":null,"flags":[]}
{"depth":3,"node":4,"tag":"ol","kind":"block","text":null,"flags":[]}
{"depth":4,"node":5,"tag":"li","kind":"block","text":null,"flags":[],"ordinal":2}
{"depth":5,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":6,"node":5,"tag":"::before","kind":"inline","text":null,"flags":[]}
{"depth":7,"node":null,"tag":"::before","kind":"inline","text":"\u0001","flags":[]}
{"depth":6,"node":6,"tag":"b","kind":"inline","text":null,"flags":[]}
{"depth":6,"node":7,"tag":"i","kind":"inline","text":null,"flags":["space_before"]}
{"depth":7,"node":null,"tag":null,"kind":"inline","text":"a\n b","flags":["preformatted","preformatted_wrap"]}
{"depth":3,"node":8,"tag":"details","kind":"block","text":null,"flags":[]}
{"depth":4,"node":9,"tag":"summary","kind":"block","text":null,"flags":[],"hint":"\u0001summ1"}
{"depth":3,"node":10,"tag":"table","kind":"block","text":null,"flags":[]}
{"depth":4,"node":11,"tag":"tbody","kind":"block","text":null,"flags":[]}
{"depth":5,"node":12,"tag":"tr","kind":"block","text":null,"flags":[]}
{"depth":6,"node":13,"tag":"td","kind":"block","text":null,"flags":[],"colspan":2,"rowspan":3}' \
  "$CLI" boxes "$boxes_page"
text_page=$(mktemp)
trap 'rm -f "$page" "$boxes_page" "$text_page"' EXIT
printf '<p style="margin:0;font-size:10px;line-height:1">ab cd<br>ef</p>' >"$text_page"
expect_out "layout prints line fragments" \
'{"node":null,"tag":null,"kind":"inline","x":8,"y":8,"width":20,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0],"text":"ab"}
{"node":null,"tag":null,"kind":"inline","x":8,"y":18,"width":20,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0],"text":"cd"}
{"node":null,"tag":null,"kind":"inline","x":28,"y":18,"width":0,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0],"text":""}
{"node":null,"tag":null,"kind":"inline","x":8,"y":28,"width":20,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0],"text":"ef"}' \
  sh -c '"$0" layout "$1" --width 30 --measure ahem | tail -n 4' "$CLI" "$text_page"
expect_out "the memo self-check is silent on a page of text" \
  "OMBRIX_VERIFY_INTRINSIC: 0 divergences in the previous pass" \
  sh -c 'OMBRIX_VERIFY_INTRINSIC=1 "$0" layout "$1" --width 30 2>&1 >/dev/null' "$CLI" "$text_page"
expect_fail "boxes bad width" "$CLI" boxes "$page" --width x
expect_fail "boxes without file" "$CLI" boxes
flex_page=$(mktemp)
trap 'rm -f "$page" "$boxes_page" "$text_page" "$flex_page"' EXIT
printf '<body style="margin:0"><div style="display:flex;width:100px"><div style="width:30px;height:10px"></div><div style="flex-grow:1;height:10px;order:-1"></div></div>' >"$flex_page"
expect_out "layout places flex items in order and grows them" \
'{"node":4,"tag":"div","kind":"block","x":70,"y":0,"width":30,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0]}
{"node":5,"tag":"div","kind":"block","x":0,"y":0,"width":70,"height":10,"margin":[0,0,0,0],"padding":[0,0,0,0],"border":[0,0,0,0]}' \
  sh -c '"$0" layout "$1" --width 200 --measure ahem | tail -n 2' "$CLI" "$flex_page"
printf '<div style="display:flex;flex-direction:column;width:90px"><div style="display:flex;flex-direction:column"><p>AAA AAA AAA</p><div style="display:flex">AA AA</div></div></div>' >"$flex_page"
expect_out "the flex probe self-check is silent on nested columns" "" \
  sh -c 'OMBRIX_VERIFY_FLEX_PROBE= "$0" layout "$1" --width 200 --measure ahem 2>&1 >/dev/null' "$CLI" "$flex_page"
finish
