// The string methods over stored UTF-8 text, counted in scalar values: one
// position table per method family, padding and repeat with their errors,
// the trim set, case maps and normalization from ICU, split by a text with
// its limits, and receiver conversion. Expected texts are node's on the
// same scripts, except where the engine counts scalar values where node
// counts UTF-16 units.
#include <gtest/gtest.h>

#include "js/builtins.h"
#include "script_outcome.h"

namespace {

TEST(StringMethods, PositionsPerFamily) {
  js_test::expect_outcomes({
      {R"js(['abc'.at(), 'abc'.at(-1), String('abc'.at(3)), String('abc'.at(-4)), 'abc'.at(1.9), 'abc'.at(NaN)].join('|'))js", "a|c|undefined|undefined|b|a"},
      {R"js(['abc'.charAt(), 'abc'.charAt(-1), 'abc'.charAt(3), 'abc'.charAt(NaN), 'abc'.charAt(Infinity), 'abc'.charAt(-0)].join('|'))js", "a|||a||a"},
      {R"js(['abc'.charCodeAt(-1), 'abc'.charCodeAt(3), 'abc'.charCodeAt(), 'abc'.charCodeAt(2.7)].join('|'))js", "NaN|NaN|97|99"},
      {R"js([String('abc'.codePointAt(-1)), String('abc'.codePointAt(3)), 'abc'.codePointAt(), 'abc'.codePointAt('1')].join('|'))js", "undefined|undefined|97|98"},
      {R"js(['abcabc'.indexOf('c', 3), 'abcabc'.indexOf('c', -5), 'abcabc'.indexOf('c', 99), 'abc'.indexOf('', 10), 'abc'.indexOf('', 1), 'abc'.indexOf('c', NaN)].join('|'))js", "5|2|-1|3|1|2"},
      {R"js(['abcabc'.lastIndexOf('c'), 'abcabc'.lastIndexOf('c', 4), 'abcabc'.lastIndexOf('c', -1), 'abcabc'.lastIndexOf(''), 'abcabc'.lastIndexOf('', 2), 'abcabc'.lastIndexOf('c', NaN), 'aaa'.lastIndexOf('aa'), 'abc'.lastIndexOf('a', -Infinity)].join('|'))js", "5|2|-1|6|2|5|1|0"},
      {R"js(['abcabc'.includes('a', 4), 'abcabc'.includes('a', 3), 'abc'.includes('', 99), 'abc'.includes('c', -10)].join('|'))js", "false|true|true|true"},
      {R"js(['abc'.startsWith('b', 1), 'abc'.startsWith('a', NaN), 'abc'.startsWith('', 5), 'abc'.endsWith('b', 2), 'abc'.endsWith('c', undefined), 'abc'.endsWith('a', -1), 'abc'.endsWith('', 0)].join('|'))js", "true|true|true|true|true|false|true"},
      {R"js(['abcdef'.slice(-2), 'abcdef'.slice(2, 1), 'abcdef'.slice(1, NaN), 'abcde'.slice(-1.5), 'abcdef'.slice(-Infinity, 2), 'abcdef'.slice(4, Infinity)].join('|'))js", "ef|||e|ab|ef"},
      {R"js(['abcdef'.substring(4, 1), 'abcdef'.substring(-2), 'abcdef'.substring(1, NaN), 'abcdef'.substring(NaN, 2), 'abcdef'.substring(2, Infinity)].join('|'))js", "bcd|abcdef|a|ab|cdef"},
      {R"js(['abcdef'.substr(-3, 2), 'abcdef'.substr(), 'abcdef'.substr(2), 'abcdef'.substr(1, -1), 'abcdef'.substr(1, Infinity), 'abcdef'.substr(-Infinity, 2), 'abcdef'.substr(NaN, 1), 'abcdef'.substr(9)].join('|'))js", "de|abcdef|cdef||bcdef|ab|a|"},
      // A character beyond the Basic Multilingual Plane is one position.
      {R"js(const s = 'a😀b'; [s.length, s.at(1), s.charAt(1), s.slice(1, 2), s.charCodeAt(1), s.codePointAt(1), s.indexOf('b'), s.lastIndexOf('😀'), s.substr(-2, 1), s.at(-2)].join('|'))js",
       "3|😀|😀|😀|128512|128512|2|1|😀|😀"},
      {R"js(const s = 'ab😀ab'; let i = -1, n = 0; while ((i = s.indexOf('ab', i + 1)) !== -1) n++; [n, s.lastIndexOf('ab', 2), s.includes('😀', 3), s.startsWith('😀a', 2), s.endsWith('😀', 3)].join())js",
       "2,0,false,true,true"},
      {R"js([...'a😀'].join('|') + ' ' + 'a😀b'.split('').length + ' ' + 'é😀'.padStart(4, '*'))js", "a|😀 3 **é😀"},
  });
}

TEST(StringMethods, PaddingRepeatTrimCaseAndSplit) {
  js_test::expect_outcomes({
      // repeat and padding, with their errors
      {R"js(['ab'.repeat(2.9), 'ab'.repeat(0), 'ab'.repeat(-0), 'ab'.repeat(NaN), 'ab'.repeat(0.9), ''.repeat(5)].join('|'))js", "abab|||||"},
      {R"js([-1, Infinity, -Infinity].map(n => { try { 'ab'.repeat(n) } catch (e) { return e.name + ': ' + e.message } }).join('|'))js", "RangeError: Invalid count value: -1|RangeError: Invalid count value: Infinity|RangeError: Invalid count value: -Infinity"},
      {R"js(['5'.padStart(3, '0'), 'abc'.padEnd(6, '12'), 'abc'.padStart(6, '12'), 'abc'.padStart(2, 'x'), 'abc'.padStart(6, ''), 'a'.padEnd(3) + '|', 'abc'.padEnd(5, 'xy'), 'x'.padStart(NaN, 'y'), 'x'.padStart(3, undefined) + '|', 'x'.padEnd(4, null)].join('|'))js", "005|abc121|121abc|abc|abc|a  ||abcxy|x|  x||xnul"},
      // trim: the language's white space and line terminators, U+FEFF in, U+0085 and U+200B out
      {R"js([' \t\n\v\f\r\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeffx\ufeff '.trim(), '\u0085x'.trim().length, '\u200bx\u200b'.trim().length, '  x  '.trimStart() + '|', '  x  '.trimEnd() + '|', '  x  '.trimLeft() + '|', '  x  '.trimRight() + '|'].join(','))js", "x,2,3,x  |,  x|,x  |,  x|"},
      // case maps: full mappings, final sigma
      {R"js(['straße'.toUpperCase(), 'ΟΔΟΣ'.toLowerCase(), 'ΑΣ ΑΣΑ'.toLowerCase(), 'İ'.toLowerCase().length, 'ﬁ'.toUpperCase(), 'ǅ'.toLowerCase(), 'Hello, WoRlD!'.toLowerCase(), 'i'.toUpperCase()].join('|'))js", "STRASSE|οδος|ας ασα|2|FI|ǆ|hello, world!|I"},
      {R"js(['\u0041\u030a'.normalize().length, '\u00c5'.normalize('NFD').length, '\ufb01'.normalize('NFKC'), '\u1e9b\u0323'.normalize('NFKD').length, 'abc'.normalize('NFKC')].join('|'))js", "1|2|fi|3|abc"},
      {R"js((() => { try { 'a'.normalize('nfc') } catch (e) { return e.name } })())js", "RangeError"},
      {R"js(['x'.concat(1, null, undefined), 'x'.concat(), 'x'.concat({toString() { return 'o' }}), ''.isWellFormed(), 'ab'.toWellFormed()].join('|'))js", "x1nullundefined|x|xo|true|ab"},
      // split by a text, with its limits
      {R"js(['a,b,,c'.split(','), 'a,b,c'.split(',', 2), 'a,b,c'.split(',', 0).length, 'a,b,c'.split(',', -1), 'a,b,c'.split(',', NaN).length, 'a,b,c'.split(',', undefined), 'a,b,c'.split(undefined, 0).length].join('|'))js", "a,b,,c|a,b|0|a,b,c|0|a,b,c|0"},
      {R"js([''.split(',').length, ''.split('').length, 'abc'.split('').join('-'), 'abc'.split('', 2).join('-'), 'abc'.split().length, ',a,'.split(',').length, 'a12b12'.split('12').join('-')].join('|'))js", "1|0|a-b-c|a-b|1|3|a-b-"},
      // receivers: null and undefined throw, others are converted
      {R"js(['charAt', 'slice', 'padStart', 'trim', 'at', 'split', 'match', 'search', 'matchAll'].map(m => { try { String.prototype[m].call(undefined); return 'ran' } catch (e) { return e.name } }).join())js", "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError"},
      {R"js([String.prototype.slice.call(12345, 1, 3), String.prototype.at.call(true, 0), ''.indexOf.call({toString() { return 'xyz' }}, 'z')].join('|'))js", "23|t|2"},
      {R"js([/x/, /y/g].map(r => { try { 'x'.includes(r) } catch (e) { return e.name } }).join() + ' ' + (() => { try { 'x'.startsWith(/x/) } catch (e) { return e.name } })())js", "TypeError,TypeError TypeError"},
      // String.raw over a template, an array and an array-like
      {R"js([String.raw`a\n${1}b${2}`, String.raw({raw: ['x', 'y', 'z']}, 1), String.raw({raw: {length: 2, 0: 'p', 1: 'q'}}, '-', '!'), String.raw({raw: {length: -1}})].join('|'))js",
       "a\\n1b2|x1yz|p-q|"},
      // a CR LF or lone CR written in a template is an LF, cooked and raw, a line continuation's too
      {"JSON.stringify([`a\r\nb\rc`, String.raw`a\r\nb\rc`, String.raw`d\\\r\ne`, `f\\\r\ng`])",
       R"(["a\nb\nc","a\nb\nc","d\\\ne","fg"])"},
  });
}

// Results past the string limit are refused before anything is allocated.
// Without a locale the order is en-US collation's: letters before their
// accented and upper-case kin, a prefix before its longer text; the answer
// is -1, 0 or 1 (as node gives).
TEST(StringMethods, LocaleCompareInCollationOrder) {
  js_test::expect_outcomes({
      {R"js(['a'.localeCompare('b'), 'b'.localeCompare('a'), 'a'.localeCompare('a'), 'B'.localeCompare('a'), 'ab'.localeCompare('abc'), 'abc'.localeCompare('ab'), ''.localeCompare('')].join())js", "-1,1,0,1,-1,1,0"},
      {R"js(['é'.localeCompare('z'), '😀'.localeCompare('\uffff'), 'undefined'.localeCompare(), String(1).localeCompare(1)].join())js", "-1,-1,0,0"},
      {R"js(['pear', 'Apple', 'fig', 'apple'].sort((a, b) => a.localeCompare(b)).join() + ' ' + typeof String.prototype.localeCompare + ' ' + 'x'.localeCompare.length)js", "apple,Apple,fig,pear function 1"},
      // Canonically equivalent texts compare equal (node: 0, 0).
      {R"js(['o\u0308'.localeCompare('\u00f6'), '\u1e9b\u0323'.localeCompare('\u017f\u0323\u0307')].join())js", "0,0"},
  });
}

TEST(StringMethods, OversizedResultsThrowFirst) {
  js_test::expect_outcomes({
      {R"js(try { 'x'.repeat(2 ** 28) } catch (e) { e.name + ': ' + e.message })js", "RangeError: Invalid string length"},
      {R"js(try { 'ab'.padStart(2 ** 40) } catch (e) { e.name + ': ' + e.message })js", "RangeError: Invalid string length"},
      {R"js(try { 'é'.padEnd(2 ** 27, 'é') } catch (e) { e.name })js", "RangeError"},
      {R"js('x'.repeat(2 ** 20).length)js", "1048576"},
  });
}

TEST(StringMethods, StringPadCountsCharacters) {
  EXPECT_EQ(js::string_pad("abc", 6, "12", true), "121abc");
  EXPECT_EQ(js::string_pad("abc", 5, "xy", false), "abcxy");
  EXPECT_EQ(js::string_pad("abc", 2, "x", true), "abc");
  EXPECT_EQ(js::string_pad("abc", 9, "", true), "abc");
  EXPECT_EQ(js::string_pad("é", 3, "*", true), "**é");
  EXPECT_EQ(js::string_pad("a", 4, "😀é", false), "a😀é😀");
}

}  // namespace
