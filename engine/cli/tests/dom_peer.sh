# dom_peer: pages whose scripts print what the DOM answers into the page, run
# through `page` and compared with the DOM dump Debian's chromium gave for the
# same file (`chromium --headless --dump-dom file://PAGE`), recorded beside it
# as PAGE.chromium.
. "$(dirname "$0")/lib.sh"
pages="$(dirname "$0")/dom_peer"
for page in "$pages"/*.html; do
  expect_out "$(basename "$page") as chromium's DOM" "$(cat "$page.chromium")" "$CLI" page "$page" --dump html
done
finish
