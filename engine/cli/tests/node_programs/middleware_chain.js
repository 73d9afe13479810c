// A small request pipeline in the style of connect/express: handlers are told
// apart by their arity (an error handler takes four), options come through
// default parameters, noop callbacks are Function.prototype, paths are joined
// from segment objects, and old-style helpers extend String.prototype.
String.prototype.capitalize = function () { return this.charAt(0).toUpperCase() + this.slice(1); };
Number.prototype.pad = function (width = 2) { return String(this).padStart(width, "0"); };

class Segment {
  constructor(name) { this.name = name; }
  toString() { return encodeURIComponent(this.name); }
}

function createApp({ name = "app", strict = false } = {}) {
  const stack = [];
  const log = [];
  const app = {
    use(path, fn = path) {
      if (typeof path === "function") path = "/";
      stack.push({ path, fn, errorHandler: fn.length === 4 });
      return app;
    },
    handle(req, done = Function.prototype) {
      let i = 0;
      const next = (err) => {
        const layer = stack[i++];
        if (!layer) return done(err, log.splice(0));
        if (!req.url.startsWith(layer.path)) return next(err);
        try {
          if (err && layer.errorHandler) layer.fn(err, req, log, next);
          else if (!err && !layer.errorHandler) layer.fn(req, log, next);
          else next(err);
        } catch (e) {
          next(e);
        }
      };
      next();
    },
    get name() { return name + (strict ? "!" : ""); },
  };
  return app;
}

const app = createApp({ name: "shop" });
app.use(function timing(req, log, next) { log.push("t:" + req.id.pad(3)); next(); });
app.use("/api", (req, log, next = () => {}) => { log.push("api " + req.url.slice(5).capitalize()); next(); });
app.use("/api/fail", (req) => { throw new RangeError("boom " + req.id); });
app.use(function onError(err, req, log, next) { log.push("handled " + err.message); next(); });
app.use((req, log, next) => { log.push("end " + [new Segment("a b"), new Segment("c/d"), 7].join("/")); next(); });

const handlers = [function (a, b = 1, c) {}, (req, log, next = 0) => 0, function onError(e, q, l, n) {}, ({ a }, ...rest) => 0];
console.log(app.name, handlers.map((f) => f.length).join(","));

for (const [id, url] of [[1, "/api/users"], [2, "/api/fail/now"], [3, "/static"]]) {
  const req = { id, url };
  app.handle(req, (err, lines) => console.log(url, err ? "error " + err.message : "ok", lines.join(" | ")));
}
const cache = { users: { list: [1, 2], stale: true }, orders: null };
console.log(delete cache?.users?.stale, delete cache.orders?.stale, JSON.stringify(cache));
console.log(String([new Segment("x y"), { toString() { return "z"; } }]), `${[new Segment("é")]}`);
console.log(typeof Function.prototype, Function.prototype() === undefined, [1, 2].map(Function.prototype).length);
function kind() { return typeof this; }
console.log(kind.call(1), kind.call("s"), (function () { "use strict"; return typeof this; }).call(1));

const thenable = new Proxy({}, { get: (t, k) => (k === "then" ? (resolve) => resolve("proxied") : undefined) });
(async () => {
  console.log("awaited", await thenable);
  const proto = Object.getPrototypeOf([][Symbol.iterator]());
  const next = proto.next;
  let steps = 0;
  proto.next = function () { steps++; return next.call(this); };
  let total = 0;
  for (const n of [1, 2, 3]) total += n;
  proto.next = next;
  console.log("iterated", total, "steps", steps, [][Symbol.iterator]().hasOwnProperty("next"));
})();
