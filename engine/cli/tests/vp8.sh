. "$(dirname "$0")/lib.sh"
vec="$TESTDATA_DIR/vp8/vp80-00-comprehensive-001.ivf"
expect_out "vp8 prints one MD5 per shown frame" "$(awk '{print $1}' "$vec.md5")" "$CLI" vp8 "$vec"
dir=$(mktemp -d)
"$CLI" vp8 --rgba "$dir" "$vec" >/dev/null
expect_out "vp8 --rgba writes each frame" "29 101376" \
  sh -c "ls '$dir' | wc -l | tr -d ' ' | tr '\n' ' '; stat -c %s '$dir/frame-0001-176x144.rgba'"
rm -rf "$dir"
printf 'DKIF\0\0\x20\0VP80' > /tmp/vp8-cli-bad.$$
expect_fail "vp8 rejects a truncated IVF file" "$CLI" vp8 /tmp/vp8-cli-bad.$$
head -c 200 "$vec" > /tmp/vp8-cli-cut.$$
expect_fail "vp8 reports a truncated frame" "$CLI" vp8 /tmp/vp8-cli-cut.$$
rm -f /tmp/vp8-cli-bad.$$ /tmp/vp8-cli-cut.$$
finish
