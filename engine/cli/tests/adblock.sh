. "$(dirname "$0")/lib.sh"
list=$(mktemp)
printf '%s\n' '! test list' '||ads.test^' '@@||ads.test/ok^' '/track.js$script,third-party' \
  'example.org##.promo' '##.banner' 'example.org##+js(nobab)' '##div:has(.x' > "$list"
tab=$(printf '\t')
expect_out "filter-match decisions" "$(printf 'BLOCK\t||ads.test^\nALLOW\t@@||ads.test/ok^\nNOMATCH\nBLOCK\t/track.js$script,third-party')" \
  sh -c "printf 'https://ads.test/x\thttps://p.test/\timage\nhttps://ads.test/ok/1\thttps://p.test/\tscript\nhttps://p.test/track.js\thttps://p.test/\tscript\nhttps://cdn.test/track.js\thttps://p.test/\tscript\n' | \"$CLI\" filter-match \"$list\""
expect_fail "filter-match bad type" sh -c "printf 'https://a/\thttps://b/\tnope\n' | \"$CLI\" filter-match \"$list\""
expect_fail "filter-match missing list" "$CLI" filter-match /no/such/list
expect_out "filter-css" "$(printf '.promo{display:none!important}\n.banner{display:none!important}')" \
  "$CLI" filter-css "$list" www.example.org --classes banner,other
expect_out "filter-css elsewhere" "" "$CLI" filter-css "$list" other.test
rm -f "$list"
finish
