# ombrix-cli js: compound and logical assignment to members and indexes read and
# write one target: its object and key are evaluated once (the results are
# those node gives for the same scripts).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count='var n = 0; function f(v) { n++; return v; }'
while IFS='|' read -r want code; do
  expect_run "$code" "$want" "" 0 -e "$count $code"
done <<'CASES'
1,-8,3 1|var a = [1, 2, 3], p = 0; a[++p] -= 10; console.log(a.join(), p);
3 1|var o = {x: 1}; f(o).x += 2; console.log(o.x, n);
4 2|var a = [1, 2]; a[f(0)] += a[f(0)] + 2; console.log(a[0], n);
12 1|var a = [[3]]; f(a)[0][0] *= 4; console.log(a[0][0], n);
7,5,0 3|var b = [0, 5, 0], k = 0; b[k++] ||= 7; b[k++] ||= 9; b[k++] &&= 3; console.log(b.join(), k);
6 4|var c = {}; f(c).q ??= 4; f(c).q ??= 8; f(c).q &&= 6; f(c).q ||= 1; console.log(c.q, n);
2 2 9 9|var t = [1]; console.log(t[0] += 1, t[0] ||= 0, t[0] &&= 9, t.join());
101 101 1|var o = {x: 1}; var u = 0 || (f(o).x += 100); console.log(u, o.x, n);
0 0 1|var o = {x: 0}; console.log(f(o).x ||= 0, o.x, n);
CASES
# The kernel that found the double evaluation: a pre-increment inside the key of a compound store.
expect_run "running index in a compound store" "16 16" "" 0 -e '
  var u = [], pos = 0; for (var i = 0; i < 16; i++) u[i] = 1;
  for (var i = 0; i < 16; i++) u[pos++] -= -1; var s = 0; for (var i = 0; i < 16; i++) s += u[i]; console.log(s / 2, pos)'
finish
