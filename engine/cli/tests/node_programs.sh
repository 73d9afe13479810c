# ombrix-cli js against node on the programs of node_programs/: standard
# output, standard error's first line and the exit status of each. One line a
# program, then "N of M programs equal"; the test fails when a program of
# node_programs/equal.list differs (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
if ! command -v node >/dev/null 2>&1; then echo "skipped: node is not installed"; exit 0; fi
here="$(cd "$(dirname "$0")/node_programs" && pwd)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
equal=0 total=0
for f in "$here"/*.js; do
  name=$(basename "$f" .js)
  total=$((total+1))
  # Run from the program's folder in UTC, as the same file through both.
  (cd "$here" && TZ=UTC node "$f" >"$dir/node.out" 2>"$dir/node.err"; echo $? >"$dir/node.status")
  (cd "$here" && TZ=UTC "$CLI" js "$f" >"$dir/ours.out" 2>"$dir/ours.err"; echo $? >"$dir/ours.status")
  if cmp -s "$dir/node.out" "$dir/ours.out" && cmp -s "$dir/node.status" "$dir/ours.status"; then
    equal=$((equal+1)); echo "$name: equal"; continue
  fi
  first=$(diff "$dir/node.out" "$dir/ours.out" | grep -m2 '^[<>]' | tr '\n' ' ' | cut -c1-300)
  echo "$name: differs: $first (status node $(cat "$dir/node.status"), ours $(cat "$dir/ours.status"); ours stderr: $(head -c 200 "$dir/ours.err" | head -1))"
  if grep -qx "$name" "$here/equal.list"; then
    echo "FAIL $name was equal to node's"; fails=$((fails+1))
  fi
done
echo "$equal of $total programs equal"
finish
