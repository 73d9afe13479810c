. "$(dirname "$0")/lib.sh"
controls_page=$(mktemp)
trap 'rm -f "$controls_page"' EXIT
cat >"$controls_page" <<'HTML'
<style>.ab{position:fixed;left:0}p::first-letter{color:red}</style><img alt=Logo style=font-size:20px><img width=200><svg viewBox="0 0 24 24"></svg><input type=checkbox checked disabled><input type=range min=0 max=10 value=3><progress></progress><meter value=0.8 low=0.3 high=0.7></meter><select size=2><option>a<option selected>b</select><input type=date value=2024-03-09><input type=week><span>x<div>y</div></span><div><span><i class=ab>i</i></span></div><p>"Hi</p>
HTML
expect_out "boxes of replaced elements, controls and fix-ups" \
'{"depth":3,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":4,"node":4,"tag":"img","kind":"inline","text":null,"flags":["image_missing"],"hint":"Logo","intrinsic":[59.600002,24]}
{"depth":4,"node":5,"tag":"img","kind":"inline","text":null,"flags":["image_missing"],"intrinsic":[200,100]}
{"depth":4,"node":6,"tag":"svg","kind":"inline","text":null,"flags":[],"hint":"svg","intrinsic":[24,24]}
{"depth":4,"node":7,"tag":"input","kind":"inline","text":null,"flags":[],"hint":"\u0001ctlc1d","intrinsic":[13,13]}
{"depth":4,"node":8,"tag":"input","kind":"inline","text":null,"flags":[],"hint":"\u0001rng0.3000","intrinsic":[129,16]}
{"depth":4,"node":9,"tag":"progress","kind":"inline","text":null,"flags":[],"hint":"\u0001prg-1.0000","intrinsic":[160,16]}
{"depth":4,"node":10,"tag":"meter","kind":"inline","text":null,"flags":[],"hint":"\u0001mtry0.8000","intrinsic":[80,16]}
{"depth":4,"node":11,"tag":"select","kind":"inline","text":null,"flags":[],"hint":"\u0001listbox"}
{"depth":5,"node":null,"tag":null,"kind":"block","text":null,"flags":[]}
{"depth":6,"node":null,"tag":null,"kind":"inline","text":"a","flags":[]}
{"depth":5,"node":null,"tag":null,"kind":"block","text":null,"flags":[],"hint":"\u0001selrow"}
{"depth":6,"node":null,"tag":null,"kind":"inline","text":"b","flags":[]}
{"depth":4,"node":14,"tag":"input","kind":"inline","text":null,"flags":[],"hint":"\u0001cal"}
{"depth":5,"node":null,"tag":null,"kind":"inline","text":"2024/03/09","flags":[]}
{"depth":4,"node":15,"tag":"input","kind":"inline","text":null,"flags":[],"hint":"\u0001cal"}
{"depth":5,"node":null,"tag":"::placeholder","kind":"inline","text":"Week --, ----","flags":[]}
{"depth":3,"node":16,"tag":"span","kind":"block","text":null,"flags":[]}
{"depth":4,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":5,"node":null,"tag":null,"kind":"inline","text":"x","flags":[]}
{"depth":4,"node":17,"tag":"div","kind":"block","text":null,"flags":[]}
{"depth":5,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":6,"node":null,"tag":null,"kind":"inline","text":"y","flags":[]}
{"depth":3,"node":18,"tag":"div","kind":"block","text":null,"flags":[]}
{"depth":4,"node":20,"tag":"i","kind":"block","text":null,"flags":[]}
{"depth":5,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":6,"node":null,"tag":null,"kind":"inline","text":"i","flags":[]}
{"depth":3,"node":21,"tag":"p","kind":"block","text":null,"flags":[]}
{"depth":4,"node":null,"tag":null,"kind":"anonymous","text":null,"flags":[]}
{"depth":5,"node":null,"tag":"::first-letter","kind":"inline","text":"\"H","flags":[]}
{"depth":5,"node":null,"tag":null,"kind":"inline","text":"i","flags":[]}' \
  sh -c '"$1" boxes "$2" | tail -n +4' - "$CLI" "$controls_page"
printf '<style>img,svg{display:block}</style><img width=200><svg viewBox="0 0 24 24"></svg>' >"$controls_page"
expect_out "layout of replaced sizes" \
'{"node":4,"tag":"img","kind":"block","x":8,"y":8,"width":200,"height":100,
{"node":5,"tag":"svg","kind":"block","x":8,"y":108,"width":24,"height":24,' \
  sh -c '"$1" layout "$2" --width 800 | grep -E "\"(img|svg)\"" | cut -d, -f1-7 | sed "s/\$/,/"' - "$CLI" "$controls_page"
finish
