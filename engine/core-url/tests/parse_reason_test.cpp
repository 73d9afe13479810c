// Why a URL does not parse, checked against the failures of the public URL
// conformance data (web-platform-tests url/resources/urltestdata.json).
#include <gtest/gtest.h>

#include "base/file.h"
#include "base/json.h"
#include "url/url.h"

namespace {

struct Failure {
  std::string input, base;  // base empty: none
};

// A missing or malformed file records a failure and yields an empty list instead of stopping here;
// the caller's check for an empty list then ends the test.
std::vector<Failure> data_failures() {
  auto text = base::read_file(std::string(OMBRIX_TESTDATA_DIR) + "/url/urltestdata.json");
  EXPECT_TRUE(text.has_value());
  auto json = base::parse_json(text.value_or("[]"));
  EXPECT_TRUE(json.has_value());
  std::vector<Failure> out;
  for (const base::JsonValue& t : json.value_or(base::JsonValue{}).array) {
    const base::JsonValue* failure = t.find("failure");
    const base::JsonValue* input = t.find("input");
    if (!failure || !failure->boolean || !input || !input->is_string()) continue;
    const base::JsonValue* b = t.find("base");
    // A null or absent base is stored as "", the same as no base at all.
    out.push_back({input->string, b && b->is_string() ? b->string : ""});
  }
  return out;
}

// Gives "ok" on success, so a reason and a success can be compared as plain strings. A base text
// that does not parse is treated as no base, so callers with unverified bases must check them
// first.
std::string reason_of(const std::string& input, const std::string& base_text) {
  std::optional<url::Url> base;
  if (!base_text.empty()) base = url::parse(base_text);
  auto r = url::parse_with_reason(input, base ? &*base : nullptr);
  return r ? "ok" : std::string(url::reason_text(r.error()));
}

TEST(ParseWithReason, FailsExactlyWhenParseFailsOnEveryDataFailure) {
  const std::vector<Failure> failures = data_failures();
  ASSERT_FALSE(failures.empty());
  for (const Failure& f : failures) {
    std::optional<url::Url> base;
    if (!f.base.empty()) base = url::parse(f.base);
    if (!f.base.empty() && !base) continue;  // the data's own base does not parse
    // Both entry points get the same input and base, so neither may accept what the other refuses.
    EXPECT_FALSE(url::parse(f.input, base).has_value()) << f.input;
    EXPECT_NE(reason_of(f.input, f.base), "ok") << f.input;
  }
}

TEST(ParseWithReason, NamesWhereTheParseStopped) {
  struct Case {
    std::string_view input, base, reason;
  };
  // Inputs taken from the data's failures, with the point each one fails at.
  const Case cases[] = {
      {"http://f:999999/c", "http://example.org/foo/bar", "invalid port number"},
      {"http://f:b/c", "http://example.org/foo/bar", "invalid port number"},
      {"http://256.256.256.256", "http://other.com/", "invalid IPv4 address"},
      {"http://[::1.2.3.]", "http://example.org/foo/bar", "invalid IPv6 address"},
      {"non-special://[:80/", "", "invalid IPv6 address"},
      {"https://x x:12", "", "invalid domain character"},
      {"http://a<b", "", "invalid domain character"},
      {"http://ho%3Ast/", "", "invalid domain character"},
      {"file://%C2%AD/p", "", "invalid international domain name"},
      {"https://\xC2\xAD/", "", "invalid international domain name"},
      {"http://foo.09", "", "invalid IPv4 address"},
      {"http://0x100.2.3.4", "", "invalid IPv4 address"},
      {"https://[0::0::0]", "", "invalid IPv6 address"},
      {"http://#", "", "empty host"},
      {"http://@/www.example.com", "", "empty host"},
      {"sc://:12/", "", "empty host"},
      {"a/", "", "relative URL without a base"},
      {"?", "", "relative URL without a base"},
  };
  for (const Case& c : cases) EXPECT_EQ(reason_of(std::string(c.input), std::string(c.base)), c.reason) << c.input;
  // Absolute URLs of any scheme parse as before.
  EXPECT_TRUE(url::parse_with_reason("about:blank").has_value());
  EXPECT_EQ(url::parse_with_reason("HTTPS://Example.COM")->serialize(), "https://example.com/");
  // The text is looked up directly from the error value, which avoids building an input of that
  // size.
  EXPECT_EQ(url::reason_text(url::ParseError::Overflow), "URLs more than 4 GB are not supported");
}

}  // namespace
