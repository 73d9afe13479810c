# The canvas replay against an independent one: each command script of
# tests/canvas_oracle (solid fills, rectangles, transforms and paths) is
# replayed by `ombrix-cli canvas` and by @napi-rs/canvas (Skia, from npm)
# under node; interior pixels must agree within 2 per channel and edge
# pixels within 128.
. "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$SOURCE_DIR" && node -e "require('@napi-rs/canvas')") >/dev/null 2>&1; then
  echo "FAIL node with @napi-rs/canvas is needed (npm install in the source folder)"; fails=$((fails+1))
else
  for script in "$here"/canvas_oracle/*.json; do
    name=$(basename "$script" .json)
    "$CLI" canvas "$script" --rgba "$tmp/$name.rgba" >/dev/null
    if ! got=$(cd "$SOURCE_DIR" && node "$here/canvas_oracle.js" "$script" "$tmp/$name.rgba" 2>&1); then
      echo "FAIL $name against @napi-rs/canvas: $got"; fails=$((fails+1))
    fi
  done
fi
finish
