// JSON with replacers, revivers, indentation, toJSON and edge values.
const data = {
  name: "Widget", price: 9.99, tags: ["a", "b"], dims: { w: 1, h: 2.5 },
  created: new Date(Date.UTC(2024, 0, 15, 12, 30)), nothing: null, skip: undefined, fn() {},
  nested: [{ id: 1 }, { id: 2, extra: [true, false] }],
};
console.log(JSON.stringify(data));
console.log(JSON.stringify(data, null, 2));
console.log(JSON.stringify(data, ["name", "dims", "w"], "\t"));
console.log(JSON.stringify(data, (k, v) => (typeof v === "number" ? Math.round(v) : v)));
const text = '{"when":"2024-01-15T12:30:00.000Z","n":"42","list":[1,2,{"deep":"x"}]}';
const revived = JSON.parse(text, (k, v) => (k === "when" ? new Date(v) : k === "n" ? Number(v) : v));
console.log(revived.when.getUTCHours(), typeof revived.n, revived.list[2].deep);
console.log(JSON.stringify([NaN, Infinity, -0, "\u2028", "\n", "é", "\ud83d\ude00"]));
console.log(JSON.stringify({ toJSON() { return { replaced: true }; } }), JSON.stringify("he said \"hi\""));
for (const bad of ["{bad}", "[1,]", "", "{\"a\":1,}", "01"]) {
  try { JSON.parse(bad); console.log("parsed", bad); } catch (e) { console.log("SyntaxError?", e instanceof SyntaxError); }
}
const circ = { a: 1 }; circ.self = circ;
try { JSON.stringify(circ); } catch (e) { console.log(e.constructor.name); }
try { JSON.stringify({ big: 1n }); } catch (e) { console.log(e.constructor.name); }
console.log(JSON.stringify({ a: [] , b: {} }, null, 4), JSON.stringify([[]], null, "--"));
