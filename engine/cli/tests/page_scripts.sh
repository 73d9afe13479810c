# page-scripts URL and page-css URL against a loopback peer (python3
# http.server with scripted paths): the script list after the Content
# Security Policy and integrity checks (the cases of script_checks.cases,
# adapted from web-platform-tests), and a page's external CSS after url()
# rewriting and @import inlining.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
start_loader_peer

printf 'window.ran = true;\n' > "$tmp/www/script.js"
digest() { openssl dgst "-$1" -binary "$2" | base64 -w0; }
sha256="sha256-$(digest sha256 "$tmp/www/script.js")"
sha384="sha384-$(digest sha384 "$tmp/www/script.js")"
sha512="sha512-$(digest sha512 "$tmp/www/script.js")"
printf 'ran()' > "$tmp/inline.txt"
inline_b64=$(digest sha256 "$tmp/inline.txt")
encode() { /usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }

n=0
while IFS='|' read -r name expect header page; do
  case "$name" in ''|'#'*) continue ;; esac
  n=$((n + 1))
  fill() {
    printf '%s' "$1" | sed -e "s#{SHA256}#$sha256#g" -e "s#{SHA384}#$sha384#g" -e "s#{SHA512}#$sha512#g" \
      -e "s#{INLINE256B64}#$inline_b64#g" -e "s#{INLINE256}#sha256-$inline_b64#g" -e "s#{PORT}#$port#g"
  }
  fill "$page" > "$tmp/www/case$n.html"
  url="$base/case$n.html"
  [ "$header" = "-" ] || url="$base/policy/$(encode "$(fill "$header")")/case$n.html"
  listing=$("$CLI" page-scripts "$url" 2>"$tmp/err") || { echo "FAIL $name: page-scripts failed"; fails=$((fails+1)); continue; }
  got=blocked
  [ -n "$listing" ] && got=ran
  if [ "$got" != "$expect" ]; then
    echo "FAIL $name: $got, expected $expect"; echo "  listing: $listing"; echo "  stderr: $(cat "$tmp/err")"
    fails=$((fails+1))
  fi
done < "$(dirname "$0")/script_checks.cases"
[ "$n" -ge 20 ] || { echo "FAIL only $n script cases read"; fails=$((fails+1)); }

# The listing's lines and the checks' own lines on standard error.
cat > "$tmp/www/list.html" <<H
<script>inline()</script><script defer src=script.js></script>
<script src=script.js?bad integrity="sha256-deadbeefdeadbeefdeadbeefdeadbeefdeadbeefdead"></script>
H
inline_hex=$(printf 'inline()' | sha256sum | cut -d' ' -f1)
script_hex=$(sha256sum "$tmp/www/script.js" | cut -d' ' -f1)
expect_out "page-scripts lines" \
  "$(printf '{"kind":"classic","url":null,"bytes":8,"sha256":"%s"}\n{"kind":"defer","url":"%s","bytes":19,"sha256":"%s"}' \
     "$inline_hex" "$base/script.js" "$script_hex")" "$CLI" page-scripts "$base/list.html"
"$CLI" page-scripts "$base/list.html" 2>"$tmp/err" >/dev/null
expect_out "the integrity refusal line" \
  "[sri] REFUSED $base/script.js?bad: delivered bytes do not match the pinned hash (expected $sha384, page asked for sha256-deadbeefdeadbeefdeadbeefdeadbeefdeadbeefdead)" \
  cat "$tmp/err"
"$CLI" page-scripts "$base/csp/list.html" 2>"$tmp/err" >/dev/null
expect_out "the policy's blocked line" "[csp] blocked inline script" head -n1 "$tmp/err"
expect_fail "page-scripts without a URL" "$CLI" page-scripts
expect_fail "page-scripts of a bad URL" "$CLI" page-scripts "http://"

# page-css URL: each linked sheet's url() values absolute, its imports inlined.
mkdir -p "$tmp/www/css/parts"
printf '@import url("parts/a.css") layer(base) print;\nmain{background:url(img/m.png)}' > "$tmp/www/css/main.css"
printf 'a{background:url(../img/a.png)}' > "$tmp/www/css/parts/a.css"
printf '<link rel=stylesheet href=css/main.css><style>b{}</style>' > "$tmp/www/css.html"
expect_out "page-css of a URL" \
  "$(printf '@layer base{\n@media print{\na{background:url(%s/css/img/a.png)}\n}\n}\n\nmain{background:url(%s/css/img/m.png)}' "$base" "$base")" \
  "$CLI" page-css "$base/css.html"
finish
