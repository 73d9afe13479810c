# ombrix-cli js: the position-taking string methods on ASCII, non-ASCII and
# astral text. Positions count Unicode scalar values (an astral character is
# one position, its code is the whole scalar); a surrogate escape that is not
# half of a pair is U+FFFD.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
while IFS='#' read -r name expected script; do
  expect_run "$name" "$expected" "" 0 --print-completion -e "$script"
done <<'CASES'
ASCII positions#111|w|4|7|7|worl|llo w|true|true|true#var s = "hello world"; [s.charCodeAt(4), s.charAt(6), s.indexOf("o"), s.indexOf("o", 5), s.lastIndexOf("o"), s.slice(-5, -1), s.substring(7, 2), s.startsWith("wor", 6), s.endsWith("hell", 4), s.includes("lo w")].join("|")
out of range and odd positions#NaN|NaN|97|98|a||2|3|3|-1||ab|true|false#var s = "abc"; [s.charCodeAt(3), s.charCodeAt(-1), s.charCodeAt(NaN), s.charCodeAt(1.9), s.charAt(-0.5), s.charAt(7), s.indexOf("", 2), s.indexOf("", 9), s.lastIndexOf(""), s.indexOf("c", 99), s.slice(2, 1), s.substring(NaN, 2), s.startsWith("", 3), s.endsWith("a", -1)].join("|")
two- and three-byte scalars#14|233|26412|ö|2|7|9|9|1|éllo wörld|日本|éllo wö|true|true|true#var s = "h\u00e9llo w\u00f6rld \u65e5\u672c"; [s.length, s.charCodeAt(1), s.charCodeAt(13), s.charAt(7), s.indexOf("l"), s.indexOf("\u00f6"), s.indexOf("l", 4), s.lastIndexOf("l"), s.lastIndexOf("\u00e9"), s.slice(1, -3), s.slice(-2), s.substring(8, 1), s.startsWith("w\u00f6", 6), s.endsWith("\u00e9ll", 4), s.includes("\u00f6r")].join("|")
astral scalars#5|97|128512|98|99|NaN|😀|😀|2|3|3|0|😀b|😀c|b😀|true|true|true#var s = "a\u{1F600}b\u{1F600}c"; [s.length, s.charCodeAt(0), s.charCodeAt(1), s.charCodeAt(2), s.charCodeAt(4), s.charCodeAt(5), s.charAt(1), s.charAt(3), s.indexOf("b"), s.indexOf("\u{1F600}", 2), s.lastIndexOf("\u{1F600}"), s.lastIndexOf("a"), s.slice(1, 3), s.slice(-2), s.substring(4, 2), s.startsWith("b", 2), s.endsWith("\u{1F600}", 2), s.includes("\u{1F600}b")].join("|")
surrogate escapes#1|128512|NaN|0|2|65533|x|1|65533|�|true#var p = "\uD83D\uDE00", l = "\uD800x", t = "x\uDC00"; [p.length, p.charCodeAt(0), p.charCodeAt(1), p.indexOf("\u{1F600}"), l.length, l.charCodeAt(0), l.charAt(1), l.indexOf("x"), t.charCodeAt(1), t.slice(1), t.endsWith("\uFFFD")].join("|")
walks forward and back in non-ASCII text#26085,122,128512,233,é,😀,z,日#var s = "\u00e9\u{1F600}z\u65e5", out = []; for (var i = 3; i >= 0; i--) out.push(s.charCodeAt(i)); for (var j = 0; j < 4; j++) out.push(s.charAt(j)); out.join(",")
positions in a long non-ASCII text#300|7|294|233|97|aaéa|104#var s = ""; for (var i = 0; i < 300; i++) s += (i % 7 ? "a" : "\u00e9"); [s.length, s.indexOf("\u00e9", 1), s.lastIndexOf("\u00e9"), s.charCodeAt(294), s.charCodeAt(299), s.slice(292, 296), s.indexOf("a\u00e9a", 100)].join("|")
other receivers#50|2|rue|TypeError|4#var f = "".charCodeAt; [f.call(1234, 1), "".indexOf.call(12345, "3"), "".slice.call(true, 1), (() => { try { "".charAt.call(undefined, 0) } catch (e) { return e.name } })(), "".lastIndexOf.call([1, "\u00e9", 3], 3)].join("|")
CASES
finish
