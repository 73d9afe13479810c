// The work of web_data_bench.cpp inside node (best of five, milliseconds):
// base64 of 64 MiB both ways, TextDecoder over 64 MiB of the same mixed
// UTF-8 text, structuredClone of 10^5 small objects.
//   node engine/core-js/bench/web_data_reference.js
function best(name, run) {
  let b = Infinity;
  for (let k = 0; k < 5; k++) {
    const t = process.hrtime.bigint();
    run();
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log("node " + name + " " + b.toFixed(1) + " ms");
}
const n = 64 << 20;
const bytes = require("crypto").randomBytes(n);
const text = bytes.toString("base64");
best("BM_Base64Encode64MiB", () => bytes.toString("base64"));
best("BM_Base64Decode64MiB", () => Buffer.from(text, "base64"));
const unit = Buffer.from("The quick brown fox jumps over the lazy dog. Größe déjà vu naïve café. 日本語のテキスト 😀🎉\n");
const mixed = Buffer.alloc(n, ".");
for (let at = 0; at + unit.length <= n; at += unit.length) unit.copy(mixed, at);
const decoder = new TextDecoder();
best("BM_TextDecodeUtf8_64MiB", () => decoder.decode(mixed));
const items = [];
for (let i = 0; i < 100000; i++) items.push({id: i, name: "item" + i, ok: i % 2 === 0});
best("BM_StructuredClone100kObjects", () => structuredClone(items));
