/*
 * Checks JSON in both directions: text parsed into values, malformed text refused with an error,
 * and values written back as compact text.
 */
#include <gtest/gtest.h>

#include "base/json.h"

namespace {

TEST(Json, ReadsValuesInDocumentOrder) {
  auto v = base::parse_json(R"( {"b": [1, -2.5e1, true, null], "a": "x\"\\\/\n\u00e9\ud83d\ude00", "b": 0} )");
  ASSERT_TRUE(v) << v.error();
  // The repeated key "b" keeps both entries, hence three, and find("b") must return the first, the
  // array, not the later 0.
  ASSERT_EQ(v->object.size(), 3u);
  EXPECT_EQ(v->object[0].first, "b");
  const base::JsonValue* b = v->find("b");
  ASSERT_TRUE(b && b->is_array());
  EXPECT_EQ(b->array[1].number, -25);
  EXPECT_EQ(b->array[1].number_text, "-2.5e1");  // kept as written, so integer reads can refuse it
  EXPECT_TRUE(b->array[2].boolean);
  EXPECT_TRUE(b->array[3].is_null());
  // The escape pair d83d, de00 joins into one code point, U+1F600, which takes four UTF-8 bytes.
  EXPECT_EQ(v->find("a")->string, "x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(v->find("missing"), nullptr);
}

TEST(Json, LoneSurrogatesAndBadBytesBecomeReplacementCharacters) {
  // Each unpaired half gives its own U+FFFD (EF BF BD), and the x between them survives.
  EXPECT_EQ(base::parse_json(R"("\ud800x\udc00")")->string, "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(base::parse_json("\"a\xFF\"")->string, "a\xEF\xBF\xBD");
}

TEST(Json, RejectsMalformedTextAndDeepNesting) {
  for (const char* bad : {"", "[1,]", "{\"a\" 1}", "\"abc", "[1] 2", "tru", "01x", "\"\x01\"", "\"\\x\"", "-"})
    EXPECT_FALSE(base::parse_json(bad).has_value()) << bad;
  // Input this deep must come back as an error instead of using up the call stack, while 100
  // levels must still parse.
  std::string deep(100000, '[');
  EXPECT_FALSE(base::parse_json(deep).has_value());
  std::string ok = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(base::parse_json(ok).has_value());
}

TEST(Json, WritesEscapedStringsAndValues) {
  EXPECT_EQ(base::json_string("a\"b\\c\n\x01\xC3\xA9"), "\"a\\\"b\\\\c\\n\\u0001\xC3\xA9\"");
  EXPECT_EQ(base::json_string("\xFF"), "\"\xEF\xBF\xBD\"");
  auto v = base::parse_json(R"({"k":[1.5,"s",false,null,{}]})");
  ASSERT_TRUE(v);
  EXPECT_EQ(base::write_json(*v), R"({"k":[1.5,"s",false,null,{}]})");
}

}  // namespace
