. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
page=$dir/page.html
cat >"$page" <<'HTML'
<style>body{margin:0;font:16px/16px Ahem} #r{width:100px;height:100px;margin-left:100px;transform:translate(10px,5px) scale(0.5)}</style><div id=r></div><section style="display:contents"><p style="margin:0">ab</p></section><a href="next.html" style="display:block;height:10px"></a><a href="https://e.test/x?y#z" style="display:block;height:10px"></a><a href="javascript:alert(1)" style="display:block;height:10px;width:0.5px"></a><a href="javascript:alert(2)" style="display:block;height:10px"></a>
HTML
expect_out "geometry of a page" \
'{"node":0,"tag":"html","x":0,"y":0,"width":800,"height":156}
{"node":3,"tag":"body","x":0,"y":0,"width":800,"height":156}
{"node":4,"tag":"div","x":135,"y":30,"width":50,"height":50}
{"node":5,"tag":"section","x":0,"y":100,"width":800,"height":16}
{"node":6,"tag":"p","x":0,"y":100,"width":800,"height":16}
{"node":7,"tag":"a","x":0,"y":116,"width":800,"height":10}
{"node":8,"tag":"a","x":0,"y":126,"width":800,"height":10}
{"node":9,"tag":"a","x":0,"y":136,"width":0.5,"height":10}
{"node":10,"tag":"a","x":0,"y":146,"width":800,"height":10}' \
  "$CLI" geometry "$page" --width 800 --measure ahem
expect_out "hit test on a link" '{"node":7,"tag":"a","href":"next.html"}' \
  "$CLI" hit-test "$page" --width 800 --measure ahem 5 120
expect_out "hit test without a link" '{"node":6,"tag":"p","href":null}' \
  "$CLI" hit-test "$page" --width 800 --measure ahem 40 101
expect_out "hit test on the right edge of the page" 'null' "$CLI" hit-test "$page" --width 800 --measure ahem 800 5
for point in "nan 5" "5 nan" "1e30 5" "5 -1e30" "inf inf"; do
  # shellcheck disable=SC2086
  expect_out "hit test at $point" 'null' "$CLI" hit-test "$page" --width 800 --measure ahem $point
done
expect_out "links resolved against a base" \
'{"x":0,"y":116,"width":800,"height":10,"href":"next.html","url":"https://site.test/dir/next.html"}
{"x":0,"y":126,"width":800,"height":10,"href":"https://e.test/x?y#z","url":"https://e.test/x?y#z"}
{"x":0,"y":146,"width":800,"height":10,"href":"javascript:alert(2)","url":null}' \
  "$CLI" links "$page" --width 800 --measure ahem --base https://site.test/dir/page.html
expect_out "links against the file's own URL" \
'{"x":0,"y":116,"width":800,"height":10,"href":"next.html","url":null}' \
  sh -c "\"\$0\" links \"\$1\" --width 800 --measure ahem | head -n 1" "$CLI" "$page"
expect_fail "geometry without width" "$CLI" geometry "$page"
expect_fail "geometry bad measure" "$CLI" geometry "$page" --width 800 --measure exact
expect_fail "geometry missing file" "$CLI" geometry "$dir/none.html" --width 800
expect_fail "hit test without a point" "$CLI" hit-test "$page" --width 800 5
expect_fail "hit test bad coordinate" "$CLI" hit-test "$page" --width 800 five 5
expect_fail "links bad base" "$CLI" links "$page" --width 800 --base "not a url"
finish
