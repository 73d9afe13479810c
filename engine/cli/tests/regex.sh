. "$(dirname "$0")/lib.sh"
lines='{"pattern":"(a)|b","flags":"","subject":"xb","start":0}
{"pattern":"\\ud83d\\ude00(x)?","flags":"","subject":"\ud800a\ud83d\ude00x","start":1}

{"pattern":"(","flags":"","subject":"x"}
{"pattern":"z","flags":"g","subject":"x","start":0}
{"pattern":"(a+)+b","flags":"","subject":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}'
expect_out "jsonl searches" '{"index":1,"end":2,"groups":[null]}
{"index":2,"end":4,"groups":[[3,4]]}
{"error":"unclosed group"}
null
{"error":"regex step budget exhausted"}' sh -c 'printf "%s\n" "$1" | "$0" regex --jsonl' "$CLI" "$lines"
expect_out "positional search" '{"index":1,"end":3,"groups":[[2,3]]}' "$CLI" regex 'b(c)' '' abc
expect_out "start past the end" 'null' "$CLI" regex b '' abc --start 4
expect_fail "malformed line" sh -c 'echo "{\"pattern\":" | "$0" regex --jsonl' "$CLI"
expect_fail "missing subject" sh -c 'echo "{\"pattern\":\"a\"}" | "$0" regex --jsonl' "$CLI"
expect_fail "bad start" "$CLI" regex a '' a --start -1
expect_fail "bad json start" sh -c 'echo "{\"pattern\":\"a\",\"subject\":\"a\",\"start\":1e300}" | "$0" regex --jsonl' "$CLI"
expect_fail "wrong arguments" "$CLI" regex a
finish
