# ombrix-cli js-json: JSON.stringify(JSON.parse(text)) on one line, texts in
# the manner of JSONTestSuite's y_ (accepted) and n_ (refused) files, the
# leading-zero dialect, bad bytes, deep nesting and the error form.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# json_ok NAME INPUT OUTPUT: printf-style INPUT on standard input must print OUTPUT.
json_ok() {
  local got rc
  got=$(printf "$2" | "$CLI" js-json - 2>"$tmp/err"); rc=$?
  if [ $rc -ne 0 ] || [ "$got" != "$3" ] || [ -s "$tmp/err" ]; then
    echo "FAIL $1: status $rc, got: $got, stderr: $(cat "$tmp/err")"; echo "  expected: $3"; fails=$((fails+1))
  fi
}
# json_refused NAME INPUT MESSAGE: refused with "SyntaxError: MESSAGE" on standard error, exit 1.
json_refused() {
  local out err rc
  out=$(printf "$2" | "$CLI" js-json - 2>"$tmp/err"); rc=$?
  err=$(cat "$tmp/err")
  if [ $rc -ne 1 ] || [ -n "$out" ] || [ "$err" != "SyntaxError: $3" ]; then
    echo "FAIL $1: status $rc, stdout: $out, stderr: $err"; echo "  expected: SyntaxError: $3"; fails=$((fails+1))
  fi
}
json_ok y_structure_lonely_int '42' '42'
json_ok y_structure_whitespace_array ' \t\r\n[ ]\n' '[]'
json_ok y_object_basic '{"asd":"sdf", "dfg":"fgh"}' '{"asd":"sdf","dfg":"fgh"}'
json_ok y_object_duplicated_key '{"a":"b","a":"c"}' '{"a":"c"}'
json_ok y_object_empty_key '{"":0}' '{"":0}'
json_ok y_object_escaped_null_in_key '{"foo\\u0000bar": 42}' '{"foo\u0000bar":42}'
json_ok y_array_heterogeneous '[null, 1, "1", {}, [], true, false]' '[null,1,"1",{},[],true,false]'
json_ok y_number_negative_zero '[-0]' '[0]'
json_ok y_number_real_capital_e_neg_exp '[1E-2]' '[0.01]'
json_ok y_number_huge_exp '[123e100000]' '[null]'
json_ok y_number_minus_zero_exp '[-0e+1]' '[0]'
json_ok y_string_surrogates_U+1D11E_MUSICAL_SYMBOL_G_CLEF '["\\uD834\\uDd1e"]' '["𝄞"]'
json_ok y_string_accepted_surrogate_pairs '["\\ud83d\\ude39\\ud83d\\udc8d"]' '["😹💍"]'
json_ok y_string_allowed_escapes '["\\"\\\\\\/\\b\\f\\n\\r\\t"]' '["\"\\/\b\f\n\r\t"]'
json_ok y_string_unicode_2 '["⍂㈴⍂"]' '["⍂㈴⍂"]'
json_ok y_string_u+2028_line_sep '["\xe2\x80\xa8"]' '["'$'\xe2\x80\xa8''"]'
json_ok y_string_with_del_character '["a\x7fa"]' '["a'$'\x7f''a"]'
json_ok y_object_proto_key '{"__proto__":{"polluted":1},"__typename":"T"}' '{"__proto__":{"polluted":1},"__typename":"T"}'
# Dialect kept on purpose: leading zeros in the integer part.
json_refused n_number_leading_zero '[01, -012.5]' 'Invalid number in JSON'
json_refused n_number_minus_leading_zero '[-012.5]' 'Invalid number in JSON'
# Invalid UTF-8 reads as U+FFFD (JSONTestSuite's i_ files).
json_ok i_string_invalid_utf-8 '["\xff"]' '["�"]'
json_ok i_string_1st_surrogate_but_2nd_missing '["\\uDADA"]' '["�"]'
json_refused n_structure_no_data '' 'Unexpected end of JSON input'
json_refused n_array_extra_comma '["",]' 'Unexpected token in JSON'
json_refused n_array_1_true_without_comma '[1 true]' "Expected ',' or ']' in JSON array"
json_refused n_array_unclosed '[""' "Expected ',' or ']' in JSON array"
json_refused n_object_trailing_comma '{"id":0,}' 'Expected string key in JSON object'
json_refused n_object_unquoted_key '{a: "b"}' 'Expected string key in JSON object'
json_refused n_object_missing_colon '{"a" b}' "Expected ':' in JSON object"
json_refused n_object_unterminated-value '{"a":"a' 'Unterminated string in JSON'
json_refused n_object_lone_continuation_byte_in_key_and_trailing_comma '{"\xb9":"0",}' 'Expected string key in JSON object'
json_refused n_structure_object_followed_by_closing_object '{}}' 'Unexpected non-whitespace character after JSON'
json_refused n_structure_UTF8_BOM_no_data '\xef\xbb\xbf' 'Unexpected token in JSON'
json_refused n_structure_single_star '*' 'Unexpected token in JSON'
json_refused n_incomplete_true '[tru]' 'Unexpected token in JSON'
json_refused n_structure_capitalized_True '[True]' 'Unexpected token in JSON'
json_refused n_number_plus_1 '[+1]' 'Unexpected token in JSON'
json_refused n_number_starting_with_dot '[.123]' 'Unexpected token in JSON'
json_refused n_number_real_without_fractional_part '[1.]' 'Invalid number in JSON'
json_refused n_number_neg_real_without_int_part '[-.123]' 'Invalid number in JSON'
json_refused n_number_0.e1 '[0.e1]' 'Invalid number in JSON'
json_refused n_number_1.0e+ '[1.0e+]' 'Invalid number in JSON'
json_refused n_number_minus_sign_with_trailing_garbage '[-foo]' 'Invalid number in JSON'
json_refused n_number_hex_1_digit '[0x1]' "Expected ',' or ']' in JSON array"
json_refused n_number_NaN '[NaN]' 'Unexpected token in JSON'
json_refused n_string_single_quote "['single quote']" 'Unexpected token in JSON'
json_refused n_string_escape_x '["\\x00"]' 'Bad JSON escape'
json_refused n_string_incomplete_surrogate_escape_invalid '["\\uD800\\uD800\\x"]' 'Bad JSON escape'
json_refused n_string_invalid_unicode_escape '["\\uqqqq"]' 'Bad JSON \u escape'
json_refused n_string_1_surrogate_then_escape_u1 '["\\uD800\\u1"]' 'Bad JSON \u escape'
json_refused n_string_unescaped_tab '["\t"]' 'Bad control character in string literal in JSON'
json_refused n_string_unescaped_newline '["new\nline"]' 'Bad control character in string literal in JSON'
json_refused n_structure_100000_opening_arrays "$(head -c 100000 /dev/zero | tr '\0' '[')" 'JSON nesting too deep'
# 10,000 levels are read and written back.
deep=$(head -c 10000 /dev/zero | tr '\0' '[')$(head -c 10000 /dev/zero | tr '\0' ']')
printf '%s' "$deep" > "$tmp/deep.json"
expect_out "10,000 levels from a file" "$deep" "$CLI" js-json "$tmp/deep.json"
expect_fail "usage" "$CLI" js-json
expect_fail "missing file" "$CLI" js-json "$tmp/none.json"
finish
