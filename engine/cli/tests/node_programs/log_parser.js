// Log lines parsed with named groups, replace callbacks and matchAll.
const lines = `2024-03-01 12:00:01 INFO  [auth] user=alice action=login ip=10.0.0.1
2024-03-01 12:00:05 WARN  [db] slow query took 1532ms
2024-03-01 12:01:10 ERROR [auth] user=bob action=login failed attempts=3
2024-03-01 12:02:00 INFO  [api] GET /v1/items?page=2 200 35ms
malformed line here`.split("\n");
const re = /^(?<date>\d{4}-\d{2}-\d{2}) (?<time>[\d:]+) (?<level>[A-Z]+)\s+\[(?<mod>\w+)\] (?<msg>.*)$/;
const parsed = lines.map((l) => l.match(re)?.groups ?? null);
console.log(parsed.filter(Boolean).map((g) => `${g.level}/${g.mod}`).join(" "));
console.log(parsed[4], parsed[0].msg);
const kv = [...lines[2].matchAll(/(\w+)=(\w+)/g)].map((m) => [m[1], m[2], m.index]);
console.log(kv);
console.log(lines[1].replace(/(\d+)ms/, (all, n) => `${(n / 1000).toFixed(2)}s`));
console.log(lines[3].replace(/\/v(\d)\//g, "/version$1/").replace(/\?.*? /, " "));
console.log("a-b_c d".split(/[-_ ]/), "2024-03-01".split("-").map(Number), "x".split(""));
const sticky = /foo/y; sticky.lastIndex = 3;
console.log(sticky.test("barfoo"), sticky.lastIndex, /a.c/s.test("a\nc"), /A/i.flags, /\bfoo\b/.test("a foo b"));
console.log("Price: $42.50, $7".match(/\$(\d+(?:\.\d+)?)/g), "aaa".replace(/a/g, "$&$&"), "abc".replace(/(?<x>b)/, "[$<x>]"));
console.log(/(\d+)-(\d+)/.exec("range 10-20 end"), "test".search(/s/), RegExp("a|b", "g").source);
console.log("camelCaseString".replace(/([A-Z])/g, "_$1").toLowerCase(), "snake_case_here".replace(/_(\w)/g, (_, c) => c.toUpperCase()));
