# filters refresh|build [--dir D] against a loopback peer (python3 http.server
# with scripted paths) named by OMBRIX_FILTER_SOURCES: each list written into
# the cache, a failing download keeping the older copy, the counts of the
# build, and the cached list deciding requests as filter-match does with the
# list itself.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/cache"
start_loader_peer
printf '[Adblock Plus 2.0]\n||ads.test^\n@@||ads.test/ok^\n##.promo\n' > "$tmp/www/list.txt"
printf '||old.test^\n' > "$tmp/cache/20-gone.txt"
export OMBRIX_FILTER_SOURCES="10-list.txt=$base/list.txt 20-gone.txt=$base/missing.txt"
unset OMBRIX_FILTERS

out=$("$CLI" filters refresh --dir "$tmp/cache" 2>/dev/null); rc=$?
want=$(printf '10-list.txt: 57 bytes\n20-gone.txt: failed: HTTP 404\n[shields] 91 network rules (0 skipped), 29 hiding rules, 4 lists')
if [ "$rc" != 1 ] || [ "$out" != "$want" ]; then
  echo "FAIL filters refresh: status $rc, got: $out"; echo "  expected: $want"; fails=$((fails+1))
fi
expect_out "the list is cached as served" "$(cat "$tmp/www/list.txt")" cat "$tmp/cache/10-list.txt"
expect_out "the failed one keeps its old copy" "||old.test^" cat "$tmp/cache/20-gone.txt"
expect_out "no part file is left" "" find "$tmp/cache" -name '*.part'
expect_out "filters build" "[shields] 91 network rules (0 skipped), 29 hiding rules, 4 lists" \
  "$CLI" filters build --dir "$tmp/cache"
expect_out "OMBRIX_FILTERS names the cache" "[shields] 91 network rules (0 skipped), 29 hiding rules, 4 lists" \
  env OMBRIX_FILTERS="$tmp/cache" "$CLI" filters build
expect_out "an empty cache builds the built-in lists" "[shields] 88 network rules (0 skipped), 28 hiding rules, 2 lists" \
  "$CLI" filters build --dir "$tmp/none"
requests='https://ads.test/x\thttps://p.test/\timage\nhttps://ads.test/ok/1\thttps://p.test/\tscript\nhttps://p.test/a.js\thttps://p.test/\tscript\n'
expect_out "the cached list decides as the served one" \
  "$(printf "$requests" | "$CLI" filter-match "$tmp/www/list.txt")" \
  sh -c "printf '$requests' | '$CLI' filter-match '$tmp/cache/10-list.txt'"
expect_fail "filters without an action" "$CLI" filters
expect_fail "filters with another action" "$CLI" filters clean
finish
