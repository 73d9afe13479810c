// Number text: shortest round-trip digits against node's String(x), and the
// radix, fixed, precision and exponent forms of the number natives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "js/builtins.h"
#include "js/number_text.h"
#include "js/value.h"

namespace number_text_test {

using js::Value;

// A data line holds the sixteen hex digits of a double's bits, one space, then the expected text.
// The first mismatch ends the test, since ASSERT_EQ returns from the body.
TEST(NumberText, MatchesNodeOnRandomDoubles) {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/number_text_node.txt");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    // Blank lines and lines starting with # carry no case and are not counted.
    if (line.empty() || line[0] == '#') continue;
    size_t sp = line.find(' ');
    // Reading the bit pattern avoids a decimal parse that could round, so the number tested is
    // exactly the recorded one: 3ff8000000000000 gives 1.5.
    double d = std::bit_cast<double>(std::stoull(line.substr(0, sp), nullptr, 16));
    ASSERT_EQ(js::number_to_string(d), line.substr(sp + 1)) << line;
    ++checked;
  }
  // Without a minimum count, an empty or cut-off data file would pass with nothing compared.
  EXPECT_GE(checked, 4000);
}

// Every form of a table of doubles (any bit pattern, short decimals with
// half-way cases, big integers) against node's text of the same double.
TEST(NumberText, EveryFormMatchesNode) {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/number_forms_node.txt");
  ASSERT_TRUE(in);
  std::string line;
  int wrong = 0;
  // Mismatches are reported without stopping, but the loop gives up after 20 so a broad failure
  // does not flood the log.
  while (std::getline(in, line) && wrong < 20) {
    if (line.empty() || line[0] == '#') continue;
    // Four fields separated by single spaces: bits, form, argument, expected text. For
    // "3ff8000000000000 f 2 1.50" the spaces sit at 16, 18 and 20, which gives form "f", argument
    // "2" and the text "1.50".
    const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
    const double d = std::bit_cast<double>(std::stoull(line.substr(0, a), nullptr, 16));
    const std::string form = line.substr(a + 1, b - a - 1), arg = line.substr(b + 1, c - b - 1);
    const std::string want = line.substr(c + 1);
    std::vector<Value> args;
    // A dash leaves the list empty, so the native sees a call without arguments and uses its
    // default.
    if (arg != "-") args.push_back(Value::number(std::stod(arg)));
    // Both "s" and "r" go to toString; the argument field decides whether a radix is passed. A
    // letter not named here falls through to toExponential.
    const char* method = form == "s" || form == "r" ? "toString"
                         : form == "f"              ? "toFixed"
                         : form == "p"              ? "toPrecision"
                                                    : "toExponential";
    js::Completion r = js::number_format_native(method).native_fn()(Value::number(d), args.data(), args.size());
    // A thrown completion carries the error as its value, so this check comes before that value is
    // read as the number's text.
    ASSERT_FALSE(r.thrown) << line;
    const std::string got = r.value.to_string();
    if (got != want) ++wrong;
    EXPECT_EQ(got, want) << line;
  }
}

// Integers print their exact digits up to 2^53; past it the shortest digits
// padded with zeros (as node prints them).
TEST(NumberText, IntegersAroundTheExactRange) {
  // 9007199254740992 is 2^53. For 2^60, which is 1152921504606846976, the sixteen digits
  // 1152921504606847 already identify the double, so three zeros pad it to its nineteen places.
  // Negative zero prints without a sign.
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0"}, {1, "1"}, {-1, "-1"}, {10, "10"}, {-987654321, "-987654321"}, {4294967297.0, "4294967297"},
      {9007199254740991.0, "9007199254740991"}, {9007199254740992.0, "9007199254740992"},
      {-9007199254740992.0, "-9007199254740992"}, {9007199254740994.0, "9007199254740994"},
      {1152921504606846976.0, "1152921504606847000"}, {1e20, "100000000000000000000"}, {-4.5, "-4.5"},
  };
  for (const auto& [d, text] : cases) EXPECT_EQ(js::number_to_string(d), text) << d;
}

std::string call(std::string_view method, double self, std::initializer_list<Value> args) {
  Value fn = js::number_format_native(method);
  EXPECT_TRUE(fn.is_heap_kind(js::HeapKind::Native)) << method;
  std::vector<Value> a(args);
  js::Completion r = fn.native_fn()(Value::number(self), a.data(), a.size());
  EXPECT_FALSE(r.thrown);
  return r.value.to_string();
}

Value n(double d) { return Value::number(d); }

// The natives are called directly with a receiver and an argument array, so no script is parsed
// and a failure points at the formatting itself.
TEST(NumberText, FormattingNatives) {
  struct Case {
    const char* method;
    double self;
    std::vector<Value> args;
    const char* want;
  };
  // Exact ties round away from zero: 2.5 gives "3" and -2.5 gives "-3". 1.005 is stored slightly
  // below its decimal text, so it gives "1.00". Rounding can also change the notation: 999.9999 at
  // three digits becomes 1000, whose exponent 3 is no longer below the precision, hence "1.00e+3",
  // while 9.99 at two digits stays "10".
  const Case cases[] = {
      {"toString", 255, {n(16)}, "ff"},
      {"toString", -255, {n(36)}, "-73"},
      {"toString", 3.75, {n(2)}, "11.11"},
      {"toString", 0.1, {n(3)}, "0.0022002200220022002200220022002201"},
      {"toString", std::ldexp(1.0, 70), {n(2)}, "10000000000000000000000000000000000000000000000000000000000000000000000"},
      {"toString", -0.0, {n(2)}, "0"},
      {"toString", 10, {n(10)}, "10"},
      {"toString", 1.5, {Value()}, "1.5"},
      {"toString", NAN, {n(2)}, "NaN"},
      {"toString", -INFINITY, {n(16)}, "-Infinity"},
      {"toFixed", 2.5, {n(0)}, "3"},
      {"toFixed", -2.5, {n(0)}, "-3"},
      {"toFixed", 0.125, {n(2)}, "0.13"},
      {"toFixed", 1.005, {n(2)}, "1.00"},
      {"toFixed", 10.235, {n(2)}, "10.23"},
      {"toFixed", 1e21, {n(2)}, "1e+21"},  // from 10^21 as ToString writes it
      {"toFixed", -0.0, {n(2)}, "0.00"},
      {"toFixed", -0.001, {n(2)}, "-0.00"},
      {"toFixed", NAN, {n(2)}, "NaN"},
      {"toFixed", 1.25, {}, "1"},
      {"toPrecision", 123.456, {n(4)}, "123.5"},
      {"toPrecision", 0.00000123, {n(2)}, "0.0000012"},
      {"toPrecision", 1.23e-7, {n(2)}, "1.2e-7"},
      {"toPrecision", 123456, {n(2)}, "1.2e+5"},
      {"toPrecision", 0, {n(3)}, "0.00"},
      {"toPrecision", 12.5, {n(2)}, "13"},
      {"toPrecision", INFINITY, {n(3)}, "Infinity"},
      {"toPrecision", 999.9999, {n(3)}, "1.00e+3"},
      {"toPrecision", 0.5, {}, "0.5"},
      {"toExponential", 12345, {n(2)}, "1.23e+4"},
      {"toExponential", 0, {n(0)}, "0e+0"},
      {"toExponential", 1.25, {n(1)}, "1.3e+0"},
      {"toExponential", 0.000123, {n(3)}, "1.230e-4"},
      {"toExponential", -INFINITY, {}, "-Infinity"},
      {"toExponential", 5, {}, "5e+0"},
      {"toExponential", 123.456, {}, "1.23456e+2"},
      {"toPrecision", 9.99, {n(2)}, "10"},
      {"toExponential", 1e300, {n(0)}, "1e+300"},
  };
  for (const Case& c : cases) {
    Value fn = js::number_format_native(c.method);
    js::Completion r = fn.native_fn()(Value::number(c.self), c.args.data(), c.args.size());
    EXPECT_FALSE(r.thrown);
    EXPECT_EQ(r.value.to_string(), c.want) << c.method << " of " << c.self;
  }
  // 1 and 37 lie just outside the accepted radixes, and NaN converts to the integer 0, so it is
  // refused like 0 itself.
  for (double radix : {1.0, 37.0, 0.0, double(NAN)}) {
    Value fn = js::number_format_native("toString");
    Value arg = n(radix);
    js::Completion r = fn.native_fn()(Value::number(10), &arg, 1);
    ASSERT_TRUE(r.thrown) << radix;
    EXPECT_EQ(r.value.to_string(), "RangeError: toString() radix must be between 2 and 36");
  }
  // The symbol fails in the conversion to a number, which comes before the range check, so the
  // four methods report the same TypeError.
  Value sym = Value::new_symbol_from_str("@@sym:1:x");
  for (const char* m : {"toFixed", "toPrecision", "toExponential", "toString"}) {
    js::Completion r = js::number_format_native(m).native_fn()(Value::number(1), &sym, 1);
    ASSERT_TRUE(r.thrown) << m;
    EXPECT_EQ(r.value.to_string(), "TypeError: Cannot convert a Symbol value to a number");
  }
  // Digit counts outside the standard's ranges are RangeErrors, checked
  // after the argument's conversion (ECMA-262 §21.1.3.2, .3, .5).
  struct Refused {
    const char* method;
    double self, digits;
    const char* error;
  };
  // The lower bound differs by method: toPrecision refuses 0, which toFixed and toExponential
  // accept. 101 is the first count past the upper bound.
  for (const Refused& c : {Refused{"toFixed", 1, -5, "RangeError: toFixed() digits argument must be between 0 and 100"},
                           Refused{"toFixed", 1, 1e9, "RangeError: toFixed() digits argument must be between 0 and 100"},
                           Refused{"toPrecision", 1, 0, "RangeError: toPrecision() argument must be between 1 and 100"},
                           Refused{"toExponential", 1, 101,
                                   "RangeError: toExponential() argument must be between 0 and 100"}}) {
    Value arg = n(c.digits);
    js::Completion r = js::number_format_native(c.method).native_fn()(Value::number(c.self), &arg, 1);
    ASSERT_TRUE(r.thrown) << c.method << " " << c.digits;
    EXPECT_EQ(r.value.to_string(), c.error);
  }
  // A receiver that is neither a number nor a Number is a TypeError.
  js::Completion r = js::number_format_native("toFixed").native_fn()(Value::from_str("1"), nullptr, 0);
  // The string "1" is refused and not converted, although it would parse as a number.
  ASSERT_TRUE(r.thrown);
  EXPECT_EQ(r.value.to_string(), "TypeError: Number.prototype.toFixed requires that 'this' be a Number");
}

}  // namespace number_text_test
