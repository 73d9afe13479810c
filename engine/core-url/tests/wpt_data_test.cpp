// The public URL conformance data (web-platform-tests url/resources).
#include <gtest/gtest.h>

#include <set>

#include "base/file.h"
#include "base/json.h"
#include "url/setters.h"
#include "url/url.h"

namespace {

// A file that cannot be read or parsed records a failure and gives an empty value, so the loops
// over it simply do not run.
base::JsonValue load(const char* name) {
  auto text = base::read_file(std::string(OMBRIX_TESTDATA_DIR) + "/url/" + name);
  EXPECT_TRUE(text.has_value()) << name;
  auto json = base::parse_json(text.value_or("[]"));
  EXPECT_TRUE(json.has_value()) << json.error();
  return json.value_or(base::JsonValue{});
}

// An absent key and a non-string value both give "". Callers that must tell null or absent from
// empty use find() themselves, as is done for the base, the origin and the output.
std::string field(const base::JsonValue& test, const char* key) {
  const base::JsonValue* v = test.find(key);
  return v && v->is_string() ? v->string : std::string();
}

TEST(UrlTestData, EveryCaseParsesAsExpected) {
  base::JsonValue data = load("urltestdata.json");
  size_t cases = 0;
  for (const base::JsonValue& test : data.array) {
    // The data mixes plain strings, used as remarks, with the test objects.
    if (!test.is_object()) continue;
    ++cases;
    const std::string input = field(test, "input");
    const base::JsonValue* base_value = test.find("base");
    std::optional<url::Url> base;
    // Kept apart from having no base: if a base that fails to parse were passed on as absent, an
    // absolute input would succeed where the case as a whole has to fail.
    bool base_failed = false;
    if (base_value && base_value->is_string()) {
      base = url::parse(base_value->string);
      base_failed = !base;
    }
    std::optional<url::Url> u = base_failed ? std::nullopt : url::parse(input, base);
    SCOPED_TRACE("input: " + input + "  base: " + (base_value && base_value->is_string() ? base_value->string : "null"));
    // The key's presence alone marks a failure case. Such cases carry no components to compare, so
    // the loop moves on.
    if (test.find("failure")) {
      EXPECT_FALSE(u.has_value()) << u->serialize();
      continue;
    }
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->serialize(), field(test, "href"));
    // Some cases name no origin, and field() would turn that into an expected "".
    if (test.find("origin")) {
      EXPECT_EQ(u->origin(), field(test, "origin"));
    }
    EXPECT_EQ(u->protocol(), field(test, "protocol"));
    EXPECT_EQ(u->username, field(test, "username"));
    EXPECT_EQ(u->password, field(test, "password"));
    EXPECT_EQ(u->host_and_port(), field(test, "host"));
    EXPECT_EQ(u->host_str(), field(test, "hostname"));
    EXPECT_EQ(u->port_str(), field(test, "port"));
    EXPECT_EQ(u->path_str(), field(test, "pathname"));
    EXPECT_EQ(u->search(), field(test, "search"));
    EXPECT_EQ(u->hash(), field(test, "hash"));
    // The serialisation reads back to the same URL.
    std::optional<url::Url> again = url::parse(u->serialize());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->serialize(), u->serialize());
  }
  // Guards against a truncated or empty file, with which the loop would pass without testing
  // anything.
  EXPECT_GT(cases, 400u);
}

// The engine maps hosts with its own short table instead of full UTS #46: no
// normalisation, no joiner, bidi or label checks, and existing "xn--" labels are
// not decoded. These inputs therefore differ from the suite on purpose.
const std::set<std::string> kOwnMappingDiffers = {
    "xn--a.\u00DF", "xn--te\u0161la", "\u200D.example", "\u064Aa", "=\u0338", "<\u0338", ">\u0338",
    "=\u00AD\u0338", "<\u00AD\u0338", ">\u00AD\u0338", "www\u2025lookout.net", "www.lookout.net\u2A7480",
    "\u1680lookout.net", "look\u06DDout.net", "look\u180Eout.net", "look\uFFFAout.net", "look\u2FF0out.net",
    "look\u0341out.net", "look\u202Eout.net", "look\u206Bout.net", "look\U000E0001out.net",
    "look\U000E0020out.net", "look\u05BEout.net", "\u0378.net", "\U0002F868.com", "\u09DC.com",
    "foo\u0300.bar.com",
};

TEST(UrlTestData, ToAsciiThroughTheHostParser) {
  base::JsonValue data = load("toascii.json");
  size_t differing = 0;
  for (const base::JsonValue& test : data.array) {
    if (!test.is_object()) continue;
    const std::string input = field(test, "input");
    // The https scheme sends the input through the special-host path, and "/x" ends the host.
    std::optional<url::Url> u = url::parse("https://" + input + "/x");
    const base::JsonValue* output = test.find("output");
    std::optional<std::string> expected;
    // A null output leaves `expected` empty, meaning the parse must fail; comparing optionals then
    // covers both outcomes at once.
    if (output && output->is_string()) expected = output->string;
    std::optional<std::string> got;
    if (u) got = u->host_str();
    if (kOwnMappingDiffers.contains(input)) {
      ++differing;
      // A listed input has to differ. If the mapping later agrees with the suite the entry fails
      // here, so the list cannot keep stale exceptions.
      EXPECT_NE(got, expected) << "now agrees with the suite: " << input;
      continue;
    }
    EXPECT_EQ(got, expected) << input;
  }
  // Catches a listed input that does not occur in the data, for example a mistyped one, which
  // would otherwise go unnoticed.
  EXPECT_EQ(differing, kOwnMappingDiffers.size());
}

TEST(UrlTestData, PercentEncodingOfUtf8) {
  base::JsonValue data = load("percent-encoding.json");
  for (const base::JsonValue& test : data.array) {
    if (!test.is_object()) continue;
    const base::JsonValue* output = test.find("output");
    const base::JsonValue* utf8 = output ? output->find("utf-8") : nullptr;
    // Cases give outputs per encoding, and one without a UTF-8 result has nothing to compare.
    if (!utf8) continue;
    // The query of a special URL is encoded with the special-query set.
    std::optional<url::Url> u = url::parse("https://example.org/?" + field(test, "input"));
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->search(), "?" + utf8->string) << field(test, "input");
  }
}

// Every case of the suite's setter table: the URL after the assignment, seen
// through each getter the case names.
TEST(UrlTestData, SettersGiveTheSuiteComponents) {
  base::JsonValue data = load("setters_tests.json");
  // The names are the keys of the data's top-level object, each leading to the list of cases for
  // that setter.
  const std::pair<const char*, url::Component> kSetters[] = {
      {"protocol", url::Component::Protocol}, {"username", url::Component::Username},
      {"password", url::Component::Password}, {"host", url::Component::Host},
      {"hostname", url::Component::Hostname}, {"port", url::Component::Port},
      {"pathname", url::Component::Pathname}, {"search", url::Component::Search},
      {"hash", url::Component::Hash}};
  size_t cases = 0;
  for (const auto& [name, component] : kSetters) {
    const base::JsonValue* list = data.find(name);
    // A renamed or missing list ends the test instead of skipping a whole setter.
    ASSERT_TRUE(list) << name;
    for (const base::JsonValue& test : list->array) {
      std::optional<url::Url> u = url::parse(field(test, "href"));
      ASSERT_TRUE(u.has_value()) << field(test, "href");
      // A refused value is judged by the URL it leaves behind, since the expected components then
      // describe the unchanged parts.
      url::set_component(*u, component, field(test, "new_value"));
      SCOPED_TRACE(std::string(name) + " of " + field(test, "href") + " = '" + field(test, "new_value") + "'");
      ++cases;
      const base::JsonValue* expected = test.find("expected");
      ASSERT_TRUE(expected);
      // Only the getters named in the case are compared, and a key outside the chain below is
      // passed over without an error.
      for (const auto& [key, want] : expected->object) {
        std::string got;
        if (key == "href") got = u->serialize();
        else if (key == "protocol") got = u->protocol();
        else if (key == "username") got = u->username;
        else if (key == "password") got = u->password;
        else if (key == "host") got = u->host_and_port();
        else if (key == "hostname") got = u->host_str();
        else if (key == "port") got = u->port_str();
        else if (key == "pathname") got = u->path_str();
        else if (key == "search") got = u->search();
        else if (key == "hash") got = u->hash();
        else if (key == "origin") got = u->origin();
        else continue;
        EXPECT_EQ(got, want.string) << key;
      }
    }
  }
  // As with the parse data, a minimum count shows that the lists were really there.
  EXPECT_GT(cases, 200u);
}

}  // namespace
