// Error subclasses, causes, finally ordering and rethrowing.
class AppError extends Error {
  constructor(message, options) { super(message, options); this.name = this.constructor.name; }
}
class NotFound extends AppError { constructor(what) { super(`${what} not found`, { cause: { code: 404 } }); this.what = what; } }
function find(id) { if (id !== 1) throw new NotFound(`item ${id}`); return { id }; }
const order = [];
function attempt(id) {
  try { order.push("try"); return find(id); }
  catch (e) { order.push("catch"); if (e instanceof NotFound) return null; throw e; }
  finally { order.push("finally"); }
}
console.log(attempt(1), attempt(2), order.join(","));
try { find(3); } catch (e) {
  console.log(e.name, e.message, e.what, e.cause, e instanceof AppError, e instanceof Error, Object.prototype.toString.call(e));
  console.log(String(e), e.stack.split("\n")[0]);
}
function finallyOverrides() { try { return "try"; } finally { return "finally"; } }
console.log(finallyOverrides());
const wrapped = new Error("outer", { cause: new TypeError("inner") });
console.log(wrapped.cause.name, wrapped.cause.message, "cause" in new Error("x"), Object.keys(wrapped));
for (const E of [TypeError, RangeError, SyntaxError, ReferenceError, EvalError, URIError]) {
  const e = new E("m");
  console.log(e.name, e instanceof Error, Object.getPrototypeOf(E) === Error, E.prototype.name);
}
try { null.x; } catch (e) { console.log(e.constructor.name); }
try { undefinedVariable; } catch (e) { console.log(e.constructor.name); }
try { (void 0)(); } catch (e) { console.log(e.constructor.name); }
try { new Array(-1); } catch (e) { console.log(e.constructor.name); }
try { decodeURIComponent("%"); } catch (e) { console.log(e.constructor.name); }
const agg = new AggregateError([new Error("a"), new Error("b")], "many");
console.log(agg.name, agg.message, agg.errors.length);
try { throw { custom: true }; } catch ({ custom }) { console.log("custom", custom); }
