// Text and number forms: the string-to-number grammar, the text of numbers and
// arrays, cyclic arrays, and the class tags.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "js/builtins.h"
#include "js/object.h"
#include "js/value.h"

namespace value_conversions_test {

using js::Value;

// Covers the whole path from a string value to a double, where blank text counts as zero and text
// with anything left over after the number is NaN.
TEST(Conversions, StringToNumberTable) {
  struct Case {
    const char* text;
    double want;  // NAN: NaN
  };
  // A decimal needs a digit on at least one side of the point, and an exponent needs digits of its
  // own. A sign may precede a decimal or Infinity, but neither side of a radix prefix. Decimals
  // too large or too small for a double become infinity or zero instead of failing.
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {" \t\n\v\f\r12.5\n ", 12.5},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\u0085" "7", 7},
      {"\ufeff1", NAN},  // U+FEFF is not whitespace here
      {"1e3", 1000},
      {".5", 0.5},
      {"5.", 5},
      {"-.5e-1", -0.05},
      {"+12", 12},
      {"12px", NAN},
      {"1,000", NAN},
      {".", NAN},
      {"e5", NAN},
      {"1e", NAN},
      {"1e+", NAN},
      {"--1", NAN},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0o17", 15},
      {"0b101", 5},
      {"0x", NAN},
      {"0b2", NAN},
      {"0x-1F", NAN},
      {"0x+1F", NAN},
      {"-0x10", NAN},
      {"0x7FFFFFFFFFFFFFFF", 9223372036854775807.0},
      {"0x8000000000000000", NAN},
      {"Infinity", INFINITY},
      {"+Infinity", INFINITY},
      {"-Infinity", -INFINITY},
      {"infinity", NAN},
      {"inf", NAN},
      {"INF", NAN},
      {"-inf", NAN},
      {"nan", NAN},
      {"NaN", NAN},
      {"1e400", INFINITY},
      {"-1e400", -INFINITY},
      {"1e-400", 0},
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},  // correctly rounded, half-way to even
  };
  for (const Case& c : cases) {
    double got = Value::from_str(c.text).to_number();
    // NaN compares unequal to itself, so these rows need isnan; EXPECT_EQ would fail on a correct
    // answer.
    if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(got)) << '"' << c.text << "\" gave " << got;
    else EXPECT_EQ(got, c.want) << '"' << c.text << '"';
  }
  // -0 equals 0, so the table's comparison could not see a lost sign. The second text underflows
  // to zero and must keep its sign too.
  EXPECT_TRUE(std::signbit(Value::from_str("-0").to_number()));
  EXPECT_TRUE(std::signbit(Value::from_str("-1e-400").to_number()));
}

// This parser is narrower than to_number, which answers 31 for "0x1F" and 0 for blank text: here
// both kinds are refused through the return value.
TEST(Conversions, ParseNumberTextHasNoRadixOrEmptyForm) {
  double d = 0;
  EXPECT_FALSE(js::parse_number_text("0x10", d));
  EXPECT_FALSE(js::parse_number_text("  ", d));
  EXPECT_FALSE(js::parse_number_text("inf", d));
  // Asserted, not just expected, because the next check reads the number this call stores.
  ASSERT_TRUE(js::parse_number_text(" 3 ", d));
  EXPECT_EQ(d, 3);
}

TEST(Conversions, TextOfNumbersAndArrays) {
  EXPECT_EQ(js::number_to_string(-0.0), "0");
  EXPECT_EQ(js::number_to_string(1e300), "1e+300");
  EXPECT_EQ(js::number_to_string(5e-324), "5e-324");
  EXPECT_EQ(js::number_to_string(9007199254740992.0), "9007199254740992");
  EXPECT_EQ(js::number_to_string(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(js::number_to_string(1e21), "1e+21");
  EXPECT_EQ(js::number_to_string(1e-7), "1e-7");
  EXPECT_EQ(js::number_to_string(999999999999999900000.0), "999999999999999900000");
  EXPECT_EQ(js::number_to_string(0.000001), "0.000001");
  EXPECT_EQ(js::number_to_string(-1.5), "-1.5");
  EXPECT_EQ(js::number_to_string(100), "100");
  EXPECT_EQ(js::number_to_string(NAN), "NaN");
  EXPECT_EQ(js::number_to_string(-INFINITY), "-Infinity");
  EXPECT_EQ(js::number_to_string(1.7976931348623157e308), "1.7976931348623157e+308");

  // Undefined and null elements add no text but keep their commas, so three elements give ",,1".
  Value a = Value::new_array({Value(), Value::null(), Value::number(1)});
  EXPECT_EQ(a.to_string(), ",,1");
  EXPECT_EQ(Value::new_array({}).to_string(), "");
  Value nested = Value::new_array({Value::number(1), Value::new_array({Value::number(2), Value::number(3)})});
  EXPECT_EQ(nested.to_string(), "1,2,3");
  // The array is converted by way of its text: ["7"] reads as "7", then as 7.
  EXPECT_EQ(Value::new_array({Value::from_str("7")}).to_number(), 7);
}

TEST(Conversions, ArraysThatContainThemselves) {
  // a = [1]; a[1] = a  and  b = [[b]] through a nested array.
  Value a = Value::new_array({Value::number(1)});
  // From here the array holds itself. Reaching it again while its text is being built adds
  // nothing, so the result is "1", a comma and an empty second element.
  a.array_data()->items.push_back(a);
  EXPECT_EQ(a.to_string(), "1,");
  Value inner = Value::new_array({});
  Value b = Value::new_array({inner});
  inner.array_data()->items.push_back(b);
  EXPECT_EQ(b.to_string(), "");
  EXPECT_TRUE(std::isnan(b.to_number()));
  Value c = Value::new_array({});
  c.array_data()->items.push_back(c);
  EXPECT_TRUE(std::isnan(c.to_number()));
  // The same array twice side by side is no cycle.
  Value two = Value::new_array({Value::number(5)});
  EXPECT_EQ(Value::new_array({two, two}).to_string(), "5,5");
  // Emptying the lists breaks the cycles, so the reference counts can reach zero when the locals
  // go, without the cycle collector.
  a.array_data()->items.clear();
  inner.array_data()->items.clear();
  c.array_data()->items.clear();
}

TEST(Conversions, ClassTags) {
  EXPECT_EQ(js::class_name_of(Value::new_object()), "Object");
  // The key's presence alone makes this a Map, as its value is undefined; for "__ta" below, the
  // stored text is itself the tag.
  EXPECT_EQ(js::class_name_of(Value::object_from_pairs({{"__mapdata__", Value()}})), "Map");
  EXPECT_EQ(js::class_name_of(Value::object_from_pairs({{"__ta", Value::from_str("Uint8Array")}})), "Uint8Array");
  EXPECT_EQ(js::class_name_of(js::new_promise(0, Value())), "Promise");
  EXPECT_EQ(Value::object_from_pairs({{"__time__", Value::number(1)}}).to_string(), "[object Date]");
  EXPECT_EQ(js::class_name_of(Value::new_array({})), "Array");
}

TEST(Conversions, ConsumingFormsAndIndexedText) {
  Value text = Value::from_str("abc");
  Value other = Value::new_object();
  js::HeapCell* other_cell = other.cell();
  uint64_t strong = other_cell->strong;
  // The copy adds one to the strong count. The next call takes the text from its receiver, the
  // number, and gives up the argument's reference, which brings the count back to `strong`.
  Value copy = other;
  EXPECT_EQ(Value::number(2.5).to_string_and_release(std::move(copy)), "2.5");
  EXPECT_EQ(other_cell->strong, strong);
  Value held = text;
  EXPECT_EQ(std::move(held).to_string_consuming(), "abc");
  // The consuming form empties the value it was called on, so `text` is again the sole holder of
  // the string, as the count of 1 confirms.
  EXPECT_TRUE(held.is_undefined());
  EXPECT_EQ(text.cell()->strong, 1u);

  Value arr = Value::new_array({Value::number(1), Value::null(), Value::from_str("x")});
  Value obj = Value::object_from_pairs({{"k", Value::boolean(true)}});
  struct Case {
    // Points at the locals above, which outlive the table, so a case holds no reference of its own
    // to the container.
    const Value* v;
    Value index;
    const char* text;
    bool want;
  };
  // The comparison is on the element's own text: null matches "null", though it is empty in a
  // joined array, and index 3, past the end, matches "undefined". It is not numeric, so element 1
  // does not match "01".
  const Case cases[] = {
      {&arr, Value::number(0), "1", true},  {&arr, Value::number(1), "null", true},
      {&arr, Value::number(2), "x", true},  {&arr, Value::number(3), "undefined", true},
      {&arr, Value::number(0), "01", false}, {&text, Value::number(1), "b", true},
      {&obj, Value::from_str("k"), "true", true}, {&obj, Value::from_str("j"), "true", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(js::index_value_text_eq(*c.v, c.index, c.text), c.want) << c.v->to_string() << " " << c.text;

  // The Object natives' listing test is on the key's text only.
  EXPECT_TRUE(js::is_public_key_value(Value::from_str("_")));
  // Two leading underscores hide a key, even when nothing follows them; a single one does not,
  // wherever else underscores appear.
  EXPECT_TRUE(js::is_public_key_value(Value::from_str("_a_")));
  EXPECT_TRUE(js::is_public_key_value(Value::number(12)));
  EXPECT_FALSE(js::is_public_key_value(Value::from_str("__")));
  EXPECT_FALSE(js::is_public_key_value(Value::from_str("__a")));
}

}  // namespace value_conversions_test
