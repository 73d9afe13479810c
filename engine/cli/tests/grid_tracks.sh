. "$(dirname "$0")/lib.sh"
expect_out "grid tracks fixed and fr" "$(printf '%s\n' 'Fixed 100 0 100' 'Flex 1 0 200' 'Flex 2 0 400')" \
  "$CLI" grid-tracks --width 700 "100px 1fr 2fr"
expect_out "grid tracks repeat with gap" "$(printf '%s\n' 'Fixed 100 0 100' 'Fixed 100 0 100' 'Fixed 100 0 100')" \
  "$CLI" grid-tracks --width 350 --gap 10 "repeat(auto-fill, 100px)"
expect_out "grid tracks hints" "$(printf '%s\n' 'Auto 0 0 50' 'Auto 0 0 150')" \
  "$CLI" grid-tracks --width 400 --hints 50,150 --no-stretch "auto auto"
expect_out "grid tracks stretched" "$(printf '%s\n' 'Auto 0 0 150' 'Auto 0 0 250')" \
  "$CLI" grid-tracks --width 400 --hints 50,150 "auto auto"
expect_out "grid tracks min hints" "$(printf '%s\n' 'Flex 1 0 300' 'Flex 1 0 100')" \
  "$CLI" grid-tracks --width 400 --min-hints 300,0 "1fr 1fr"
expect_out "grid tracks minmax and em" "$(printf '%s\n' 'MinMaxFixed 200 32 200' 'MinMaxFlex 1 10 300')" \
  "$CLI" grid-tracks --width 500 --em 16 "minmax(2em, 200px) minmax(10px, 1fr)"
expect_out "grid tracks snapped thirds" "$(printf '%s\n' 'Flex 1 0 33.333332' 'Flex 1 0 33.333332' 'Flex 1 0 33.333336')" \
  "$CLI" grid-tracks --width 100 "repeat(3, 1fr)"
expect_out "grid tracks empty" "" "$CLI" grid-tracks --width 100 ""
expect_out "grid tracks capped" "10000" sh -c "\"$CLI\" grid-tracks 'repeat(1000, repeat(1000, 1px))' | wc -l | tr -d ' '"
expect_fail "grid tracks no value" "$CLI" grid-tracks --width 100
expect_fail "grid tracks bad width" "$CLI" grid-tracks --width wide "1fr"
expect_fail "grid tracks bad hints" "$CLI" grid-tracks --hints 1,x "1fr"
finish
