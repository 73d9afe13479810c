// URL parsing and serialisation (WHATWG URL §4.4, §4.5).
#include <gtest/gtest.h>

#include "url/url.h"

namespace {

struct Case {
  const char* input;
  const char* base;  // nullptr: no base
  const char* href;  // nullptr: the parse fails
};

// A base that does not parse records a failure, and the input is then parsed without one, so the
// row can report a second mismatch.
std::optional<url::Url> parse_with(const char* input, const char* base_text) {
  std::optional<url::Url> base;
  if (base_text) {
    base = url::parse(base_text);
    EXPECT_TRUE(base.has_value()) << base_text;
  }
  return url::parse(input, base);
}

// In the userinfo rows the last "@" ends the credentials and the first ":" splits them, so
// "a:b:c@h" has the password "b:c", stored as "b%3Ac". Ports are compared by value: "0080" is 80
// and is dropped for http, while foo has no default and keeps it. "foo:/.//p" keeps its "/."
// because without it the path "//p" would read back as a host.
TEST(UrlParse, Table) {
  // A scheme without slashes is relative only if it is special and matches the base: "http:d"
  // resolves against the http base, but "https:d" makes d the host. For file URLs "C|" becomes
  // "C:", ".." does not remove the drive letter, and "/x" takes the drive from the base.
  const Case cases[] = {
      {" HTTP://H/a\tb\n", nullptr, "http://h/ab"},
      {"HTTP://h:0080/", nullptr, "http://h/"},
      {"http://h:8080/", nullptr, "http://h:8080/"},
      {"http://h:/", nullptr, "http://h/"},
      {"http://h:65536/", nullptr, nullptr},
      {"http://h:8a/", nullptr, nullptr},
      {"http://h:000000000000000000080/", nullptr, "http://h/"},
      {"foo://h:80/", nullptr, "foo://h:80/"},
      {"http://a:b:c@h/", nullptr, "http://a:b%3Ac@h/"},
      {"http://a@b@h/", nullptr, "http://a%40b@h/"},
      {"http://@h/", nullptr, "http://h/"},
      {"http://u:@h/", nullptr, "http://u@h/"},
      {"http://:p@h/", nullptr, "http://:p@h/"},
      {"http://u@/", nullptr, nullptr},
      {"foo://:80/", nullptr, nullptr},
      {"http:h/p", nullptr, "http://h/p"},
      {"http:\\\\h\\p", nullptr, "http://h/p"},
      {"foo:\\h", nullptr, "foo:\\h"},
      {"foo:a b", nullptr, "foo:a b"},
      {"foo:a ?q", nullptr, "foo:a%20?q"},
      {"foo:/x", nullptr, "foo:/x"},
      {"foo:///x", nullptr, "foo:///x"},
      {"foo:/.//p", nullptr, "foo:/.//p"},
      {"../d", "http://h/a/b/c", "http://h/a/d"},
      {"..", "http://h/a/b/c", "http://h/a/"},
      {"%2E%2e/x", "http://h/a/b/c", "http://h/a/x"},
      {"?q", "http://h/a/b/c?x#y", "http://h/a/b/c?q"},
      {"#f", "http://h/a/b/c?x#y", "http://h/a/b/c?x#f"},
      {"", "http://h/a/b/c?x#y", "http://h/a/b/c?x"},
      {"//g/x", "http://h/a/b/c", "http://g/x"},
      {"http:d", "http://h/a/b/c", "http://h/a/b/d"},
      {"https:d", "http://h/a/b/c", "https://d/"},
      {"#f", "mailto:x", "mailto:x#f"},
      {"y", "mailto:x", nullptr},
      {"y", nullptr, nullptr},
      {"http://h/a b?c d#e f", nullptr, "http://h/a%20b?c%20d#e%20f"},
      {"http://h/?'", nullptr, "http://h/?%27"},
      {"foo://h/?'", nullptr, "foo://h/?'"},
      {"http://h/^", nullptr, "http://h/%5E"},
      {"http://h/\xC3\xA9", nullptr, "http://h/%C3%A9"},
      {"http://h/a/./b/../c/.", nullptr, "http://h/a/c/"},
      {"file:///C|/x", nullptr, "file:///C:/x"},
      {"file://localhost/x", nullptr, "file:///x"},
      {"file://LocalHost/x", nullptr, "file:///x"},
      {"/x", "file:///C:/a/b", "file:///C:/x"},
      {"file:x", "file:///C:/a/b", "file:///C:/a/x"},
      {"file:/C:/../..", nullptr, "file:///C:/"},
      {"C|/x", "file://h/y", "file://h/C:/x"},
      {"file://C:/x", nullptr, "file:///C:/x"},
      {"http://h/\xFF", nullptr, "http://h/%EF%BF%BD"},
      {"a:\t\x01 b", nullptr, "a:%01 b"},
      {"http://[::1]:81/", nullptr, "http://[::1]:81/"},
      {"http://h/#a#b", nullptr, "http://h/#a#b"},
      {"HtTp://h", nullptr, "http://h/"},
      {"foo://h", nullptr, "foo://h"},
      {"sc:", nullptr, "sc:"},
      {"1http://h/", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<url::Url> u = parse_with(c.input, c.base);
    SCOPED_TRACE(std::string("input: ") + c.input);
    if (!c.href) {
      // The streamed text is evaluated only when the expectation fails, which is when `u` holds a
      // value to serialise.
      EXPECT_FALSE(u.has_value()) << u->serialize();
    } else {
      // Has to stop the test, since the next line dereferences `u`.
      ASSERT_TRUE(u.has_value());
      EXPECT_EQ(u->serialize(), c.href);
    }
  }
}

TEST(UrlParse, RecordFields) {
  auto u = url::parse("http://a:b:c@h:8080/x/y?q#f");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->username, "a");
  EXPECT_EQ(u->password, "b%3Ac");
  EXPECT_EQ(u->port, 8080);
  // Segments are stored without their slashes.
  EXPECT_EQ(u->path.segments, (std::vector<std::string>{"x", "y"}));

  auto opaque = url::parse("foo:a ?q");
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(opaque->path.opaque);
  // The space right before "?" is stored encoded, whereas one inside an opaque path stays as it is
  // ("foo:a b" in the table).
  EXPECT_EQ(opaque->path.opaque_text, "a%20");
  EXPECT_EQ(opaque->query, "q");
  EXPECT_FALSE(opaque->host.has_value());

  auto empty_host = url::parse("foo:///x");
  ASSERT_TRUE(empty_host && empty_host->host);
  EXPECT_EQ(empty_host->host->kind, url::Host::Kind::Opaque);
  EXPECT_EQ(empty_host->host->text, "");

  auto no_host = url::parse("foo:/x");
  ASSERT_TRUE(no_host);
  EXPECT_FALSE(no_host->host.has_value());
  EXPECT_EQ(no_host->path.segments, std::vector<std::string>{"x"});

  auto file = url::parse("file:///C|/x");
  ASSERT_TRUE(file && file->host);
  // A file URL without a host gets the Empty kind, unlike the Opaque host with empty text that foo
  // gets above.
  EXPECT_EQ(file->host->kind, url::Host::Kind::Empty);
  EXPECT_EQ(file->path.segments, (std::vector<std::string>{"C:", "x"}));

  // A query and fragment that are present but empty differ from absent ones.
  auto marks = url::parse("http://h/?#");
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->query, "");
  EXPECT_EQ(marks->fragment, "");
  EXPECT_EQ(marks->serialize(), "http://h/?#");
  // The getters return "" both for an empty part and for an absent one; only the record and
  // serialize() tell them apart.
  EXPECT_EQ(marks->search(), "");
  EXPECT_EQ(marks->hash(), "");
}

TEST(UrlParse, BaseIsOnlyRead) {
  auto base = url::parse("http://u@h:81/a/b?q#f");
  ASSERT_TRUE(base);
  // A full copy, so that a change to any compared field of the base would show.
  const url::Url before = *base;
  auto u = url::parse("../c", base);
  ASSERT_TRUE(u);
  // The credentials and port come from the base. From the path /a/b, "b" is dropped as the last
  // segment, ".." removes "a", and "c" is added.
  EXPECT_EQ(u->serialize(), "http://u@h:81/c");
  EXPECT_EQ(*base, before);
}

TEST(UrlGetters, Components) {
  auto u = url::parse("http://u:p@h:8080/a/b?q#f");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->serialize(), "http://u:p@h:8080/a/b?q#f");
  // The origin leaves out the credentials.
  EXPECT_EQ(u->origin(), "http://h:8080");
  EXPECT_EQ(u->protocol(), "http:");
  EXPECT_EQ(u->host_and_port(), "h:8080");
  EXPECT_EQ(u->host_str(), "h");
  EXPECT_EQ(u->port_str(), "8080");
  EXPECT_EQ(u->path_str(), "/a/b");
  EXPECT_EQ(u->search(), "?q");
  EXPECT_EQ(u->hash(), "#f");

  auto data = url::parse("data:text/plain,x");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->protocol(), "data:");
  EXPECT_EQ(data->host_str(), "");
  EXPECT_EQ(data->path_str(), "text/plain,x");
  EXPECT_EQ(data->origin(), "null");

  auto dot = url::parse("foo:/.//p");
  ASSERT_TRUE(dot);
  // The "/." is written only by serialize(); it is not part of the path.
  EXPECT_EQ(dot->path_str(), "//p");
  // A default port is not kept, so writing it out reads the same as leaving it off.
  EXPECT_EQ(url::parse("https://h:443/")->port_str(), "");
  EXPECT_EQ(url::parse("http://[::1]:81/")->host_and_port(), "[::1]:81");
  EXPECT_EQ(url::parse("http://[::1]:81/")->host_str(), "[::1]");
}

TEST(UrlGetters, Origins) {
  const std::pair<const char*, const char*> cases[] = {
      {"blob:https://h:1/u", "https://h:1"}, {"blob:foo:x", "null"},      {"blob:ftp://h/x", "null"},
      {"blob:/x", "null"},                   {"file:///x", "null"},       {"ws://h:80/", "ws://h"},
      {"wss://h:444/", "wss://h:444"},       {"ftp://h/", "ftp://h"},     {"foo://h/", "null"},
      {"blob:blob:https://h/", "null"},
  };
  for (auto [input, origin] : cases) {
    auto u = url::parse(input);
    ASSERT_TRUE(u) << input;
    EXPECT_EQ(u->origin(), origin) << input;
  }
}

TEST(UrlParse, PreparationSteps) {
  // The explicit length of 7 covers both control characters; the spaces inside the text stay.
  EXPECT_EQ(url::trim_c0_space(std::string_view("\x01 a b \x1f", 7)), "a b");
  EXPECT_EQ(url::trim_c0_space("   "), "");
  EXPECT_EQ(url::strip_tab_newline("a\tb\nc\rd"), U"abcd");
  // Stripping also decodes the UTF-8, and an invalid byte becomes U+FFFD.
  EXPECT_EQ(url::strip_tab_newline("\xC3\xA9\xFF"), U"\u00E9\uFFFD");
  EXPECT_EQ(url::percent_encode_code_point(U'\u00E9', url::in_path_set), "%C3%A9");
  EXPECT_EQ(url::percent_encode_code_point(U' ', url::in_path_set), "%20");
  // The apostrophe is what separates the two query sets: it is encoded for special schemes only.
  EXPECT_EQ(url::percent_encode_code_point(U'\'', url::in_query_set), "'");
  EXPECT_EQ(url::percent_encode_code_point(U'\'', url::in_special_query_set), "%27");
  EXPECT_EQ(url::percent_encode_code_point(U'|', url::in_userinfo_set), "%7C");
  EXPECT_EQ(url::percent_encode_code_point(U'`', url::in_fragment_set), "%60");
}

TEST(UrlParse, HostileInputNeverCrashes) {
  // Very long and deeply repetitive inputs still parse in one pass.
  std::string many_dots = "http://h/";
  // Each ".." finds no segment left to remove, which must do nothing and not fail.
  for (int i = 0; i < 100000; ++i) many_dots += "../";
  EXPECT_EQ(url::parse(many_dots)->serialize(), "http://h/");
  // The port limit applies to the value, not to the number of digits, so 100,000 leading zeros are
  // accepted.
  std::string long_port = "http://h:" + std::string(100000, '0') + "1/";
  EXPECT_EQ(url::parse(long_port)->port, 1);
  std::string ats(100000, '@');
  // All but the last "@" belong to the credentials, and after that one the host is empty.
  EXPECT_FALSE(url::parse("http://" + ats).has_value());
  std::string digits = "http://" + std::string(10000, '9') + "/";
  // The host is one huge number, so it must fail as an IPv4 address instead of wrapping into a
  // valid one.
  EXPECT_FALSE(url::parse(digits).has_value());
}

}  // namespace
