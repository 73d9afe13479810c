. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
printf 'M0 0 L10 0 10 10 z\nm0 0 l.1 .2\n' > "$dir/p.txt"
expect_out "subpaths from a file" "$(printf 'closed 0,0 10,0 10,10 0,0\nopen 0,0 0.1,0.2')" "$CLI" svg-path "$dir/p.txt"
expect_out "from standard input" "open 1.5,0.5 -1,-2" sh -c "printf 'M1.5.5 L-1-2' | \"$CLI\" svg-path"
expect_out "cubic point count" "19" sh -c "printf 'M0 0 C0 10 10 10 10 0' | \"$CLI\" svg-path | tr ' ' '\n' | grep -c ,"
expect_out "nothing for a lone move" "" sh -c "printf 'M5 5' | \"$CLI\" svg-path"
expect_fail "missing file" "$CLI" svg-path "$dir/none.txt"
expect_out "svg paint" "255 0 0 255" "$CLI" css-color --svg " RED "
expect_out "svg percentage mend" "255 0 0 127" "$CLI" css-color --svg "rgba(100%, 0%, 0%, 50%)"
expect_out "current colour" "0 128 0 255" "$CLI" css-color --svg --current green currentColor
expect_out "default current colour" "0 0 0 255" "$CLI" css-color --svg currentcolor
expect_out "absent paint" "none" "$CLI" css-color --svg transparent
expect_out "svg each names" "$(printf 'none\n0 255 255 255')" sh -c "printf 'Gold\ncyan\n' | \"$CLI\" css-color --svg --each"
expect_fail "bad current colour" "$CLI" css-color --svg --current nope red
rm -rf "$dir"
finish
