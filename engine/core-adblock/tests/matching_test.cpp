// Request matching: anchors, separators, exceptions, options and host helpers.
#include <gtest/gtest.h>

#include "adblock/engine.h"

namespace {

using adblock::MatchOutcome;
using adblock::RequestType;

adblock::FilterEngine engine_of(std::string list) {
  const std::string texts[] = {std::move(list)};
  return adblock::FilterEngine::parse(texts);
}

// Builds a new engine for the one rule, so cases cannot affect each other. False covers both
// NoMatch and Allowed; tests that must tell them apart call match_request themselves.
bool blocks(const char* rule, const char* url, const char* page_host = "page.test",
            RequestType type = RequestType::Script) {
  return engine_of(rule).match_request(url, page_host, type).tag == MatchOutcome::Tag::Blocked;
}

TEST(Matching, AnchorsAndSeparators) {
  // "||" may start at the host or after a dot in it, not inside a label and not in the query. "^"
  // takes one separator or the end of the URL, so "ads^" matches "/ads", "/ads/x" and "/ads?x",
  // while "-", "." and "%" are not separators.
  const struct {
    const char* rule;
    const char* url;
    bool blocked;
  } cases[] = {
      {"||example.org^", "https://example.org/", true},
      {"||example.org^", "https://example.org:8443/x", true},
      {"||example.org^", "https://ads.example.org/x", true},
      {"||example.org^", "https://example.org.evil.test/", false},
      {"||example.org^", "https://notexample.org/", false},
      {"||example.org^", "https://other.test/?u=https://example.org/", false},
      {"||example.org^", "https://EXAMPLE.org/", true},
      {"ads^", "https://t.test/ads/x", true},
      {"ads^", "https://t.test/ads?x", true},
      {"ads^", "https://t.test/ads", true},
      {"ads^", "https://t.test/ads-x", false},
      {"ads^", "https://t.test/ads.js", false},
      {"ads^", "https://t.test/ads%20", false},
      {"|https://", "https://t.test/", true},
      {"|https://", "http://t.test/https://", false},
      {".swf|", "https://t.test/a.swf", true},
      {".swf|", "https://t.test/a.swf?x", false},
      {"/a*b|", "http://t.test/abxb", false},
      {"^ad^", "https://t.test/ad/x", true},
      {"*b|", "http://t.test/abxb", true},
      {"/banner", "https://t.test/banners/1.png", true},  // "banner" may run on: a generic rule
      {"/banner/*/img^", "https://t.test/banner/a/b/img", true},
      {"||t.test/x^", "https://a.t.test/x", true},
      // A word the pattern cuts off runs on in the URL: the rule is found
      // through a word the pattern ends on both sides, or the generic list.
      {"||schibsted.com/autoTracker", "https://jssdk.pulse.schibsted.com/autoTrackerFinn.min.js", true},
      {"/stat/count", "https://t.test/stat/counter", true},
      {"/stats/impression", "https://t.test/stats/impressions", true},
      {"||p0.com/1x1", "https://p0.com/1x1c.dyn", true},
      {"ads*banner", "https://t.test/xads/bannerx", true},
  };
  // The rule and URL are printed on failure because the line number is the same for the whole
  // table.
  for (const auto& c : cases) EXPECT_EQ(blocks(c.rule, c.url), c.blocked) << c.rule << " on " << c.url;
}

TEST(Matching, ExceptionsAndImportant) {
  auto allowed = engine_of("@@||t.test^\n").match_request("https://t.test/", "p.test", RequestType::Image);
  // The outcome carries the text of the deciding rule as written, with its "@@" and options.
  EXPECT_EQ(allowed, (MatchOutcome{MatchOutcome::Tag::Allowed, "@@||t.test^"}));
  // The order of these lines matters: the plain rule is found before the $important one, and the
  // exception is weighed against that first find. The next engine drops the plain rule, and then
  // $important beats the exception.
  auto important = engine_of("||t.test^\n@@||t.test^\n||t.test^$important\n")
                       .match_request("https://t.test/", "p.test", RequestType::Image);
  EXPECT_EQ(important.tag, MatchOutcome::Tag::Allowed);  // the first blocking rule found is not important
  auto only_important = engine_of("@@||t.test^\n||t.test^$important\n")
                            .match_request("https://t.test/", "p.test", RequestType::Image);
  EXPECT_EQ(only_important, (MatchOutcome{MatchOutcome::Tag::Blocked, "||t.test^$important"}));
  EXPECT_EQ(engine_of("||a.test^\n").match_request("https://b.test/", "", RequestType::Other).tag,
            MatchOutcome::Tag::NoMatch);
}

TEST(Matching, Options) {
  // Party is judged by registrable domain: cdn.t.test and t.test share one, so the request is
  // first-party, while u.test makes it third-party. An empty page host counts as third-party.
  EXPECT_FALSE(blocks("||cdn.t.test^$third-party", "https://cdn.t.test/x", "t.test"));
  EXPECT_TRUE(blocks("||cdn.t.test^$third-party", "https://cdn.t.test/x", "u.test"));
  EXPECT_TRUE(blocks("||cdn.t.test^$third-party", "https://cdn.t.test/x", ""));
  EXPECT_TRUE(blocks("||cdn.t.test^$~third-party", "https://cdn.t.test/x", "T.TEST"));
  // A domain option covers the domain and its subdomains, cut at a dot, so xt.test is not on
  // t.test.
  EXPECT_TRUE(blocks("/x$domain=t.test", "https://c.test/x", "t.test"));
  EXPECT_TRUE(blocks("/x$domain=t.test", "https://c.test/x", "a.t.test"));
  EXPECT_FALSE(blocks("/x$domain=t.test", "https://c.test/x", "xt.test"));
  // Exclusions reach subdomains too. A rule with nothing but exclusions applies on the other
  // hosts, as on t.test below.
  EXPECT_FALSE(blocks("/x$domain=~a.t.test", "https://c.test/x", "b.a.t.test"));
  EXPECT_TRUE(blocks("/x$domain=~a.t.test", "https://c.test/x", "t.test"));
  // Listed types are alternatives, and one of them must fit the request; "~script" instead rules
  // that type out and leaves the rest.
  EXPECT_FALSE(blocks("/x$image", "https://c.test/x", "p", RequestType::Script));
  EXPECT_TRUE(blocks("/x$image,script", "https://c.test/x", "p", RequestType::Script));
  EXPECT_FALSE(blocks("/x$~script", "https://c.test/x", "p", RequestType::Script));
  EXPECT_TRUE(blocks("/x$xhr", "https://c.test/x", "p", RequestType::Xhr));
}

TEST(Hosts, RequestHostRegistrableDomainAndHostOnDomain) {
  // User info and port are cut off. A URL without a scheme is read from its first byte, and the
  // colons inside an IPv6 literal's brackets are not taken for a port.
  EXPECT_EQ(adblock::request_host("https://u:p@example.org:8080/x"), "example.org");
  EXPECT_EQ(adblock::request_host("example.org/path"), "example.org");
  EXPECT_EQ(adblock::request_host("https://example.org:/"), "example.org:");
  EXPECT_EQ(adblock::request_host("https://[::1]:8080/"), "[::1]");
  EXPECT_EQ(adblock::request_host(""), "");
  // Under "co.uk" the domain takes three labels, elsewhere two. A host that is itself such a
  // suffix comes back whole, and a trailing dot is dropped.
  const std::pair<const char*, const char*> domains[] = {
      {"a.example.co.uk", "example.co.uk"}, {"example.co.uk", "example.co.uk"}, {"co.uk", "co.uk"},
      {"a.b.example.com", "example.com"},   {"a.example.com.", "example.com"},  {"192.0.2.1", "2.1"},
      {"", ""},                             {"x..y.z", "y.z"},
  };
  for (auto [host, domain] : domains) EXPECT_EQ(adblock::registrable_domain(host), domain) << host;
  EXPECT_TRUE(adblock::host_on_domain("a.t.test", "t.test"));
  EXPECT_TRUE(adblock::host_on_domain("t.test", "t.test"));
  EXPECT_FALSE(adblock::host_on_domain("xt.test", "t.test"));
  EXPECT_FALSE(adblock::host_on_domain("test", "t.test"));
  // An empty domain still follows the rule "equal, or ending in a dot and the domain": "a." ends
  // in a dot followed by nothing.
  EXPECT_TRUE(adblock::host_on_domain("a.", ""));
}

TEST(Matching, HostileUrlsStayBounded) {
  // Rules that try every start position on a long URL still finish.
  auto e = engine_of("*a^b|\n^x^y\n||h^*z*q|\n/*a*b|\n");
  // With 200,000 repeats, a matcher that tried each start against each later position would take
  // about 4 * 10^10 steps. No time is checked, so such a matcher shows as a test that hangs.
  const std::string url = "https://h/" + std::string(200000, 'a');
  EXPECT_EQ(e.match_request(url, "p", RequestType::Other).tag, MatchOutcome::Tag::NoMatch);
  // Ends in "c", so the "b|" patterns fail at the very end, after the long run has been scanned.
  EXPECT_EQ(e.match_request(url + "/bc", "p", RequestType::Other).tag, MatchOutcome::Tag::NoMatch);
  EXPECT_EQ(e.match_request(url + "b", "p", RequestType::Other),
            (MatchOutcome{MatchOutcome::Tag::Blocked, "/*a*b|"}));
}

}  // namespace
