# wpt: testharness files of a small tree run through the page road, served
# from a loopback port; the suite's own testharness.js comes from the test data.
. "$(dirname "$0")/lib.sh"
harness="$TESTDATA_DIR/wpt/resources/testharness.js"
if [ ! -f "$harness" ]; then echo "skipped: no testharness.js in the test data"; exit 0; fi
tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
cp -r "$SOURCE_DIR/engine/cli/tests/wpt_fixture/." "$tree/"
mkdir -p "$tree/resources" && cp "$harness" "$tree/resources/"
d="$tree/dir"

expect_out "passing tests in the harness's order, the default root found above the file" 'PASS the title
PASS query none
PASS a timer
summary: 3 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/pass.html"
expect_out "a variant is the page's query; an explicit root" 'PASS the title
PASS query include=x
PASS a timer
summary: 3 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt --root "$tree" --variant '?include=x' "$d/pass.html"
# A 404 source runs nothing (its HTML body is no script); names are escaped.
expect_out "a failing test" 'PASS a 404 source runs nothing
FAIL tab\there, line\nbreak, back\\slash
summary: 1 passed, 1 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/fail.html"
err=$(bounded "$CLI" wpt "$d/fail.html" 2>&1 >/dev/null)
case "$err" in
  *'# tab\there, line\nbreak, back\\slash: assert_equals: sums expected 3 but got 2'*) ;;
  *) echo "FAIL failure message on stderr: $err"; fails=$((fails+1)) ;;
esac
expect_out "a test that never finishes" 'PASS done at once
TIMEOUT never done
summary: 1 passed, 0 failed, 1 timed out, harness TIMEOUT' bounded "$CLI" wpt --timeout 50 "$d/timeout.html"
# The harness timeout: 60 s on a long page, whatever --timeout gives.
expect_out "a long page" 'PASS done after 30 s
summary: 1 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/long.html"
expect_out "a long page with a shorter timeout" 'TIMEOUT done after 30 s
summary: 0 passed, 0 failed, 1 timed out, harness TIMEOUT' bounded "$CLI" wpt --timeout 20000 "$d/long.html"
sed '/name=timeout/d' "$d/long.html" > "$d/normal.html"
expect_out "the same page without its long timeout" 'TIMEOUT done after 30 s
summary: 0 passed, 0 failed, 1 timed out, harness TIMEOUT' bounded "$CLI" wpt "$d/normal.html"

# A page that never settles: 5 s past its time the runner stops, with the
# result that came in and TIMEOUT for the rest.
expect_out "a page stopped at its time limit" 'PASS finished before the page hangs
TIMEOUT unfinished when the runner stops
summary: 1 passed, 0 failed, 1 timed out, harness TIMEOUT' bounded "$CLI" wpt --timeout 100 "$d/hang.html"
expect_out "an error outside the tests" 'PASS before the error
summary: 1 passed, 0 failed, 0 timed out, harness ERROR' bounded "$CLI" wpt "$d/error.html"
err=$(bounded "$CLI" wpt "$d/error.html" 2>&1 >/dev/null)
case "$err" in
  *'# harness: Uncaught Error: outside any test'*) ;;
  *) echo "FAIL harness message on stderr: $err"; fails=$((fails+1)) ;;
esac
expect_out "an .any.js test in its window wrapper with its META script and title" 'PASS the META script ran first
PASS the META title
summary: 2 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/script.any.js"
expect_out "a test for the shell scope runs in the window page" 'PASS a shell-scope test in the window page
summary: 1 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/shell-scope.any.js"
expect_out "a test for other scopes only" 'summary: 0 passed, 0 failed, 0 timed out, harness OK' \
  bounded "$CLI" wpt "$d/worker-only.any.js"
expect_out "an X.headers file adds its headers to the response" 'PASS Last-Modified of the headers file
PASS Content-Language of the headers file
summary: 2 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/headers.html"
expect_out "a worker test runs in a dedicated worker of its X.worker.html page" 'PASS the scope is a DedicatedWorkerGlobalScope
summary: 1 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/scope.worker.js"
printf 'importScripts("/resources/testharness.js");\ntest(function () { assert_equals(typeof document, "undefined"); assert_true(self instanceof DedicatedWorkerGlobalScope); }, "in a worker");\ndone();\n' > "$d/scope.worker.js"
expect_out "a worker test runs in a dedicated worker of its window page" 'PASS in a worker
summary: 1 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/scope.worker.js"

expect_out "the suite's Python handlers answer requests for X.py" 'PASS a handler'"'"'s body and headers
PASS a handler'"'"'s redirect
summary: 2 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$d/python.html"

expect_fail "no file" "$CLI" wpt
expect_fail "a missing file" "$CLI" wpt "$d/none.html"
expect_fail "a root without testharness.js" "$CLI" wpt --root "$d" "$d/pass.html"
expect_fail "a file outside the root" "$CLI" wpt --root "$tree" /etc/hostname
expect_fail "no testharness.js above the file" "$CLI" wpt "$SOURCE_DIR/README.md"
for bad in 0 -5 ten 99999999999; do expect_fail "timeout $bad" "$CLI" wpt --timeout "$bad" "$d/pass.html"; done
expect_fail "a variant without its question mark" "$CLI" wpt --variant include=x "$d/pass.html"
finish
