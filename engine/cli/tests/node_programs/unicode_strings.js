// Unicode in strings: code points, surrogates, normalization and iteration.
const s = "naïve café 😀 👍🏽 𝒳";
console.log(s.length, [...s].length, Array.from(s).slice(-3), s.codePointAt(11), s.charCodeAt(11), s.at(-1));
console.log(String.fromCodePoint(0x1F600, 0x41), "😀".split(""), "😀".codePointAt(0).toString(16), "\u{1D4B3}" === "𝒳");
const composed = "é", decomposed = "e\u0301";
console.log(composed === decomposed, composed.normalize() === decomposed.normalize(), decomposed.length, decomposed.normalize("NFC").length, composed.normalize("NFD").length);
console.log("ǅungla".toUpperCase(), "ﬃ".toUpperCase(), "ΑΣ".toLowerCase(), "i̇".length);
console.log(encodeURIComponent("a b&c/d?é😀"), decodeURIComponent("%E2%82%AC"), encodeURI("http://x.y/a b?q=1&r=é"), escape ? escape("a b") : "");
console.log([..."👨‍👩‍👧"].length, "👨‍👩‍👧".length, "abc".localeCompare("ABC"), "a".localeCompare("b"), "résumé".replace(/\p{Diacritic}/gu, ""));
console.log("αβγ".toUpperCase(), "ÀÉÎ".toLowerCase(), "x".repeat(3), "abc"[1], "abc".charAt(5) === "", "abc".substring(2, 0), "abcdef".substr(-3, 2));
console.log(/\p{L}+/u.exec("123 héllo")[0], /^.$/u.test("😀"), /^.$/.test("😀"), "😀".match(/./gu).length, "a😀b".split(/(?:)/u));
console.log(JSON.stringify("😀"), JSON.stringify("\u00e9\u0000\u001f"), "\x41\u0042\u{43}", "tab\there".length);
console.log("Ünïcödé".normalize("NFD").replace(/[\u0300-\u036f]/g, ""), [...new Intl.Segmenter("en", { granularity: "grapheme" }).segment("e\u0301👍🏽")].length);
