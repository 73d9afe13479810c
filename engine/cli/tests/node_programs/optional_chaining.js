// Optional chaining, nullish coalescing and logical assignment.
const cfg = { server: { port: 0, host: "", tls: null, routes: [{ path: "/" }] }, log: () => "logged" };
console.log(cfg.server?.port ?? 8080, cfg.server.port || 8080, cfg.server.host ?? "localhost", cfg.server.tls?.cert, cfg.missing?.deep.deeper);
console.log(cfg.server.routes?.[0]?.path, cfg.server.routes?.[5]?.path, cfg.log?.(), cfg.nothing?.(), cfg.server?.["port"]);
const opts = { retries: 0, name: null };
opts.retries ||= 3; opts.name ??= "default"; opts.timeout ??= 1000; opts.flag &&= "never";
console.log(opts);
let calls = 0; const side = () => (++calls, 1);
const z = null; z?.[side()]; z?.method(side());
console.log(calls);
const fnOrNull = Math.random() > 2 ? () => 1 : null;
console.log(fnOrNull?.() ?? "no fn", (null || undefined) ?? "fallback", 0 ?? "zero kept", "" ?? "empty kept", false ?? true);
const deep = { a: { b: { c: { d: "found" } } } };
const path = (o, p) => p.split(".").reduce((x, k) => x?.[k], o);
console.log(path(deep, "a.b.c.d"), path(deep, "a.x.c.d"), path(null, "a"));
class Node { constructor(v, next) { this.v = v; this.next = next; } }
const list = new Node(1, new Node(2, null));
console.log(list.next?.next?.v, list.next?.v, delete list?.next?.v, list.next);
