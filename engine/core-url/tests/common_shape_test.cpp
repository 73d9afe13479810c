// The single-scan route against the state machine: wherever it takes an
// input, the record must be the state machine's, field for field.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common_shape.h"

namespace {

void expect_same_as_state_machine(const std::string& input, size_t* taken) {
  url::Url fast;
  if (!url::parse_common_shape(input, fast)) return;
  ++*taken;
  const std::optional<url::Url> slow = url::parse_with_state_machine(input, nullptr);
  ASSERT_TRUE(slow.has_value()) << input;
  ASSERT_EQ(fast, *slow) << input << " -> " << fast.serialize() << " / " << slow->serialize();
}

TEST(CommonShape, TakesPlainUrlsAndLeavesTheRest) {
  struct Case {
    const char* input;
    bool taken;
  };
  const Case cases[] = {
      {"https://www.example.com/a/b?q=1#f", true},
      {"HTTP://Example.COM:80/", true},
      {"http://h:/", true},
      {"ws://h:0443/x y", false},                  // a space
      {"http://h/a\\b", false},                    // a backslash
      {"http://user@h/", false},                   // userinfo
      {"http://[::1]/", false},                    // an IPv6 address
      {"http://1.2.3.4/", true},                   // an IPv4 address
      {"http://h.0x1/", false},                    // could end in a number
      {"http://xn--bcher-kva.de/", false},         // an A-label
      {"http://a..b/", false},                     // an empty label
      {"http://h/a/../b", true},                   // a dot segment
      {"http://h/a/%2E/b", true},                  // an encoded dot segment
      {"http:///h/", false},                       // slashes before the host
      {"http:h/", false},                          // no slashes
      {"file:///etc/passwd", false},               // file URLs
      {"foo://h/", false},                         // not special
      {"http://caf\xC3\xA9.fr/", false},           // not ASCII
      {"http://h:99999/", false},                  // a bad port
      {"http://h:1:2/", false},                    // a second colon
      {"http://h:8a/", false},                     // a letter in the port
      {"http://H?q#f", true},                      // no path before the query
      {"http://h//a/", true},                      // empty segments
      {"http://h/{a}\"<b>`?'q'\"#`f`<>", true},    // bytes to encode in each part
      // Hosts, paths and queries longer than one sixteen-byte step.
      {"HTTPS://WWW.Sub-Domain.Example-Site.CO.UK:8443/Some/Path/segment/file.js?key=value&other=thing#frag", true},
      {"http://abcdefghijklmno.pqrstuvwxyz0123/", true},  // a dot ending the first step
      {"http://abcdefghijklmnop.q/", true},               // a dot starting the second step
      {"http://abcdefghijklmnop..q/", false},             // an empty label in the second step
      {"http://abcdefghijklmnopqrstuvw.xn--zz/", false},  // an A-label in the second step
      {"http://abcdefghijklmnopqrstuvwxyz_/", false},     // a bad byte in the second step
      {"http://abcdefghijklmnopqrstuvwxyz.1/", false},    // could end in a number
      {"http://h/abcdefghijklmnopqrstuvwxyz/{0123456789}/x?abcdefghijklmnopq'r#abcdefghijklmnopq`r", true},
      {"http://h/abcdefghijklmnopqrstu/../x", true},      // a dot segment after a long one
      {"HTTP://0X7F.1:80/a/./b/..", true},                // an IPv4 address in hex, dots at the end
      {"http://h/..", true},                              // ".." with nothing before it
      {"http://h/a/.%2E/", true},
      {"http://h/./?q", true},
      {"http://1.2.3.256/", false},                       // not an IPv4 address: a failure
      {"http://99999999999/", false},
      {"http://a.1b/", true},                             // a last label that is not a number
  };
  for (const Case& c : cases) {
    url::Url out;
    EXPECT_EQ(url::parse_common_shape(c.input, out), c.taken) << c.input;
    size_t taken = 0;
    expect_same_as_state_machine(c.input, &taken);
  }
  url::Url out;
  ASSERT_TRUE(url::parse_common_shape("http://h/{a}\"<b>`?'q'\"#`f`<>", out));
  EXPECT_EQ(out.serialize(), "http://h/%7Ba%7D%22%3Cb%3E%60?%27q%27%22#%60f%60%3C%3E");
}

// Random URLs over an alphabet weighted towards the shape's edges: every one
// the route takes must match.
TEST(CommonShape, AgreesWithTheStateMachineOnRandomUrls) {
  const std::vector<std::string> pieces = {
      "http", "HTTPS", "ws", "wss", "ftp", "file", ":", "//", "/", "///", "a", "B", "0", "9", "x", "-",
      ".", "..", "%2e", "%2E", "xn--", ":", "80", "443", "21", "65535", "65536", "?", "#", "'", "\"", "<",
      ">", "`", "{", "}", "^", "|", "~", "%", "%41", "@", "[", "]", "&", "=", ";", ",", "+", "!", "$", "*",
  };
  std::mt19937 rng(2026);
  size_t taken = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string input = n % 2 ? "http://" : "";
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) input += pieces[rng() % pieces.size()];
    expect_same_as_state_machine(input, &taken);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(taken, 1000u);  // the alphabet reaches the route, or the test shows nothing
}

}  // namespace
