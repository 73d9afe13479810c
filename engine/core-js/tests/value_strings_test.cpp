// String concatenation: pending joins give the same texts, counts and
// limits as copying, whatever is read first and whoever still holds a part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js/value.h"
#include "value/string_join.h"
#include "script_outcome.h"

namespace value_strings_test {

using js::Value;

// Pieces of one, two, three and four bytes, so ASCII-ness and the scalar
// count change along the chain.
std::string piece_text(size_t i) {
  static const char* const kPieces[] = {"ab", "\xC3\xA9", "xyz", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "q"};
  return kPieces[i % 6] + std::to_string(i);
}

size_t scalars_of(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(StringJoin, ChainsReadLikeCopiedTexts) {
  // Longer than the chain a join may grow to, with every 97th step kept:
  // each kept step must keep its own text after later steps are written out.
  Value s = Value::from_str("");
  std::string want;
  std::vector<std::pair<Value, std::string>> kept;
  for (size_t i = 0; i < 10000; ++i) {
    s = Value::joined_str(s, Value::from_string(piece_text(i)));
    want += piece_text(i);
    ASSERT_EQ(s.str_record()->size(), want.size());
    ASSERT_EQ(s.str_record()->chars, scalars_of(want));
    if (i % 97 == 0) kept.emplace_back(s, want);
  }
  EXPECT_EQ(s.str(), want);
  EXPECT_FALSE(s.str_data()->ascii);
  for (const auto& [value, text] : kept) {
    EXPECT_EQ(value.str(), text);
    EXPECT_EQ(value.str_data()->chars, scalars_of(text));
  }
  // Two strings grown from one shared prefix.
  Value a = Value::joined_str(kept[5].first, Value::from_str(std::string(300, 'a')));
  Value b = Value::joined_str(kept[5].first, Value::from_str("b"));
  EXPECT_EQ(a.str(), kept[5].second + std::string(300, 'a'));
  EXPECT_EQ(b.str(), kept[5].second + "b");
  // Empty parts give the other part; short results are copied at once.
  EXPECT_EQ(Value::joined_str(s, Value::from_str("")).bits(), s.bits());
  EXPECT_EQ(Value::joined_str(Value::from_str(""), a).bits(), a.bits());
  Value small = Value::joined_str(Value::from_str("ab"), Value::from_str("\xC3\xA9"));
  EXPECT_FALSE(small.str_record()->join_pending());
  EXPECT_EQ(small.str(), "ab\xC3\xA9");
  EXPECT_EQ(small.str_record()->chars, 3u);
  EXPECT_FALSE(small.str_record()->ascii);
}

TEST(StringJoin, LongChainsAreCappedAndReleased) {
  // Never written out: the last holder of each step lets go of a chain as
  // long as the join depth allows, then of the written-out part below it.
  for (int round = 0; round < 2; ++round) {
    Value s = Value::from_str(std::string(300, 'x'));
    for (int i = 0; i < 200000; ++i) s = Value::joined_str(s, Value::from_str("yz"));
    EXPECT_EQ(s.str_record()->size(), 300u + 400000u);
    if (round == 1) {
      EXPECT_EQ(s.str().substr(298, 4), "xxyz");
    }
  }
}

// A short concatenation whose left part nothing else holds grows that part
// in place; a part someone else holds is copied, and keeps its text.
TEST(StringJoin, TemporariesGrowInPlace) {
  Value grown = Value::from_str("\xC3\xA9");
  (void)grown.str_data()->byte_of_scalar(0);  // a cursor over the old text
  const uint64_t cell = grown.bits();
  grown = Value::joined_str(std::move(grown), Value::from_str("b\xC3\xA9"));
  grown = js::joined_str_and_number(std::move(grown), 42, false);
  grown = js::joined_str_and_number(std::move(grown), 7, true);
  EXPECT_EQ(grown.bits(), cell);
  EXPECT_EQ(grown.str(), "7\xC3\xA9" "b\xC3\xA9" "42");
  EXPECT_EQ(grown.str_record()->chars, 6u);
  EXPECT_FALSE(grown.str_record()->ascii);
  EXPECT_EQ(grown.str_record()->byte_of_scalar(4), 6u);

  Value held = Value::from_str("ab");
  Value other = held;
  Value joined = Value::joined_str(std::move(held), Value::from_str("c"));
  Value numbered = js::joined_str_and_number(Value(other), 1, false);
  EXPECT_EQ(other.str(), "ab");
  EXPECT_EQ(joined.str(), "abc");
  EXPECT_EQ(numbered.str(), "ab1");
  EXPECT_NE(joined.bits(), other.bits());

  // Past the copy size the join stays pending, as for any concatenation.
  Value big = Value::joined_str(Value::from_str(std::string(300, 'x')), Value::from_str("y"));
  EXPECT_TRUE(big.str_record()->join_pending());
  EXPECT_EQ(big.str().size(), 301u);

  // A short join is made with room for the next text of a chain, which
  // then goes into the same text buffer ('key ' + k + ' in node').
  const Value prefix = Value::from_str("String for key ");  // a literal's text, held elsewhere
  Value keyed = Value::joined_str(prefix, Value::from_str("0.8125"));
  const char* text_at = keyed.str().data();
  keyed = Value::joined_str(std::move(keyed), Value::from_str(" in leaf node"));
  EXPECT_EQ(keyed.str(), "String for key 0.8125 in leaf node");
  EXPECT_EQ(keyed.str().data(), text_at);
  Value numbered_key = js::joined_str_and_number(prefix, 0.8125, false);
  text_at = numbered_key.str().data();
  numbered_key = Value::joined_str(std::move(numbered_key), Value::from_str(" in leaf"));
  EXPECT_EQ(numbered_key.str(), "String for key 0.8125 in leaf");
  EXPECT_EQ(numbered_key.str().data(), text_at);
}

TEST(StringJoin, ScriptsSeeTheSameStrings) {
  js_test::expect_outcomes({
      {"var s = ''; for (var i = 0; i < 5000; i++) s += '\\u00e9' + i;"
       "[s.length, s.charCodeAt(4000), s.indexOf('4999'), s.slice(-4), s[23885]].join()",
       "23890,233,23886,4999,é"},
      {"var s = 'x'.repeat(300), a = s + 'a', b = s + 'b';"
       "[a.length, a.slice(-2), b.slice(-2), a === s + 'a', a < b, (a + 1).length].join()",
       "301,xa,xb,true,true,302"},
      {"var s = ''; for (var i = 0; i < 300; i++) s = i + s; [s.length, s.slice(0, 5), s.slice(-3)].join()",
       "790,29929,210"},
      // The length limit holds without writing the text out.
      {"var t = 'x'.repeat(1 << 20), s = '';"
       "try { for (;;) s += t; } catch (e) { e.name + ': ' + e.message + ' ' + s.length }",
       "RangeError: Invalid string length 1073741824"},
      // A number on either side of a short or a long text.
      {"var e = '\\u00e9'; [(e + 12).length, (12 + e).length, (e + 12)[2], 'x' + -0, 1.5 + 'y', 'z' + NaN, e + 2 ** 53].join()",
       "3,3,2,x0,1.5y,zNaN,\u00e99007199254740992"},
      {"var s = '\\u00e9'.repeat(200), a = s + 42, b = 42 + s;"
       "[a.length, a.slice(-3), b.slice(0, 3), a.charCodeAt(199), b.charCodeAt(2), a === s + '42'].join()",
       "202,\u00e942,42\u00e9,233,233,true"},
      {"var o = {}, k = 'k'.repeat(200); o[k + 'x'.repeat(100)] = 1; Object.keys(o)[0].length + o[k + 'x'.repeat(100)]",
       "301"},
      // Temporaries grown in place: kept parts, keys and indexed reads of
      // non-ASCII text are those of copies.
      {"var p = 'a' + 1, q = p + '_', r = q + 2, o = {}; o[p + 'k'] = 1; o['a1' + 'k'] += 1;"
       "var e = '\u00e9' + 1; e[1]; var f = e + '\u00fc' + 3; [p, q, r, o.a1k, f.length, f[2], f[3], 9 + f].join()",
       "a1,a1_,a1_2,2,4,\u00fc,3,9\u00e91\u00fc3"},
  });
}

}  // namespace value_strings_test
