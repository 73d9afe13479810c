// RegExp.prototype's Symbol methods as the string methods reach them: each
// calls the expression's exec as it is, reads lastIndex and flags as
// properties, and builds split and matchAll expressions through the species.
// The outcome is recorded from node (regexp_protocol_node.txt).
const out = [];
const log = (...a) => out.push(a.map(String).join(' '));
// A user exec is what test, match, replace, search, split and matchAll call.
{ const calls = []; const re = /a/g; re.exec = function (s) { calls.push(this.lastIndex); return null; };
  log(re.test('aaa'), 'aaa'.match(re), 'aaa'.replace(re, 'x'), 'aaa'.search(re), calls.join()); }
{ const re = /./; let n = 0; re.exec = function (s) { return n++ < 1 ? { 0: 'zz', index: 1, length: 1 } : null; };
  log('abcd'.replace(re, '[$&]'), n); }
{ const re = /b/y; log('abc'.replace(re, 'x'), re.lastIndex, 'abc'.split(/b/y).join('|')); }
// replace reads a script result's length, index, captures and groups.
{ const re = /x/; re.exec = () => ({ length: 3, 0: 'bc', 1: 'B', 2: undefined, index: 1, groups: { n: 'N' } });
  log('abcd'.replace(re, '<$1|$2|$<n>|$`|$\'>'), 'abcd'.replace(re, (...a) => JSON.stringify(a))); }
// lastIndex: ToLength, read-only refused, put back by search.
{ const re = /a/g; re.lastIndex = 2; log('aaaa'.search(re), re.lastIndex); }
{ const re = /a/y; re.lastIndex = 1; log(re.test('ba'), re.lastIndex, re.test('ba'), re.lastIndex); }
{ const re = /a/g; Object.defineProperty(re, 'lastIndex', { writable: false, value: 0 });
  try { 'aa'.replace(re, 'b'); log('no error'); } catch (e) { log(e.constructor.name); } }
// split and matchAll build their expression through the species.
{ let built = 0; const re = /-/g; re.constructor = { [Symbol.species]: function (src, flags) { built++; return new RegExp(src, flags); } };
  log('a-b-c'.split(re).join(), [...'a-b'.matchAll(re)].length, built); }
// matchAll steps lazily through exec; the iterator's own prototype
{ const it = 'a1b2'.matchAll(/\d/g); log(Object.prototype.toString.call(it), typeof it.next, it.next().value[0], it.next().value.index, it.next().done);
  const proto = Object.getPrototypeOf(it); try { proto.next.call({}); } catch (e) { log('next:', e.constructor.name); } }
{ const re = /a/g; let steps = 0; re.exec = function () { steps++; return steps < 3 ? Object.assign(['a'], { index: 0 }) : null; };
  const it = RegExp.prototype[Symbol.matchAll].call(re, 'aaa'); log(steps); }
// String methods hand RegExp.prototype's methods a fresh expression
{ const saved = RegExp.prototype[Symbol.match]; RegExp.prototype[Symbol.match] = function (s) { return 'M:' + this.source + ':' + s; };
  log('abc'.match('b.')); RegExp.prototype[Symbol.match] = saved; log('abc'.match('b.')[0]); }
{ log(RegExp[Symbol.species] === RegExp, Object.getOwnPropertyDescriptor(RegExp, Symbol.species).get.name); }
{ try { RegExp.prototype.test.call(1, 'a'); } catch (e) { log('test:', e.constructor.name); }
  log(RegExp.prototype.test.call({ exec: () => ({}) }, 'a'), RegExp.prototype[Symbol.search].call({ exec: () => ({ index: 7 }), lastIndex: 0 }, 'a')); }
{ log(/(?:)/g[Symbol.split]('abc', 2).join(), 'a1b22c'.replace(/\d+/g, m => m.length), 'xAx'.replace(/a/gi, '$&$&')); }
out.join('\n');
