// Replace and replaceAll: the $ patterns of GetSubstitution, named groups,
// text patterns, empty-match advance over non-ASCII text, replacement
// functions and their arguments, lastIndex. Expected texts are node's on
// the same scripts (scalar positions where node counts UTF-16 units).
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

TEST(StringReplace, PatternsFunctionsAndLastIndex) {
  js_test::expect_outcomes({
      // the $ patterns over two groups
      {R"js(['$1', '$2', '$3', '$0', '$00', '$01', '$10', '$12', '$99', '$&', '$`', "$'", '$$', '$', 'x$', '$<a>', '$<'].map(t => 'John Smith'.replace(/(\w+)\s(\w+)/, t)).join('|'))js", "John|Smith|$3|$0|$00|John|John0|John2|$99|John Smith|||$|$|x$|$<a>|$<"},
      // twelve groups: $10 to $12 are groups, $13 is group 1 then 3
      {R"js(['$10', '$11', '$12', '$13', '$012', '$1$2'].map(t => 'abcdefghijkl'.replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)/, t)).join('|'))js", "j|k|l|a3|a2|ab"},
      // named groups
      {R"js(['$<year>', '[$<nope>]', '$<year', '$<>', '$<year>$<year>'].map(t => '2024-05'.replace(/(?<year>\d+)-(?<month>\d+)/, t)).join('|'))js", "2024|[]|$<year||20242024"},
      {R"js(['ab'.replace(/a/, '$<x>'), 'ab'.replace(/(?<x>a)/, '$<x'), 'ab'.replace(/(?<x>z)?a/, '[$<x>]')].join('|'))js", "$<x>b|$<xb|[]b"},
      // a text pattern: $& and $$ and $` $' expand; $1 stays
      {R"js(['xaby'.replace('ab', '$$&'), 'xaby'.replace('ab', '$1'), 'xaby'.replace('ab', "[$`|$']"), 'x'.replace('x', '$$'), 'aaa'.replace('a', 'b'), 'aaa'.replaceAll('a', 'b'), 'abc'.replace('', '-'), 'abc'.replaceAll('', '-'), 'aaaa'.replaceAll('aa', 'b')].join('|'))js", "x$&y|x$1y|x[x|y]y|$|baa|bbb|-abc|-a-b-c-|bb"},
      // empty matches step over whole characters, also past non-ASCII
      {R"js(['abc'.replace(/x*/, '-'), 'abc'.replace(/x*/g, '-'), 'éaé'.replace(/(?:)/g, '-'), 'é😀'.replace(/x*/g, '.'), 'aXbX'.replace(/X/g, '[$&]'), 'éé'.replaceAll(/é/g, 'e')].join('|'))js", "-abc|-a-b-c-|-é-a-é-|.é.😀.|a[X]b[X]|ee"},
      // replacement functions: match, groups, position, text, named groups
      {R"js('John Smith'.replace(/(?<f>\w+) (x)?(?<l>\w+)/, (...a) => a.slice(0, 5).map(String).join(',') + ';' + a[5].f + a[5].l))js", "John Smith,John,undefined,Smith,0;undefinedundefined"},
      {R"js(['a-b-c'.replaceAll('-', (m, i) => i), 'éb'.replace(/b/, (m, p) => p), 'éb'.replace('b', (m, p, s) => p + s), 'ab'.replace(/(a)/, (...a) => a.length)].join('|'))js", "a1b3c|é1|é1éb|4b"},
      {R"js((() => { try { 'abc'.replace(/b/, () => { throw new RangeError('inner') }) } catch (e) { return e.name + ' ' + e.message } })())js", "RangeError inner"},
      {R"js((() => { try { 'abc'.replaceAll(/b/, 'x') } catch (e) { return e.name } })())js", "TypeError"},
      // lastIndex: replace with a global expression resets it; a sticky one only tries at lastIndex
      {R"js((() => { const re = /a/g; re.lastIndex = 2; const r = 'aaa'.replace(re, 'b'); return r + re.lastIndex })())js", "bbb0"},
      {R"js((() => { const re = /a/y; re.lastIndex = 1; const r = 'aab'.replace(re, 'X'); return r + re.lastIndex + 'bab'.replace(/a/y, 'X') })())js", "aXb2bab"},
      {R"js('abc'.replace({toString() { return 'b' }}, {toString() { return '[$&]' }}))js", "a[b]c"},
  });
}

// ECMA-262 §22.1.3.19-20 step 2: a pattern object's @@replace, replaceAll's flags check of anything IsRegExp calls a pattern, and
// ToString of a replacement function's result.
TEST(StringReplace, PatternObjectsAndConversions) {
  js_test::expect_outcomes({
      {R"js('aXa'.replaceAll({[Symbol.match]: true, flags: 'g', [Symbol.replace](s, v) { return s + v }}, 'b'))js", "aXab"},
      {R"js(const out = []; for (const flags of [undefined, null, 'i', 'y']) { try { 'a'.replaceAll({[Symbol.match]: true, get flags() { return flags }}, 'b'); out.push('ok') } catch (e) { out.push(e.name) } } out.join())js",
       "TypeError,TypeError,TypeError,TypeError"},
      // A falsy @@match makes it a plain search text, its flags unread.
      {R"js('[object Object]'.replaceAll({[Symbol.match]: false, get flags() { throw 'read' }}, 'x'))js", "x"},
      {R"js(try { 'a'.replace({[Symbol.replace]: 1}, 'b') } catch (e) { e.name })js", "TypeError"},
      {R"js(try { 'a'.replaceAll('a', () => ({toString() { return Symbol() }})) } catch (e) { e.name })js", "TypeError"},
      {R"js(try { 'a'.replaceAll('a', () => ({toString() { throw new RangeError('r') }})) } catch (e) { e.name })js", "RangeError"},
  });
}

}  // namespace
