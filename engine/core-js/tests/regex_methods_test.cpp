// The regular-expression methods as scripts call them: RegExp, test and exec
// with lastIndex, match, search, replace with substitutions and functions,
// split by a pattern, and String.fromCharCode / fromCodePoint.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "script_outcome.h"

namespace {

TEST(RegexMethods, ConstructTestAndExec) {
  js_test::expect_outcomes({
      {"new RegExp('a+', 'g').source + ' ' + RegExp('x').flags.length + ' ' + new RegExp(/b/i).flags", "a+ 0 i"},
      // The source reads back as the same literal (EscapeRegExpPattern).
      {R"js([new RegExp('').source, String(RegExp('')), new RegExp('a/b').source, new RegExp('[/]').source, /a\/b/.source,
             JSON.stringify(new RegExp('\n|\u2028').source), new RegExp('').test('x')].join(' '))js",
       R"js((?:) /(?:)/ a\/b [/] a\/b "\\n|\\u2028" true)js"},
      {"new RegExp(/b/i, 'g').flags + ' ' + String(new RegExp().test(''))", "g true"},
      {"try { new RegExp('(') } catch (e) { e.name }", "SyntaxError"},
      // Flags are checked before the pattern, called or constructed alike
      // (ECMA-262 RegExpInitialize): unknown, repeated, or "u" with "v".
      {"['gg', 'z', 'uv', 'G', 'g '].map(f => { try { RegExp('(', f); return 'none'; } catch (e) { return e.name; } })"
       ".join()",
       "SyntaxError,SyntaxError,SyntaxError,SyntaxError,SyntaxError"},
      {"try { new RegExp('a', 'gg') } catch (e) { e.message }",
       "Invalid regular expression: /a/: invalid flags 'gg'"},
      {"new RegExp('a', 'dgimsuy').flags.length", "7"},
      {"[/a/.test('cat'), /^a/.test('cat'), /A/i.test('cat')].join()", "true,false,true"},
      {"var m = /(\\d+)-(x)?/.exec('id 12-'); [m[0], m[1], m[2], m.index, m.input, m.length].join('|')",
       "12-|12||3|id 12-|3"},
      {"String(/z/.exec('abc'))", "null"},
      // Global expressions read and move lastIndex; a failed search resets it.
      {"var re = /o/g, s = 'foo', out = []; while (re.exec(s)) out.push(re.lastIndex); out.push(re.lastIndex);"
       " out.join()",
       "2,3,0"},
      {"var re = /a/; re.test('aa'); re.test('aa'); String(re.lastIndex)", "0"},
      // The subject is ToString'd through the object's own toString (d3-format
      // hands its specifier object to exec); a Symbol subject throws.
      {"var format = { toString() { return ' >-,.0f' } };"
       " var m = /^(?:(.)?([<>=^]))?([+\\-( ])?(,)?(\\.\\d+)?([a-z%])?$/i.exec(format);"
       " [JSON.stringify(m), /f$/.test(format), /x/.test({ valueOf() { return 'x' }, toString: null })].join(' ')",
       R"js([" >-,.0f"," ",">","-",",",".0","f"] true true)js"},
      {"try { /a/.exec(Symbol()) } catch (e) { e.name }", "TypeError"},
      // A backreference takes as many digits as name a group (validator.js's
      // ISO 8601 pattern refers to \\17).
      {"[/^(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11$/.test('abcdefghijkk'), /^(a)\\12$/.test('a\\n'),"
       " /^(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11$/.test('abcdefghijka1')].join()",
       "true,true,false"},
  });
}

TEST(RegexMethods, MatchSearchReplaceAndSplit) {
  js_test::expect_outcomes({
      {"'x1y22z333'.match(/\\d+/g).join()", "1,22,333"},
      {"var m = 'key=val'.match(/(\\w+)=(\\w+)/); m[2] + m.index", "val0"},
      {"String('abc'.match(/z/g)) + ' ' + 'xa.c'.match('.').index + ' ' + 'a.c'.match('[.]').index", "null 0 1"},
      {"'abcabc'.search(/c/) + ' ' + 'abc'.search('z')", "2 -1"},
      {"'a-b-c'.replace('-', '+') + ' ' + 'a-b-c'.replace(/-/g, '+') + ' ' + 'a.b'.replace('.', '!')", "a+b-c a+b+c a!b"},
      {"'John Smith'.replace(/(\\w+)\\s(\\w+)/, '$2, $1 [$&] $$ $3')", "Smith, John [John Smith] $ $3"},
      {"'abc'.replace('b', \"[$`|$']\")", "a[a|c]c"},
      {"'a1b2'.replace(/\\d/g, function (d, offset, s) { return '<' + d * 2 + '@' + offset + '>' })",
       "a<2@1>b<4@3>"},
      {"'aaa'.replaceAll('a', 'b') + ' ' + 'x'.replace(/(?:)/g, '-')", "bbb -x-"},
      {"try { 'a'.replaceAll(/a/, 'b') } catch (e) { e.name }", "TypeError"},
      {"'a${b}c${d}'.split(/\\$\\{([^ }]*)\\}/g).join('|')", "a|b|c|d|"},
      {"'a, b,c'.split(/,\\s*/).join('|') + ' ' + 'abc'.split(/(?:)/).join('-') + ' ' + ''.split(/x/).length",
       "a|b|c a-b-c 1"},
      {"'a1b2c3'.split(/\\d/, 2).join('|') + ' ' + ''.split(/(?:)/).length", "a|b 0"},
  });
}

TEST(RegexMethods, CharCodesAndCodePoints) {
  js_test::expect_outcomes({
      {"String.fromCharCode(72, 105) + String.fromCharCode() + String.fromCharCode(0x10041)", "HiA"},
      {"String.fromCharCode(0xD83D, 0xDE00) === '\\u{1F600}'", "true"},
      {"String.fromCharCode(0xD800) === '\\uFFFD'", "true"},
      {"String.fromCodePoint(0x1F600, 97) === '\\u{1F600}a'", "true"},
      {"try { String.fromCodePoint(-1) } catch (e) { e.name }", "RangeError"},
      {"try { String.fromCodePoint(1.5) } catch (e) { e.name }", "RangeError"},
  });
}

TEST(RegexMethods, AReplacementPastTheStringBoundThrows) {
  EXPECT_EQ(js_test::script_outcome("var s = 'x'.repeat(1 << 20), r = 'y'.repeat(1 << 11);"
                                    " try { s.replace(/(?:)/g, r); 'no' } catch (e) { e.name }"),
            "RangeError");
  // With a '$' pattern the result's size is only known while it is built.
  EXPECT_EQ(js_test::script_outcome("var s = 'x'.repeat(1 << 20), r = 'y'.repeat(1 << 11) + '$$';"
                                    " try { s.replace(/(?:)/g, r); 'no' } catch (e) { e.name }"),
            "RangeError");
}

// exec's match arrays with index, input and groups; lastIndex of global
// and sticky expressions; match, matchAll, search and split by a pattern
// by the language's rules; objects with their own Symbol.replace and kin.
// Expected texts are node's on the same scripts.
TEST(RegexMethods, MatchArraysAndStringMethodsAgainstNode) {
  js_test::expect_outcomes({
      {R"js((() => { const m = /a(b)?/.exec('ac'); return [m.length, m[0], String(m[1]), m.index, m.input, String(m.groups)].join('|') })())js", "2|a|undefined|0|ac|undefined"},
      {R"js((() => { const m = /(?<x>b)(?<y>z)?/.exec('éb'); return [m.index, m.groups.x, String(m.groups.y), Object.keys(m.groups)].join('|') })())js", "1|b|undefined|x,y"},
      {R"js((() => { const re = /o/g, out = []; let m; while ((m = re.exec('foo'))) out.push(m.index + ':' + re.lastIndex); return out.join() + ' ' + re.lastIndex })())js", "1:2,2:3 0"},
      {R"js((() => { const re = /o/; re.lastIndex = 2; re.test('foo'); return re.lastIndex })())js", "2"},
      {R"js((() => { const re = /o/y; return [re.test('oo'), re.lastIndex, re.test('oo'), re.lastIndex, re.test('oo'), re.lastIndex].join() })())js", "true,1,true,2,false,0"},
      {R"js([RegExp.prototype.exec.call(/b/, 'abc').index, RegExp.prototype.test.call(/z/, 'abc'), typeof RegExp.prototype].join())js", "1,false,object"},
      {R"js(['a1b22c333'.match(/\d+/).index, 'a1b22c333'.match(/\d+/g), String('abc'.match(/z/)), String('abc'.match(/z/g)), 'abc'.match(/x*/g).length, 'abc'.match().length, 'xa.c'.match('a.c').index].join('|'))js", "1|1,22,333|null|null|4|1|1"},
      {R"js([...'a1b22c333'.matchAll(/\d+/g)].map(m => m[0] + '@' + m.index).join())js", "1@1,22@3,333@6"},
      {R"js([...'a1b2'.matchAll('\\d')].map(m => m.index).join() + ' ' + [...'abc'.matchAll(/z/g)].length)js", "1,3 0"},
      {R"js((() => { try { 'a'.matchAll(/a/) } catch (e) { return e.name } })())js", "TypeError"},
      {R"js(['abcabc'.search(/c/), 'abc'.search('z'), 'a.c'.search('.'), 'éb'.search(/b/)].join())js", "2,-1,0,1"},
      // split by a pattern, the language's rules for captures and empty matches
      {R"js(['a1b2c'.split(/\d/), 'a1b2c'.split(/(\d)/), 'a1b2c'.split(/(\d)|(x)/).map(String), 'abc'.split(/(b)/), 'abc'.split(/x*/), 'abc'.split(/(?:)/), 'a,'.split(/,/).length, ''.split(/x/).length, ''.split(/(?:)/).length, 'test'.split(/(?:)/, 2), 'a1b2c3'.split(/\d/, 2), 'A<B>bold</B>and<CODE>coded</CODE>'.split(/<(\/)?([^<>]+)>/).map(String)].join('|'))js", "a,b,c|a,1,b,2,c|a,1,undefined,b,2,undefined,c|a,b,c|a,b,c|a,b,c|2|1|0|t,e|a,b|A,undefined,B,bold,/,B,and,undefined,CODE,coded,/,CODE,"},
      {R"js((() => { const o = {[Symbol.replace](s, r) { return 'R:' + s + r }, [Symbol.split](s, l) { return 'S' + l }, [Symbol.match](s) { return 'M' + s }, [Symbol.search]() { return 7 }}; return ['abc'.replace(o, 1), 'abc'.split(o, 3), 'abc'.match(o), 'abc'.search(o)].join() })())js", "R:abc1,S3,Mabc,7"},
  });
}

// The Symbol methods' protocol (user exec, lastIndex, species, the
// matchAll iterator) against node's outcome of the same script.
TEST(RegexMethods, SymbolMethodProtocolAgainstNode) {
  const std::string dir = std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/";
  std::ifstream script(dir + "regexp_protocol_node.js"), want(dir + "regexp_protocol_node.txt");
  ASSERT_TRUE(script && want);
  std::stringstream source, expected;
  source << script.rdbuf();
  expected << want.rdbuf();
  std::string text = expected.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(js_test::script_outcome(source.str()), text);
}

// Match indices, groups objects without a prototype, own accessors of an
// expression, repeated group names and captures cleared by each iteration;
// outcomes recorded from Debian chromium.
TEST(RegexMethods, IndicesGroupsAndCapturesAgainstChromium) {
  js_test::expect_outcomes({
      {R"js((() => { const m = /(?<a>b)(c)?(?<z>d)?/d.exec('abd'); return JSON.stringify([m.indices, m.indices.groups, Object.getPrototypeOf(m.groups), Object.getPrototypeOf(m.indices.groups), Object.keys(m)]) })())js",
       R"js([[[1,3],[1,2],null,[2,3]],{"a":[1,2],"z":[2,3]},null,null,["0","1","2","3","index","input","groups","indices"]])js"},
      {R"js((() => { const re = /a/g; Object.defineProperty(re, 'global', { get() { return false } }); Object.defineProperty(re, 'x', { get() { return this.source } }); return [re.global, re.x, re.flags, 'aa'.replace(re, 'b')].join() })())js",
       "false,a,,ba"},
      {R"js(JSON.stringify([/(?<x>a)|(?<x>b)/.exec('b').groups.x, /(?:(?<x>a)|(?<x>b))\k<x>/.exec('bb'), 'aabb'.match(/(?:(?:(?<x>a)|(?<x>b))\k<x>){2}/), 'xz'.match(/^(?:(?<a>x)|(?<a>y)|z){2}\k<a>$/)]))js",
       R"js(["b",["bb",null,"b"],["aabb",null,"b"],["xz",null,null]])js"},
      {R"js(JSON.stringify([/(z)((a+)?(b+)?(c))*/.exec('zaacbbbcac'), /(a)|\1b/.exec('b'), /(?:(a)|b)*/.exec('ab')]))js",
       R"js([["zaacbbbcac","z","ac","a",null,"c"],["b",null],["ab",null]])js"},
      {R"js(JSON.stringify([/((((((((((A))))))))))\10\9\8\7\6\5\4\3\2\1/.exec("AAAAAAAAAAA").length, /\10/.exec("\x08"), /(a)\10/.exec("a\x08"), /\8/.exec("8"), /\377/.test("\xff"), /\400/.exec("\x200")]))js",
       R"js([11,["\b"],["a\b","a"],["8"],true,[" 0"]])js"},
  });
}

// RegExp(pattern, flags) over RegExps, regular-expression-like objects and
// conversions that throw; outcomes recorded from node.
TEST(RegexMethods, ConstructorArgumentsAgainstNode) {
  js_test::expect_outcomes({
      {"(() => { const re = /a/g; return [RegExp(re) === re, RegExp(re, 'i') === re, new RegExp(re) === re, String(new RegExp(re, 'y'))].join() })()",
       "true,false,false,/a/y"},
      {"(() => { const like = { [Symbol.match]: true, source: 'src', flags: 'gi', constructor: RegExp }; return [RegExp(like) === like, String(new RegExp(like)), String(new RegExp(like, 'm'))].join() })()",
       "true,/src/gi,/src/m"},
      {"(() => { try { new RegExp({ toString() { throw 'intostr'; } }) } catch (e) { return e } })()", "intostr"},
      {"(() => { try { new RegExp('a', { toString() { throw 'fl'; } }) } catch (e) { return e } })()", "fl"},
      {"[new RegExp(undefined), new RegExp(null), RegExp('', undefined), new RegExp({ toString: () => '[a-c]*' })].join()",
       "/(?:)/,/null/,/(?:)/,/[a-c]*/"},
  });
}

// lastIndex keeps any value a script sets and exec converts it when it
// reads it (once, even when the expression is neither global nor sticky);
// outcomes recorded from node.
TEST(RegexMethods, LastIndexHoldsWhatScriptSetsAgainstNode) {
  js_test::expect_outcomes({
      {"(() => { const r = /a/g; let reads = 0; r.lastIndex = { valueOf() { reads++; return 42; } }; return [r.exec('abc'), r.lastIndex, reads].join() })()", ",0,1"},
      {"(() => { let reads = 0; const s = /a/; const o = { valueOf() { reads++; return 0; } }; s.lastIndex = o; s.exec('a'); return [s.lastIndex === o, reads].join() })()", "true,1"},
      {"(() => { const t = /a/g; t.lastIndex = 'x'; const d = Object.getOwnPropertyDescriptor(t, 'lastIndex'); t.lastIndex = -0; const z = Object.is(t.lastIndex, -0); t.lastIndex = 3; return [d.value, z, t.lastIndex, Object.keys(t).length, Object.getOwnPropertyNames(t)].join() })()", "x,true,3,0,lastIndex"},
      {"(() => { const y = /a/y; y.lastIndex = { valueOf() { throw new Error('boom'); } }; try { y.test('a'); } catch (e) { return e.message; } })()", "boom"},
      {"(() => { const big = /./g; big.lastIndex = 2 ** 53; return [big.lastIndex, big.exec('a'), big.lastIndex].join() })()", "9007199254740992,,0"},
  });
}

// toString reads source and flags (written in their order), \c escapes and
// the \s set; outcomes recorded from node.
TEST(RegexMethods, ToStringControlLettersAndWhiteSpaceAgainstNode) {
  js_test::expect_outcomes({
      {R"js([String(new RegExp('a', 'ig')), `${/x/ymi}`, new RegExp('a', 'ig').flags, RegExp.prototype.toString.call({ source: 'S', flags: 'F' }), String(RegExp.prototype)].join())js",
       "/a/gi,/x/imy,gi,/S/F,/(?:)/"},
      {R"js((() => { try { RegExp.prototype.toString.call(undefined) } catch (e) { return e.constructor.name } })())js", "TypeError"},
      {R"js([/\cA\cz/.test('\x01\x1a'), /[\c1]/.test('\x11'), /\c1/.test('\\c1'), /\s/.test('\ufeff'), /\s/.test('\x85')].join())js",
       "true,true,true,true,false"},
      {R"js((() => { try { /./[Symbol.search](Symbol.search) } catch (e) { return e.constructor.name } })())js", "TypeError"},
  });
}

// Group names written with \u escapes name the groups they spell; outcomes
// recorded from node.
TEST(RegexMethods, GroupNamesWithEscapesAgainstNode) {
  js_test::expect_outcomes({
      {R"js(JSON.stringify([/(?<\u0041b>x)\k<Ab>/.exec('xx').groups, /(?<a\u{62}>y)/u.exec('y').groups, /(?<\ud835\udc9c>z)/.exec('z').groups]))js",
       R"js([{"Ab":"x"},{"ab":"y"},{"𝒜":"z"}])js"},
  });
}

// includes, startsWith and endsWith refuse what IsRegExp calls a regular
// expression, reading @@match through getters; outcomes recorded from node.
TEST(RegexMethods, StringSearchesRefuseRegExpsAsIsRegExpSeesThemAgainstNode) {
  js_test::expect_outcomes({
      {R"js((() => { const re = /a/; re[Symbol.match] = false; return ['/a/'.includes(re), '/a/'.startsWith(re), '/a/'.endsWith(re)].join() })())js", "true,true,true"},
      {R"js((() => { try { 'a'.includes({ [Symbol.match]: true }) } catch (e) { return e.constructor.name } })())js", "TypeError"},
      {R"js((() => { try { 'a'.startsWith({ get [Symbol.match]() { throw new RangeError('x') } }) } catch (e) { return e.constructor.name } })())js", "RangeError"},
  });
}

// RegExp.prototype.compile (Annex B) gives the expression a new pattern,
// flags and lastIndex 0; outcome recorded from node.
TEST(RegexMethods, CompileAgainstNode) {
  js_test::expect_outcomes({
      {R"js((() => { const r = /a/g; r.lastIndex = 3; const back = r.compile('b', 'i');
         const out = [back === r, String(r), r.lastIndex, r.test('B'), r.global, String(r.compile(/x/m)), String(r.compile())];
         try { r.compile(/x/, 'g') } catch (e) { out.push(e.constructor.name) }
         try { RegExp.prototype.compile.call({}) } catch (e) { out.push(e.constructor.name) }
         return out.join() })())js",
       "true,/b/i,0,true,false,/x/m,/(?:)/,TypeError,TypeError"},
  });
}

}  // namespace
