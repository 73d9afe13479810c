. "$(dirname "$0")/lib.sh"
expect_out "rules with layer and container" \
  '{"selectors":["a","b"],"declarations":[{"name":"color","value":"red","important":true}],"layer":1,"containers":null}
{"selectors":["p"],"declarations":[{"name":"x","value":"\"q\"","important":false}],"layer":0,"containers":[{"name":"card","query":"(width > 1px)"}]}' \
  sh -c "printf '%s' '@layer l { a, b { COLOR: red !important } } @container card (width > 1px) { p { x: \"q\" } }' | \"\$0\" css-rules" "$CLI"
expect_out "rules at a width" '{"selectors":["q"],"declarations":[{"name":"y","value":"2","important":false}],"layer":0,"containers":null}' \
  sh -c "printf '%s' '@media (min-width: 800px) { p { x: 1 } } @media (max-width: 799px) { q { y: 2 } }' | \"\$0\" css-rules --width 500 -" "$CLI"
expect_out "empty sheet" "" sh -c "printf 'p{color:red' | \"\$0\" css-rules" "$CLI"
expect_out "media true" true "$CLI" css-media "screen and (min-width: 600px)" --width 1000
expect_out "media false" false "$CLI" css-media "(max-width: 600px)" --width 1000
expect_fail "media without width" "$CLI" css-media "screen"
expect_fail "media bad width" "$CLI" css-media "screen" --width abc
expect_fail "rules missing file" "$CLI" css-rules /no/such/file.css
expect_out "apply margin" "$(printf 'margin: 1px 2px\nmargin-bottom: 1px\nmargin-left: 2px\nmargin-right: 2px\nmargin-top: 1px')" \
  "$CLI" css-apply margin "1px 2px"
expect_out "apply plain" "color: red" "$CLI" css-apply color red
expect_fail "apply without value" "$CLI" css-apply color
finish
