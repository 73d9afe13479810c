. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'a b c' > "$dir/old"; printf 'a x c' > "$dir/new"
expect_out "word-diff JSON" \
  '{"added":1,"removed":1,"changedRatio":0.6666667,"snippets":[{"removed":"b","added":"x","contextBefore":"a","contextAfter":"c"}]}' \
  "$CLI" word-diff "$dir/old" "$dir/new"
expect_out "word-diff script" "$(printf 'equal 0 0 1\ndelete 1 1\ninsert 1 1\nequal 2 2 1\n{"added":1,"removed":1,"changedRatio":0.6666667,"snippets":[]}')" \
  "$CLI" word-diff --script --max-snippets 0 "$dir/old" "$dir/new"

# Totals against diff --minimal over one word per line, on texts a few hundred
# edits apart.
awk 'BEGIN { srand(7); for (i = 0; i < 5000; i++) printf "w%d ", int(rand() * 300) }' > "$dir/a"
awk 'BEGIN { srand(7); srand(9); } { n = split($0, w, " "); for (i = 1; i <= n; i++) {
       r = rand(); if (r < 0.03) continue; if (r < 0.06) printf "new%d ", i; printf "%s ", w[i] } }' "$dir/a" > "$dir/b"
tr -s ' ' '\n' < "$dir/a" | sed '/^$/d' > "$dir/a.lines"
tr -s ' ' '\n' < "$dir/b" | sed '/^$/d' > "$dir/b.lines"
removed=$(diff --minimal "$dir/a.lines" "$dir/b.lines" | grep -c '^<')
added=$(diff --minimal "$dir/a.lines" "$dir/b.lines" | grep -c '^>')
got=$("$CLI" word-diff --max-snippets 0 "$dir/a" "$dir/b" | sed 's/,"changedRatio.*//')
expect_out "totals like diff --minimal" "{\"added\":$added,\"removed\":$removed" echo "$got"

expect_fail "word-diff one file" "$CLI" word-diff "$dir/old"
expect_fail "word-diff bad limit" "$CLI" word-diff --max-snippets x "$dir/old" "$dir/new"
expect_fail "word-diff missing file" "$CLI" word-diff /no/such "$dir/new"
finish
