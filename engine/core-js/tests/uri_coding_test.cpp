// Percent-encoding: the four URI globals against node, and the lenient
// decoder URL parameters use.
#include <gtest/gtest.h>

#include "js/builtins.h"
#include "script_outcome.h"

namespace {

// The expected texts hold the results joined by spaces, so the order of the calls within a row
// matters, and an encoder that left a space unescaped would shift the row.
TEST(UriCoding, GlobalsAgainstNode) {
  // decodeURI leaves an escape of a reserved character or "#" exactly as it was written, so %2f
  // keeps its lower-case f while %41 becomes A. The last row covers broken escapes, stray or
  // missing continuation bytes, overlong forms (%C0%80), a surrogate (%ED%A0%80) and a value past
  // U+10FFFF (%F4%90%80%80); each gives URIError.
  js_test::expect_outcomes({
      {R"js([encodeURIComponent('a b&c/d'), encodeURI('a b&c/d'), encodeURI('#'), encodeURIComponent('#'), encodeURIComponent('é &'), encodeURI('\u20ac😀'), encodeURIComponent("-_.!~*'()azAZ09"), encodeURIComponent(';/?:@&=+$,'), encodeURI(';/?:@&=+$,#'), encodeURI('[]<>"%^`{|}\\'), encodeURIComponent({toString() { return '^' }})].join(' '))js", "a%20b%26c%2Fd a%20b&c/d # %23 %C3%A9%20%26 %E2%82%AC%F0%9F%98%80 -_.!~*'()azAZ09 %3B%2F%3F%3A%40%26%3D%2B%24%2C ;/?:@&=+$,# %5B%5D%3C%3E%22%25%5E%60%7B%7C%7D%5C %5E"},
      {R"js([decodeURIComponent('%41%42'), decodeURIComponent('%E2%82%AC'), decodeURIComponent('%f0%9f%98%80'), decodeURIComponent('a+b'), decodeURI('%23%41%2f%3B%3f%40%26%3D%2B%24%2C'), decodeURIComponent('%23%2F%3B'), decodeURI('%C3%A9%25')].join(' '))js", "AB € 😀 a+b %23A%2f%3B%3f%40%26%3D%2B%24%2C #/; é%"},
      {R"js(['%', '%4', '%zz', '%4g', '%FF', '%80', '%C0%80', '%C1%BF', '%E0%80%80', '%ED%A0%80', '%F4%90%80%80', '%F8%80%80%80%80', '%E0%A4%A', '%E0%A4', '%C3', '%C3%41', '%E2%82%2'].map(t => { try { return decodeURIComponent(t) } catch (e) { return e.name } }).join(' '))js", "URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError URIError"},
  });
}

// The second argument picks the set left alone: true also keeps reserved characters and "#", as
// encodeURI does, and false escapes them, as encodeURIComponent does.
TEST(UriCoding, EncodeKeepsUnreservedAndReservedSets) {
  EXPECT_EQ(js::uri_encode("a b&c/d", false), "a%20b%26c%2Fd");
  EXPECT_EQ(js::uri_encode("a b&c/d", true), "a%20b&c/d");
  EXPECT_EQ(js::uri_encode("#", true), "#");
  EXPECT_EQ(js::uri_encode("#", false), "%23");
  EXPECT_EQ(js::uri_encode("é", false), "%C3%A9");
  // The explicit length is needed, since a string built from the bare literal would end at the NUL
  // and test empty input.
  EXPECT_EQ(js::uri_encode(std::string("\0x", 2), false), "%00x");
}

// The lenient decoder never fails: a "%" starting no escape stays, and
// ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed part.
TEST(UriCoding, LenientDecodeNeverFails) {
  struct Case {
    const char* in;
    const char* want;
  };
  // %E2%82 is a valid start cut short, so it makes one U+FFFD. C0 can start no sequence, and ED
  // allows no A0 after it, so there each byte is replaced alone. "%+A" guards against a hex parser
  // that accepts a sign.
  for (const Case& c : std::initializer_list<Case>{{"%41%42", "AB"},
                                                    {"%4", "%4"},
                                                    {"%zz", "%zz"},
                                                    {"%", "%"},
                                                    {"%+A", "%+A"},
                                                    {"a+b", "a+b"},
                                                    {"%E2%82%AC", "\u20ac"},
                                                    {"%FF", "\ufffd"},
                                                    {"%C0%80", "\ufffd\ufffd"},
                                                    {"%E2%82", "\ufffd"},
                                                    {"%ED%A0%80", "\ufffd\ufffd\ufffd"},
                                                    {"%4\xc3\xa9", "%4\xc3\xa9"}})
    EXPECT_EQ(js::uri_decode(c.in), c.want) << c.in;
}

}  // namespace
