// The cookie jar: what a Set-Cookie stores and which requests carry it.
#include <gtest/gtest.h>

#include "net/cookie.h"

namespace {

// A text that fails to parse is reported but does not stop the test: an empty Url is returned
// instead of reading a missing value.
url::Url u(const char* text) {
  auto parsed = url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(url::Url{});
}

// Each case starts from an empty jar, applies the Set-Cookie values of each
// step for its URL, then checks the Cookie line of several requests.
TEST(CookieJar, StoreAndMatch) {
  // One call to store_set_cookies. Steps of a case share one jar, so a later step can replace or
  // delete what an earlier one stored.
  struct Step {
    const char* url;
    std::vector<std::string> set;
  };
  struct Probe {
    const char* url;
    const char* cookie;  // nullptr: no Cookie line
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Probe> probes;
  };
  // In the replacement row a=2 displaces a=1 but lands behind b=1, while a=3 has another path and
  // is a separate cookie; for /p the longer path goes first, giving "a=3; b=1; a=2". In the
  // deletions row Max-Age=0 and -5 remove a and b, "abc" is ignored so c becomes 2, and d stays
  // out because its later Max-Age=60 does not undo the zero. Paths match by whole segments: /x/y
  // gives the default path /x, which covers /x/z but not /xy.
  const Case cases[] = {
      {"default path and host-only",
       {{"http://h.test/x/y", {"a=1"}}},
       {{"http://h.test/x", "a=1"},
        {"http://h.test/x/z", "a=1"},
        {"http://h.test/xy", nullptr},
        {"http://h.test/", nullptr},
        {"http://sub.h.test/x", nullptr}}},
      {"domain attribute",
       {{"http://w.example.com/", {"a=1; Domain=.EXAMPLE.com"}}},
       {{"http://example.com/", "a=1"}, {"http://x.y.example.com/", "a=1"}, {"http://badexample.com/", nullptr}}},
      {"foreign domain refused",
       {{"http://w.example.com/", {"a=1; Domain=other.com", "b=2; Domain=w.example.com.evil"}}},
       {{"http://other.com/", nullptr}, {"http://w.example.com/", nullptr}}},
      {"public suffix from another host refused",
       {{"http://evil.com/", {"a=1; Domain=com", "b=2; Domain=co.uk"}}, {"http://evil.co.uk/", {"c=3; Domain=.co.uk"}}},
       {{"http://good.com/", nullptr}, {"http://evil.com/", nullptr}, {"http://bbc.co.uk/", nullptr}}},
      {"public suffix equal to the host is host-only",
       {{"http://github.io/", {"a=1; Domain=github.io"}}},
       {{"http://github.io/", "a=1"}, {"http://me.github.io/", nullptr}}},
      {"unlisted single label counts as a suffix",
       {{"http://h.test/", {"a=1; Domain=test", "b=2; Path=/"}}},
       {{"http://h.test/", "b=2"}, {"http://other.test/", nullptr}}},
      {"address hosts",
       {{"http://127.0.0.1/", {"a=1; Domain=127.0.0.1", "b=2; Domain=0.0.1", "c=3"}}},
       {{"http://127.0.0.1/", "a=1; c=3"}, {"http://10.127.0.0.1.x/", nullptr}}},
      {"replacement moves to the end",
       {{"http://h.test/", {"a=1; Path=/", "b=1; Path=/", "a=2; Path=/", "a=3; Path=/p"}}},
       {{"http://h.test/", "b=1; a=2"}, {"http://h.test/p", "a=3; b=1; a=2"}}},
      {"deletions",
       {{"http://h.test/", {"a=1; Path=/", "b=1; Path=/", "c=1; Path=/"}},
        {"http://h.test/", {"a=x; Max-Age=0; Path=/", "b=x; Path=/; Max-Age=-5", "c=2; Max-Age=abc; Path=/"}},
        {"http://h.test/", {"d=1; Max-Age=0; Max-Age=60; Path=/", "e=1; Max-Age=-9223372036854775808; Path=/"}}},
       {{"http://h.test/", "c=2"}}},
      {"secure",
       {{"https://h.test/", {"a=1; Secure; Path=/", "b=2; secure=no; Path=/", "c=3; Path=/"}}},
       {{"https://h.test/", "a=1; b=2; c=3"}, {"http://h.test/", "c=3"}}},
      {"names and values",
       {{"http://h.test/", {"noequals", "=v", " = v", "a=", " x = a=b ; Path=/", "q=\"quoted\"; Path=/"}}},
       {{"http://h.test/", "a=; x=a=b; q=\"quoted\""}}},
      {"longer paths first",
       {{"http://h.test/", {"a=1; Path=/", "b=2; Path=/p", "c=3; Path=/p/"}}},
       {{"http://h.test/p/q", "c=3; b=2; a=1"}, {"http://h.test/p", "b=2; a=1"}}},
      {"relative path attribute uses the default",
       {{"http://h.test/d/e", {"a=1; Path=relative", "b=2; Path=", "c=3; Path=/d/e/f; Path=/x"}}},
       {{"http://h.test/d", "a=1; b=2"}, {"http://h.test/x", "c=3"}}},
      {"attributes ignored",
       {{"http://h.test/", {"a=1; HttpOnly; Expires=Wed, 09 Jun 2021 10:18:14 GMT; SameSite=Lax;; Path=/"}}},
       {{"http://h.test/anything", "a=1"}}},
  };
  for (const Case& c : cases) {
    net::CookieJar jar;
    for (const Step& s : c.steps) net::store_set_cookies(jar, u(s.url), s.set);
    for (const Probe& p : c.probes) {
      const auto line = net::cookie_header(jar, u(p.url));
      if (p.cookie) {
        // Comparing two optionals turns a missing line into an ordinary mismatch, with no read of
        // an empty optional.
        EXPECT_EQ(line, std::optional<std::string>(p.cookie)) << c.name << " / " << p.url;
      } else {
        // The streamed *line is evaluated only when the check fails, which is exactly when a line
        // exists.
        EXPECT_FALSE(line) << c.name << " / " << p.url << ": " << *line;
      }
    }
  }
}

// Looks at the stored form directly. The Domain value loses its leading dots and its capitals, and
// /a/b yields the default path /a for both cookies. The two flags at the end are secure and
// host-only: n has a Domain and so is not host-only, while h has none and keeps the lower-cased
// request host.
TEST(CookieJar, StoredFields) {
  net::CookieJar jar;
  net::store_set_cookies(jar, u("http://w.Example.com/a/b"), {"n=v; Domain=..Example.COM; Secure", "h=1"});
  ASSERT_EQ(jar.cookies.size(), 2u);
  EXPECT_EQ(jar.cookies[0], (net::Cookie{"n", "v", "example.com", "/a", true, false}));
  EXPECT_EQ(jar.cookies[1], (net::Cookie{"h", "1", "w.example.com", "/a", false, true}));
}

TEST(CookieJar, PublicSuffixes) {
  for (const char* suffix : {"com", "co.uk", "github.io", "test", "localhost"}) EXPECT_TRUE(net::is_public_suffix(suffix));
  for (const char* name : {"example.com", "bbc.co.uk", "www.ck"}) EXPECT_FALSE(net::is_public_suffix(name));
}

}  // namespace
