#!/bin/sh
# Dispatch order on generated listener trees (bench/scripts/dispatch_order.js)
# in ombrix's page entry and in jsdom under node, the oracle: prints
# "same: N trees" or the first trees whose call order differs.
#   engine/core-js/bench/compare_dispatch_order.sh [build/bin/ombrix-cli]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-build/bin/ombrix-cli}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{ printf '<!DOCTYPE html><body><script>\n'; cat "$here/scripts/dispatch_order.js"; printf '</script>\n'; } > "$tmp/page.html"
"$cli" page "$tmp/page.html" --dump none > "$tmp/ombrix.txt"
node -e '
  const { JSDOM } = require("jsdom");
  const fs = require("fs");
  const window = new JSDOM("<!DOCTYPE html><body>").window;
  new Function("document", "window", "Event", fs.readFileSync(process.argv[1], "utf8"))(window.document, window, window.Event);
' "$here/scripts/dispatch_order.js" > "$tmp/jsdom.txt"
if cmp -s "$tmp/ombrix.txt" "$tmp/jsdom.txt"; then
  echo "same: $(wc -l < "$tmp/jsdom.txt") trees"
else
  diff "$tmp/jsdom.txt" "$tmp/ombrix.txt" | head -20
  exit 1
fi
