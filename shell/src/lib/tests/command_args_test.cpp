#include <gtest/gtest.h>

#include "shell/command_args.h"
#include "shell/json_record.h"

namespace {

base::JsonValue parse(std::string_view text) {
  auto v = base::parse_json(text);
  EXPECT_TRUE(v) << v.error();
  return v.value_or(base::JsonValue{});
}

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
    shell::CommandArgs args(&obj);
    auto i = args.i64("n");
    auto u = args.u32("n");
    EXPECT_EQ(i ? std::optional<int64_t>(*i) : std::nullopt, c.i64) << c.json;
    if (!i) {
      EXPECT_EQ(i.error(), "invalid argument n: expected a 64-bit integer");
    }
    EXPECT_EQ(u ? std::optional<uint32_t>(*u) : std::nullopt, c.u32) << c.json;
  }
}

TEST(CommandArgs, MissingAndNullAreAbsent) {
  base::JsonValue obj = parse(R"({"a":null,"s":"x","b":true,"r":2})");
  shell::CommandArgs args(&obj);
  EXPECT_EQ(args.string("a").error(), "missing argument a");
  EXPECT_EQ(args.string("zz").error(), "missing argument zz");
  EXPECT_EQ(args.optional_string("a").value(), std::nullopt);
  EXPECT_EQ(args.optional_i64("zz").value(), std::nullopt);
  EXPECT_EQ(args.string("s").value(), "x");
  EXPECT_EQ(args.string("b").error(), "invalid argument b: expected a string");
  EXPECT_EQ(args.boolean("s").error(), "invalid argument s: expected a boolean");
  EXPECT_TRUE(args.boolean("b").value());
  EXPECT_EQ(args.real("r").value(), 2.0);
  // Where any JSON value is an argument, a null one is there; only a missing key is not.
  EXPECT_EQ(args.value("a"), nullptr);
  ASSERT_NE(args.any_value("a"), nullptr);
  EXPECT_TRUE(args.any_value("a")->is_null());
  EXPECT_EQ(args.any_value("zz"), nullptr);
  shell::CommandArgs none(nullptr);
  EXPECT_EQ(none.i64("n").error(), "missing argument n");
}

TEST(JsonRecord, KeepsKeyOrderAndWritesNonFiniteAsNull) {
  std::string out = shell::JsonRecord()
                        .string("url", "a\"b")
                        .optional_string("favicon", std::nullopt)
                        .i64("n", -3)
                        .f64("score", 0.1)
                        .f64("bad", std::numeric_limits<double>::infinity())
                        .f32("y", 1.5f)
                        .optional_boolean("ok", true)
                        .finish();
  EXPECT_EQ(out, R"({"url":"a\"b","favicon":null,"n":-3,"score":0.1,"bad":null,"y":1.5,"ok":true})");
}

}  // namespace
