# library_pages: pages that use popular libraries' browser builds (pinned in
# library_pages/package.json, inlined into each page) run through `page`, their
# documents compared with the ones Debian's chromium made of them. Prints one
# line per page and the share equal; fails when a page of library_pages/equal.list
# is no longer equal.
. "$(dirname "$0")/lib.sh"
corpus=$SOURCE_DIR/engine/cli/tests/library_pages
if [ ! -d "$corpus/node_modules" ]; then
  echo "FAIL $corpus/node_modules is missing: run scripts/install-deps.sh"; exit 1
fi
python3 "$corpus/library_pages.py" check "$CLI" || fails=$((fails+1))
finish
