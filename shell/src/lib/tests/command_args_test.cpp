/*
 * Checks how command arguments are read from JSON and how records are written back as JSON text.
 * The argument tests wrap values in an object, read them through CommandArgs and compare either
 * the value or the exact refusal text. The record tests fix number formats, escaping, key order
 * and the status object with its capped list of recent blocks. Most of them run over tables of
 * cases, with the input printed on failure to show which row broke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/float_text.h"
#include "shell/command_args.h"
#include "shell/json_record.h"
#include "shell/shields_status.h"

namespace {

// Bad JSON marks the test as failed but does not stop it; the caller goes on with a default value.
base::JsonValue parse(std::string_view text) {
  auto v = base::parse_json(text);
  EXPECT_TRUE(v) << v.error();
  return v.value_or(base::JsonValue{});
}

// Integers are judged by how they are written, so 1.0 and 1e3 are refused although their values
// are whole. The table steps over each limit: 4294967295 fits both types, 4294967296 only the
// 64-bit one, and 9223372036854775808, one above INT64_MAX, neither.
TEST(CommandArgs, IntegersMustBeWrittenAsIntegersInRange) {
  struct Case {
    const char* json;
    std::optional<int64_t> i64;  // nullopt: refused
    std::optional<uint32_t> u32;
  } cases[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"42", 42, 42},
      {"-1", -1, std::nullopt},
      {"4294967295", 4294967295LL, 4294967295u},
      {"4294967296", 4294967296LL, std::nullopt},
      {"9223372036854775807", INT64_MAX, std::nullopt},
      {"-9223372036854775808", INT64_MIN, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"\"5\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    base::JsonValue obj = parse(std::string("{\"n\":") + c.json + "}");
    shell::CommandArgs args(&obj, "history_top");
    auto i = args.i64("n");
    auto u = args.u32("n");
    // Turning the result into an optional lets one comparison catch a wrong value, a wrong refusal
    // and a wrong acceptance.
    EXPECT_EQ(i ? std::optional<int64_t>(*i) : std::nullopt, c.i64) << c.json;
    EXPECT_EQ(u ? std::optional<uint32_t>(*u) : std::nullopt, c.u32) << c.json;
  }
}

// The refusal names the key and the command; the reason tells what was
// expected and what came: the JSON type, or the number as written.
TEST(CommandArgs, RefusalsCarryTheKeyTheCommandAndTheReason) {
  // Holds a member for each kind of mismatch; the key zz is left out on purpose, for the
  // missing-key cases.
  base::JsonValue obj = parse(R"({"a":null,"s":"x","b":true,"f":1.5,"big":9223372036854775808,"neg":-1,"l":["x",2]})");
  const shell::CommandArgs args(&obj, "history_recent");
  // Builds the fixed part of the message, so each expectation below states only its key and
  // reason.
  const auto text = [](std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `history_recent`: " + std::string(reason);
  };
  EXPECT_EQ(args.string("zz").error(), text("zz", "command history_recent missing required key zz"));
  EXPECT_EQ(args.string("a").error(), text("a", "expected string, found null"));
  EXPECT_EQ(args.boolean("a").error(), text("a", "expected boolean, found null"));
  EXPECT_EQ(args.string("b").error(), text("b", "expected string, found boolean"));
  EXPECT_EQ(args.boolean("s").error(), text("s", "expected boolean, found string"));
  EXPECT_EQ(args.i64("f").error(), text("f", "expected i64, found 1.5"));
  EXPECT_EQ(args.i64("big").error(), text("big", "expected i64, found 9223372036854775808"));
  EXPECT_EQ(args.u32("neg").error(), text("neg", "expected u32, found -1"));
  EXPECT_EQ(args.real("s").error(), text("s", "expected number, found string"));
  // The first element, "x", is a valid string, so the refusal is about the second. It shows the
  // number 2 as written, not its type.
  EXPECT_EQ(args.string_list("l").error(), text("l", "expected string, found 2"));
  EXPECT_EQ(args.string_list("s").error(), text("s", "expected array, found string"));
  EXPECT_EQ(args.any("zz").error(), text("zz", "command history_recent missing required key zz"));
  // Optional kinds read a missing key and null alike as absent.
  EXPECT_EQ(args.optional_string("a").value(), std::nullopt);
  EXPECT_EQ(args.optional_i64("zz").value(), std::nullopt);
  // Being optional excuses absence, not a wrong value: 1.5 is refused just as in the required
  // form.
  EXPECT_EQ(args.optional_i64("f").error(), text("f", "expected i64, found 1.5"));
  EXPECT_TRUE(args.boolean("b").value());
  EXPECT_EQ(args.real("f").value(), 1.5);
  // Where any JSON value is an argument, a null one is there.
  ASSERT_TRUE(args.any("a").has_value());
  // The first star opens the result and the second follows the pointer inside it to the JSON
  // value.
  EXPECT_TRUE((*args.any("a"))->is_null());
  // A null object pointer stands for a command called without arguments, and a required key is
  // then reported as missing.
  const shell::CommandArgs none(nullptr, "history_top");
  EXPECT_EQ(none.i64("limit").error(),
            "invalid args `limit` for command `history_top`: command history_top missing required key limit");
  EXPECT_EQ(shell::state_not_managed("db", "setting_get"), "state not managed for field `db` on command `setting_get`");
}

TEST(CommandArgs, RecordsAreAnObjectOrAnArrayOfTheirFields) {
  // The order matters: an array supplies its values by position in this list, and the first
  // missing name is the one reported.
  static constexpr std::string_view kFields[] = {"relevance", "recency", "engagement", "affinity"};
  struct Case {
    const char* json;
    // Concerns the fields inside the record, not the record itself: a null w passes even when this
    // is true. The object without affinity is refused with true and read with false, but a
    // three-element array is refused even with false. Unknown fields such as extra are ignored.
    bool required;
    const char* reason;  // nullptr: read
  } cases[] = {
      {R"({"w":{"relevance":1,"recency":0,"engagement":0,"affinity":2,"extra":"x"}})", true, nullptr},
      {R"({"w":[1,0,0,2]})", true, nullptr},
      {R"({"w":null})", true, nullptr},
      {R"({"w":{"relevance":1,"recency":0,"engagement":0}})", true, "missing field `affinity`"},
      {R"({"w":{"relevance":1,"recency":0,"engagement":0}})", false, nullptr},
      {R"({"w":{"relevance":1,"relevance":2,"recency":0,"engagement":0,"affinity":0}})", true,
       "duplicate field `relevance`"},
      {R"({"w":[1,0,0]})", false, "invalid length 3, expected 4 elements"},
      {R"({"w":"x"})", false, "expected object, found string"},
  };
  for (const Case& c : cases) {
    base::JsonValue obj = parse(c.json);
    auto r = shell::CommandArgs(&obj, "memory_search").optional_record("w", kFields, c.required);
    if (!c.reason) {
      EXPECT_TRUE(r.has_value()) << c.json << ": " << r.error();
    } else {
      // Must stop the test here, because the next line reads the error, which a successful result
      // does not have.
      ASSERT_FALSE(r.has_value()) << c.json;
      EXPECT_EQ(r.error(), std::string("invalid args `w` for command `memory_search`: ") + c.reason) << c.json;
    }
  }
}

// The rows sit on both sides of each switch to an exponent. Floats are plain at 1e12 and 1.5e-6
// but not at 1e13 and 1.5e-7; doubles are plain at 1e15 and 1e-5 but not at 1e16 and 1.25e-6.
// Plain whole numbers keep a ".0", positive exponents carry a plus sign, negative zero keeps its
// sign, and NaN and infinity become null.
TEST(RecordNumbers, ShortestDigitsWithAPointOrAnExponentOutsideThePlainRange) {
  struct F32 {
    float v;
    const char* text;
  } f32_cases[] = {
      {2.0f, "2.0"},
      {0.001f, "0.001"},
      {1.5e-6f, "0.0000015"},
      {1.5e-7f, "1.5e-7"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-2.5f, "-2.5"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e+13"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {0.1f, "0.1"},
      {std::nanf(""), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const F32& c : f32_cases) EXPECT_EQ(base::format_record_f32(c.v), c.text) << c.text;
  struct F64 {
    double v;
    const char* text;
  } f64_cases[] = {
      {2.0, "2.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e-5, "0.00001"},
      {1.25e-6, "1.25e-6"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1e300, "-1e+300"},
  };
  // The sum 0.1 + 0.2 needs all 17 digits to read back as the same double, while 123.456 needs
  // only six.
  for (const F64& c : f64_cases) EXPECT_EQ(base::format_record_f64(c.v), c.text) << c.text;
}

TEST(JsonRecord, KeepsKeyOrderEscapesAndWritesNonFiniteAsNull) {
  std::string out = shell::JsonRecord()
                        .string("url", "a\"b\x1f\x7f/\xc3\xa9\t")
                        .optional_string("favicon", std::nullopt)
                        .i64("n", -3)
                        .f64("score", 0.1)
                        .f64("bad", std::numeric_limits<double>::infinity())
                        .f32("y", 1.5f)
                        .f32("zero", 0.0f)
                        .u64("big", UINT64_MAX)
                        .optional_boolean("ok", true)
                        .finish();
  // The quote, the tab and the control byte 0x1f are escaped, while 0x7f, the slash and the two
  // UTF-8 bytes of the accented letter pass unchanged. UINT64_MAX must come out in full, which a
  // signed conversion would turn into -1.
  EXPECT_EQ(out, "{\"url\":\"a\\\"b\\u001f\x7f/\xc3\xa9\\t\",\"favicon\":null,\"n\":-3,\"score\":0.1,\"bad\":null,"
                 "\"y\":1.5,\"zero\":0.0,\"big\":18446744073709551615,\"ok\":true}");
}

// A type local to this test, which shows that newest_blocks accepts other entry types with these
// three members. The view in type is valid here because it refers to a string literal.
struct LoggedBlock {
  std::string url;
  std::string rule;
  std::string_view type;
};

TEST(ShieldsStatus, SnakeCaseKeysAndTheNewestFiftyBlocksNewestFirst) {
  // A default status still writes every key, with zeros and an empty array instead of leaving
  // anything out.
  EXPECT_EQ(shell::ShieldsStatus{}.to_json(),
            R"({"enabled":false,"network_rules":0,"hiding_rules":0,"lists":0,"blocked":0,"allowed":0,"recent":[]})");
  std::vector<LoggedBlock> log;
  // Entries are appended oldest first, numbered 0 to 59. Keeping the newest 50 and reversing them
  // gives 59 at the front and 10 at the back.
  for (int i = 0; i < 60; ++i) log.push_back({"https://t.test/" + std::to_string(i), "||t.test^", "script"});
  const std::vector<shell::BlockedEntry> recent = shell::newest_blocks(std::span<const LoggedBlock>(log));
  ASSERT_EQ(recent.size(), 50u);
  EXPECT_EQ(recent.front().url, "https://t.test/59");
  EXPECT_EQ(recent.back().url, "https://t.test/10");
  // Below the cap everything is kept: seven entries, numbered 0 to 6, so the front is 6.
  std::vector<LoggedBlock> few(log.begin(), log.begin() + 7);
  const auto seven = shell::newest_blocks(std::span<const LoggedBlock>(few));
  ASSERT_EQ(seven.size(), 7u);
  EXPECT_EQ(seven.front().url, "https://t.test/6");
  // The values follow the member order of the struct. The blocked count of 60 is independent of
  // the list, which holds one entry here.
  shell::ShieldsStatus s{true, 3, 2, 1, 60, 9, {seven.front()}};
  EXPECT_EQ(s.to_json(),
            R"({"enabled":true,"network_rules":3,"hiding_rules":2,"lists":1,"blocked":60,"allowed":9,)"
            R"("recent":[{"url":"https://t.test/6","rule":"||t.test^","type":"script"}]})");
}

}  // namespace
