# cookies: a jar driven by JSON lines.
. "$(dirname "$0")/lib.sh"
run() { printf '%s\n' "$@" | "$CLI" cookies; }
expect_out "issue example" '{"cookie":"a=1"}' \
  run '{"url":"http://h.test/x/y","set":["a=1; Path=/","b=2; Domain=test"]}' '{"url":"https://h.test/x"}'
expect_out "no match" '{"cookie":null}' run '{"url":"http://h.test/","set":["a=1; Secure"]}' '{"url":"http://h.test/"}'
expect_out "order, paths and host-only" '{"cookie":"b=2; a=1"}
{"cookie":null}' run '{"url":"http://d.example/","set":["a=1; Path=/","b=2; Path=/p"]}' \
  '{"url":"http://d.example/p/q"}' '{"url":"http://w.d.example/"}'
expect_out "parent domain" '{"cookie":"a=1"}' \
  run '{"url":"http://w.example.com/","set":["a=1; Domain=example.com"]}' '{"url":"http://x.example.com/"}'
expect_out "public suffix refused" '{"cookie":null}' \
  run '{"url":"http://evil.com/","set":["a=1; Domain=com"]}' '{"url":"http://good.com/"}'
expect_out "quotes in output escaped" '{"cookie":"q=\"v\""}' \
  run '{"url":"http://h.test/","set":["q=\"v\""]}' '{"url":"http://h.test/"}'
expect_fail "malformed line" run '{"url":"http://h.test/"'
expect_fail "bad url" run '{"url":"not a url"}'
expect_fail "bad set" run '{"url":"http://h.test/","set":"a=1"}'
expect_out "lines before an error" '{"cookie":null}' sh -c "printf '%s\n' '{\"url\":\"http://h.test/\"}' 'oops' | \"$CLI\" cookies; true"
finish
