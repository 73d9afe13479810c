// RegExp.prototype's flag accessors, source and flags, and its symbol
// methods that the string methods reach, as node gives them;
// js_regexp_members.sh runs this file through both. One line per case.
const proto = RegExp.prototype;
const ro = r => Object.defineProperty(r, 'lastIndex', {writable: false});
const getter = name => Object.getOwnPropertyDescriptor(proto, name).get;
const cases = [
  "['hasIndices', 'global', 'ignoreCase', 'multiline', 'dotAll', 'unicode', 'unicodeSets', 'sticky', 'source', 'flags']" +
      ".map(n => typeof getter(n) + ':' + Object.getOwnPropertyDescriptor(proto, n).enumerable).join()",
  "['hasIndices', 'global', 'ignoreCase', 'multiline', 'dotAll', 'unicode', 'sticky'].map(n => proto[n]).join()",
  "proto.source + '|' + proto.flags + '|'",
  "[/a/d, /a/g, /a/i, /a/m, /a/s, /a/u, /a/y, /a/v].map(r => r.flags + r.hasIndices + r.unicodeSets).join()",
  "/a/dgimsuy.flags",
  "getter('flags').call({global: 1, sticky: 'yes', hasIndices: true, dotAll: 0, unicodeSets: false})",
  "getter('global').call({})",
  "getter('flags').call(1)",
  "getter('source').call(/a\\/b/)",
  "getter('source').call({})",
  "['match', 'matchAll', 'replace', 'search', 'split'].map(k => typeof proto[Symbol[k]] + proto[Symbol[k]].length).join()",
  "proto[Symbol.replace].call(/b/g, 'abcb', 'X')",
  "proto[Symbol.replace].call(/(b)/, 'abcb', '[$1]')",
  "proto[Symbol.match].call(/b/g, 'abcb').join()",
  "proto[Symbol.search].call(/c/, 'abcb')",
  "proto[Symbol.split].call(/-/, 'a-b-c', 2).join()",
  "[...proto[Symbol.matchAll].call(/b./g, 'b1b2')].map(m => m[0] + m.index).join()",
  "[...proto[Symbol.matchAll].call(/b./, 'b1b2')].map(m => m[0] + m.index).join()",
  "[...proto[Symbol.matchAll].call(/z/, 'b1b2')].length",
  "'abc'.replace({[Symbol.replace](s, r) { return s + '/' + r; }}, 'X')",
  "'a-b'.split({[Symbol.split](s, l) { return 'split ' + s + ' ' + l; }}, 3)",
  "'abc'.search({[Symbol.search](s) { return 'search ' + s; }})",
  "'abc'.match({[Symbol.match](s) { return 'match ' + s; }})",
  "proto[Symbol.replace].call({}, 'a', 'b')",
  // A read-only lastIndex refuses the writes of global and sticky searches.
  "['exec', 'test'].map(m => [/a/g, /a/y, /a/].map(r => { Object.defineProperty(r, 'lastIndex', {writable: false});" +
      " try { return String(r[m]('ba')); } catch (e) { return e.name; } }).join('/')).join()",
  "[s => s.match(ro(/a/g)), s => s.replace(ro(/a/g), 'x'), s => s.replace(ro(/a/), 'x'), s => s.search(ro(/a/g))]" +
      ".map(f => { try { return String(f('bab')); } catch (e) { return e.name; } }).join()",
];
for (const c of cases) {
  let out;
  try {
    out = String(eval(c));
  } catch (e) {
    out = 'threw ' + e.name;
  }
  console.log(c + ' => ' + out);
}
