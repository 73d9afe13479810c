# ombrix-cli js: generators, iteration and async functions (the orders of the
# async cases are those node gives for the same scripts).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lines() { printf '%s\n' "$@"; }
r='function r(o) { return o.value + "/" + o.done; }'

# Generator methods.
expect_run "next, first argument ignored" "$(lines 1/false 'got y' 2/false 3/true undefined/true)" "" 0 -e "$r"'
  function* g() { var a = yield 1; console.log("got", a); yield 2; return 3; }
  var it = g(); console.log(r(it.next("x"))); console.log(r(it.next("y"))); console.log(r(it.next()));
  console.log(r(it.next()));'
expect_run "return runs finally blocks" "$(lines 1/false 'inner finally' 'outer finally' 9/true undefined/true)" "" 0 -e "$r"'
  function* g() { try { try { yield 1; yield 2; } finally { console.log("inner finally"); } }
                  finally { console.log("outer finally"); } }
  var it = g(); console.log(r(it.next())); console.log(r(it.return(9))); console.log(r(it.next()));'
expect_run "a yield in finally keeps a return pending" "$(lines 1/false 'in finally' 2/false 9/true)" "" 0 -e "$r"'
  function* g() { try { yield 1; } finally { console.log("in finally"); yield 2; } }
  var it = g(); console.log(r(it.next())); console.log(r(it.return(9))); console.log(r(it.next()));'
expect_run "throw is caught at the yield" "$(lines 'caught boom' 7/false 'done' 'again')" "" 0 -e "$r"'
  function* g() { try { yield 1; } catch (e) { console.log("caught " + e); yield 7; } finally { console.log("done"); } }
  var it = g(); it.next(); console.log(r(it.throw("boom"))); it.next();
  try { it.throw("again"); } catch (e) { console.log(e); }'
expect_run "return and throw before the start" "$(lines 5/true undefined/true x undefined/true)" "" 0 -e "$r"'
  function* g() { console.log("never"); yield 1; }
  var a = g(); console.log(r(a.return(5))); console.log(r(a.next()));
  var b = g(); try { b.throw("x"); } catch (e) { console.log(e); } console.log(r(b.next()));'
# A dropped result object may be refilled by the next resumption; one still
# held, grown or frozen never is.
expect_run "result objects stay distinct while held" "$(lines 'false 0 1' '3 value,done' 9 '6,7,8 false' '5 true true')" "" 0 -e '
  function* g() { let i = 0; while (true) yield i++; }
  var it = g(); var a = it.next(); var b = it.next(); console.log(a === b, a.value, b.value);
  var c = it.next(); c.extra = 1; c = null; var d = it.next(); console.log(d.value, Object.keys(d).join());
  var e = it.next(); Object.freeze(e); e = null; var f = it.next(); f.value = 9; console.log(f.value);
  var seen = []; for (var k = 0; k < 3; k++) seen.push(it.next()); console.log(seen.map(r => r.value).join(), seen[0] === seen[1]);
  function* h() { return 5; } var hi = h(); var r1 = hi.next(); console.log(r1.value, r1.done, hi.next().done);'
expect_run "spreading generators with finally, delegation, nesting and a throw" \
  "$(lines fin 1,2,3 a,b,r,1,2 a+b,5 'caught boom')" "" 0 -e '
  function* g() { try { yield 1; yield 2; } finally { console.log("fin"); } yield 3; return 9; }
  console.log([...g()].join());
  function* inner() { yield "a"; yield "b"; return "r"; }
  function* outer() { const r = yield* inner(); yield r; yield* [1, 2]; }
  console.log([...outer()].join());
  function* nest() { yield [...inner()].join("+"); yield 5; }
  console.log([...nest()].join());
  function* thrower() { yield 1; throw new Error("boom"); }
  try { console.log([...thrower()]); } catch (e) { console.log("caught", e.message); }'
expect_run "a generator resumed from its own body" "TypeError: Generator is already running" "" 0 -e '
  var it; function* g() { it.next(); } it = g();
  try { it.next(); } catch (e) { console.log(e.name + ": " + e.message); }'
expect_run "yield* over an array, a string, a generator and a number" \
  "$(lines 'inner done 4' 'number gives undefined' '1,2,a,é,3')" "" 0 -e '
  function* inner() { yield 3; return 4; }
  function* g() { yield* [1, 2]; yield* "aé"; console.log("inner done", yield* inner());
                  console.log("number gives", yield* 5); }
  console.log([...g()].join());'
# A throw into the delegating generator is raised at its own yield.
expect_run "yield* passes sent values" "$(lines 'sent s' 'outer caught t')" "" 0 -e '
  function* inner() { console.log("sent", yield 1); yield 2; }
  function* outer() { try { yield* inner(); } catch (e) { console.log("outer caught", e); } }
  var it = outer(); it.next(); it.next("s"); it.throw("t");'
expect_run "generator objects" "$(lines 'Generator true' 1,2,3)" "" 0 -e '
  function* g() { yield 1; yield 2; yield 3; }
  var o = g(); console.log(o[Symbol.toStringTag], o[Symbol.iterator]() === o); console.log([...g()].join());'

# Iteration sources.
expect_run "destructuring a number, a string and undefined" \
  "$(lines 'TypeError: 5 is not iterable' 'h é' "TypeError: Cannot read properties of undefined (reading '0')")" "" 0 -e '
  try { var [a, b] = 5; } catch (err) { console.log(err.name + ": " + err.message); }
  var [c, d] = "hé"; console.log(c, d);
  try { var [e] = undefined; } catch (err) { console.log(err.name + ": " + err.message); }'
# Spread still collects (and cuts); for-of steps and is never cut.
expect_run "an endless iterator is cut at a million when spread" "$(lines '0 1' 1000000 1500000)" "" 0 --step-limit 0 -e '
  var endless = { [Symbol.iterator]() { var n = 0; return { next() { return { value: n++, done: false }; } }; } };
  var [p, q] = endless; console.log(p, q); console.log([...endless].length);
  var count = 0; for (var v of endless) if (++count == 1500000) break; console.log(count);'
expect_run "for-of and spread over generators and class iterables" "$(lines 1 2 1,2 'x,y')" "" 0 -e '
  function* g() { yield 1; yield 2; }
  for (const v of g()) console.log(v); console.log([...g()].join());
  class Pair { constructor(a, b) { this.a = a; this.b = b; } *[Symbol.iterator]() { yield this.a; yield this.b; } }
  console.log(Array.prototype.slice.call([...new Pair("x", "y")]).join());'
expect_run "a throwing iterator is catchable" "$(lines 'caught bad' 'caught next')" "" 0 -e '
  var bad = { [Symbol.iterator]() { throw "bad"; } };
  try { [...bad]; } catch (e) { console.log("caught " + e); }
  var badNext = { [Symbol.iterator]() { return { next() { throw "next"; } }; } };
  try { var [z] = badNext; } catch (e) { console.log("caught " + e); }'

# Async functions.
expect_run "await resumes after the caller" "$(lines 0 1)" "" 0 -e \
  'async function g(){return 1} async function f(){console.log(await g())} f(); console.log(0)'
expect_run "interleaved async functions and reactions" "a1 b1 sync a2 b2 t1 a3 t2" "" 0 -e '
  var out = [];
  async function a() { out.push("a1"); await Promise.resolve(); out.push("a2"); await new Promise(r => r()); out.push("a3"); }
  async function b() { out.push("b1"); await Promise.resolve(); out.push("b2"); }
  a(); b(); Promise.resolve().then(() => out.push("t1")).then(() => out.push("t2")); out.push("sync");
  Promise.resolve().then(() => 0).then(() => 0).then(() => 0).then(() => console.log(out.join(" ")));'
expect_run "a rejection caught around an await" "$(lines sync 'caught no' finally r:late)" "" 0 -e '
  async function f() {
    try { await Promise.reject("no"); console.log("not here"); }
    catch (e) { console.log("caught " + e); await 0; }
    finally { console.log("finally"); }
    try { await new Promise((_, rej) => rej("late")); } catch (e) { return "r:" + e; }
  }
  f().then(v => console.log(v)); console.log("sync");'
expect_run "an uncaught rejection rejects the promise" "$(lines sync 'rejected 3')" "" 0 -e '
  async function f() { await Promise.resolve(); throw 3; }
  f().then(v => console.log("fulfilled", v), e => console.log("rejected", e)); console.log("sync");'
expect_run "a promise settles once" "$(lines 'once 1' 'still 1')" "" 0 -e '
  var q = new Promise((res, rej) => { res(1); rej(2); res(3); });
  q.then(v => console.log("once " + v), e => console.log("rejected " + e));
  var adopted; var inner = new Promise(r => adopted = r);
  var outer = new Promise((res, rej) => { res(inner); rej("late"); });
  outer.then(v => console.log("still " + v), e => console.log("rejected " + e)); adopted(1);'
expect_run "a long chain of adopting async functions" "end 7" "" 0 -e '
  var resolve; var first = new Promise(r => resolve = r);
  async function link(p) { return p; }
  var p = first; for (var i = 0; i < 100000; i++) p = link(p);
  p.then(v => console.log("end " + v)); resolve(7);'
expect_run "many frames waiting on one promise" "50000" "" 0 -e '
  var res; var gate = new Promise(r => res = r); var n = 0;
  async function f() { await gate; n++; }
  for (var i = 0; i < 50000; i++) f();
  res(); Promise.resolve().then(() => 0).then(() => console.log(n));'
# A resumed frame awaiting a settled promise with no other job queued goes on
# without a job of its own: the orders stay node's, and the drain's bound holds.
expect_run "settled awaits interleave with other jobs" \
  "$(lines sync a0 b0 f0 a1 b1 then 'caught r0' a2 b2 f1 'caught r1' f2 'caught r2' done)" "" 0 -e '
  async function a() { for (let i = 0; i < 3; i++) { await Promise.resolve(); console.log("a" + i); } }
  async function b() { for (let i = 0; i < 3; i++) { await Promise.resolve(); console.log("b" + i); } }
  async function f() {
    for (let i = 0; i < 3; i++) {
      await Promise.resolve(); console.log("f" + i);
      if (i == 0) Promise.resolve().then(() => console.log("then"));
      try { await Promise.reject("r" + i); } catch (e) { console.log("caught " + e); }
    }
    return "done";
  }
  a(); b(); f().then(v => console.log(v)); console.log("sync");'
expect_run "an endless awaiting loop ends at the settle loop's bound" "$(lines end 100000)" \
  "Uncaught RangeError: event loop did not settle" 1 --step-limit 0 -e '
  var n = 0; async function f() { while (true) { await Promise.resolve(); n++; } }
  f(); console.log("end"); await new Promise(r => r()); console.log(n)'
expect_run "awaits at top level and in generators wait in place" "$(lines 'top 5' 'gen 6' '7/true')" "" 0 -e "$r"'
  console.log("top", await Promise.resolve(5));
  async function* g() { console.log("gen", await Promise.resolve(6)); return 7; }
  g().next().then(step => console.log(r(step)));'
expect_out "awaits wait in place with resumable awaits off" "$(lines 1 0)" env OMBRIX_NO_RESUMABLE_AWAIT=1 "$CLI" js -e \
  'async function g(){return 1} async function f(){console.log(await g())} f(); console.log(0)'
expect_out "only the value 1 turns resumable awaits off" "$(lines 0 1)" env OMBRIX_NO_RESUMABLE_AWAIT=0 "$CLI" js -e \
  'async function g(){return 1} async function f(){console.log(await g())} f(); console.log(0)'
expect_run "an awaiting loop in a generator stops at the step limit" "" \
  "Uncaught Error: execution step limit exceeded" 1 --step-limit 100000 -e \
  'async function h() {} async function* g() { while (1) await h(); } g().next()'
expect_run "an awaiting loop in an async function stops at the step limit" "sync" \
  "Uncaught Error: execution step limit exceeded" 1 --step-limit 100000 -e \
  'async function h() {} async function f() { while (1) await h(); } f(); console.log("sync")'
# finally runs its callback on either outcome and passes the outcome on, after
# a promise the callback returns; a throwing callback replaces it.
expect_run "finally after a fulfilment" "$(lines cleanup f:1)" "" 0 -e \
  'Promise.resolve(1).finally(() => console.log("cleanup")).then(v => console.log("f:" + v))'
expect_run "finally after a rejection" "$(lines cleanup r:2)" "" 0 -e \
  'Promise.reject(2).finally(() => console.log("cleanup")).catch(e => console.log("r:" + e))'
expect_run "finally waits for the promise its callback returns" "$(lines waited f:3)" "" 0 -e '
  var later;
  Promise.resolve(3).finally(() => new Promise(r => later = r)).then(v => console.log("f:" + v));
  Promise.resolve(0).then(() => { console.log("waited"); later("ignored"); });'
expect_run "a throwing finally callback replaces the outcome" "r:boom" "" 0 -e \
  'Promise.resolve(0).finally(() => { throw "boom"; }).catch(e => console.log("r:" + e))'
expect_run "finally with a value that is not a function" "f:4" "" 0 -e \
  'Promise.resolve(4).finally(5).then(v => console.log("f:" + v))'

finish
