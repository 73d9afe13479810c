# hpack-decode and hpack-encode against the public stories and python3-hpack.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
stories="$TESTDATA_DIR/hpack"
py=/usr/bin/python3

# Decoded lines equal the stories' own header lists, for every encoder here.
for story in "$stories"/nghttp2/story_00.json "$stories"/nghttp2-change-table-size/story_03.json \
             "$stories"/go-hpack/story_12.json "$stories"/python-hpack/story_29.json; do
  "$CLI" hpack-decode "$story" > "$tmp/got" || echo "FAIL decode $story"
  expect_out "decode $(basename "$(dirname "$story")")/$(basename "$story")" ok \
    "$py" -c '
import json, sys
want = [[list(h.items())[0] for h in c["headers"]] for c in json.load(open(sys.argv[1]))["cases"]]
got = [[tuple(p) for p in json.loads(l)] for l in open(sys.argv[2])]
print("ok" if want == got else "differs")' "$story" "$tmp/got"
done

# python3-hpack decodes our encoder's blocks back to the lists (names lower-cased).
for story in "$stories"/raw-data/story_0*.json; do
  "$CLI" hpack-encode "$story" > "$tmp/wire"
  expect_out "python3-hpack reads $(basename "$story")" ok "$py" -c '
import json, sys, hpack
d = hpack.Decoder()
cases = json.load(open(sys.argv[1]))["cases"]
wires = open(sys.argv[2]).read().split()
ok = len(cases) == len(wires)
for c, w in zip(cases, wires):
    want = [(k.lower(), v) for h in c["headers"] for k, v in h.items()]
    ok = ok and d.decode(bytes.fromhex(w)) == want
print("ok" if ok else "differs")' "$story" "$tmp/wire"
done

# Values holding control bytes and bytes above 126, Huffman-coded by python3-hpack.
"$py" - "$tmp/story.json" <<'PY'
import json, sys, hpack
e = hpack.Encoder()
cases = []
for i, value in enumerate([b"a\x00b\x1f\x7f", "caf\u00e9 \u2603".encode(), bytes(range(256))]):
    cases.append({"seqno": i, "wire": e.encode([(b"x-bytes", value), (b":path", b"/" + value)], huffman=True).hex(),
                  "headers": []})
json.dump({"cases": cases}, open(sys.argv[1], "w"))
PY
"$CLI" hpack-decode "$tmp/story.json" > "$tmp/got"
expect_out "bytes outside the printable range" ok "$py" -c '
import json, sys
want = [[["x-bytes", v], [":path", "/" + v]] for v in
        [b"a\x00b\x1f\x7f".decode(), "caf\u00e9 \u2603", bytes(range(256)).decode(errors="replace")]]
got = [json.loads(l) for l in open(sys.argv[1])]
print("ok" if want == got else "differs: %r" % got)' "$tmp/got"

# The first error ends the run, with the lines before it printed.
printf '{"cases":[{"seqno":0,"wire":"82","headers":[]},{"seqno":7,"wire":"be","headers":[]}]}' > "$tmp/bad.json"
expect_out "lines before the error" '[[":method","GET"]]' sh -c "\"$CLI\" hpack-decode \"$tmp/bad.json\"; true"
expect_out "error text" "case 7: hpack: dynamic index 62 out of range" \
  sh -c "\"$CLI\" hpack-decode \"$tmp/bad.json\" 2>&1 >/dev/null; true"
expect_fail "exit status" "$CLI" hpack-decode "$tmp/bad.json"
printf '{"cases":[{"seqno":0,"header_table_size":0,"wire":"3f01","headers":[]}]}' > "$tmp/limit.json"
expect_out "size update above the setting" "case 0: hpack: table size update 32 exceeds 0" \
  sh -c "\"$CLI\" hpack-decode \"$tmp/limit.json\" 2>&1 >/dev/null; true"
# A null header_table_size is absent: the table keeps its size; other non-numbers are refused.
printf '{"cases":[{"seqno":0,"header_table_size":null,"wire":"828684410f7777772e6578616d706c652e636f6d","headers":[]},{"seqno":1,"header_table_size":null,"wire":"be","headers":[]}]}' > "$tmp/null.json"
expect_out "null header_table_size" '[[":method","GET"],[":scheme","http"],[":path","/"],[":authority","www.example.com"]]
[[":authority","www.example.com"]]' "$CLI" hpack-decode "$tmp/null.json"
printf '{"cases":[{"seqno":0,"header_table_size":"4096","wire":"82","headers":[]}]}' > "$tmp/text-size.json"
expect_out "text header_table_size" "case 0: bad header_table_size" \
  sh -c "\"$CLI\" hpack-decode \"$tmp/text-size.json\" 2>&1 >/dev/null; true"
expect_out "encoder example" "0f0986a8eb10649cbf" sh -c \
  "printf '{\"cases\":[{\"seqno\":0,\"headers\":[{\"cache-control\":\"no-cache\"}]}]}' | \"$CLI\" hpack-encode"
finish
