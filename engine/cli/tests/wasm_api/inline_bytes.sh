# The first line of each fixture NAME.js holds the bytes of NAME.wat as
# built by wabt's wat2wasm: `inline_bytes.sh NAME` prints that line.
set -e
dir=$(dirname "$0")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
wat2wasm "$dir/$1.wat" -o "$tmp/m.wasm"
printf 'var bytes = new Uint8Array([%s]); // %s.wat\n' "$(od -An -v -tu1 "$tmp/m.wasm" | tr -s ' \n' ',' | sed 's/^,//; s/,$//')" "$1"
