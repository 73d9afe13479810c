// The shields with a filter engine: rule blocks, the log and its cap, the
// document's own URL, and CNAME uncloaking against a loopback resolver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "dns_responder.h"
#include "net/dns.h"
#include "net/seams.h"
#include "net/shields.h"

namespace {

using loopback::DnsBytes;
using net::RequestType;

// Dereferences the parse result without a test, so a text passed here must be a valid URL.
url::Url parsed(const std::string& text) { return *url::parse(text); }

// Gives the text of the blocking rule, or nullopt when the request may go ahead. That is why
// blocked cases compare with a rule and allowed ones use EXPECT_FALSE. Unless told otherwise the
// request counts as an image.
std::optional<std::string> check(const std::string& text, RequestType type = RequestType::Image) {
  return net::shields_check(parsed(text), type);
}

// Copies the views into a vector, which holds them in one place for the length of the install
// call.
void install(std::initializer_list<std::string_view> lists) {
  const std::vector<std::string_view> texts(lists);
  net::install_filter_engine(texts);
}

// Clears OMBRIX_NO_UNCLOAK for one test, with the resolver setting already made.
struct UncloakAllowed {
  // Stays nullopt if the variable was not set, and the destructor then leaves it unset.
  std::optional<std::string> saved;
  UncloakAllowed() {
    // The value has to be copied before unsetenv, because the pointer from getenv need not outlive
    // a change to the environment.
    if (const char* value = getenv("OMBRIX_NO_UNCLOAK")) saved = value;
    unsetenv("OMBRIX_NO_UNCLOAK");
  }
  ~UncloakAllowed() {
    if (saved) setenv("OMBRIX_NO_UNCLOAK", saved->c_str(), 1);
  }
};

// A resolver that maps "m<anything>.site.test" to a tracker and counts its queries.
struct TrackerZone {
  loopback::DnsResponder responder{[](const DnsBytes& query) {
    // The question's name starts at byte 12, right after the fixed DNS header.
    auto name = net::dns::read_name(query, 12);
    std::vector<loopback::DnsRecord> records;
    if (name && name->name.starts_with("m")) {
      // Record type 5 is CNAME. A name such as "budget3.site.test" does not start with "m", so its
      // reply carries no record and reveals no tracker.
      records.push_back({name->name, 5, loopback::dns_name("tracker.example.net")});
    }
    return loopback::dns_reply(query, records);
  }};
  // The responder member is built before this body runs, so its address can be handed over as the
  // resolver.
  TrackerZone() { net::seams::set_udp_resolvers({responder.address()}); }
};

// Filter rules and the on/off switch are shared by the whole process, so each test's leftovers are
// cleared here.
class Shields : public ::testing::Test {
 protected:
  void TearDown() override {
    // The install comes before the switch-off because an install can turn the shields on again.
    install({});
    net::set_shields_enabled(false);
  }
};

TEST_F(Shields, BlocksByRuleLogsAndCounts) {
  // Of these five lines two become rules and one is reported as skipped, so the other two count as
  // neither.
  const std::string_view list = "! a comment\n||ads.example.com^\n@@||ads.example.com/ok^\n##.banner\nbad$unknownopt\n";
  const std::vector<std::string_view> lists = {list};
  const auto [rules, skipped] = net::install_filter_engine(lists);
  EXPECT_EQ(rules, 2u);
  EXPECT_EQ(skipped, 1u);
  EXPECT_TRUE(net::shields_enabled());
  net::shields_set_document(parsed("https://Page.test/"));

  EXPECT_EQ(check("https://ads.example.com/x.png"), "||ads.example.com^");
  EXPECT_FALSE(check("https://ads.example.com/ok/1.png"));  // exception
  EXPECT_FALSE(check("https://other.test/a.png"));
  EXPECT_FALSE(check("https://page.test/"));  // the document itself: neither matched nor counted
  // Of the four checks one was blocked and two were allowed. The fourth was the document's own URL
  // and is in neither number.
  EXPECT_EQ(net::shields_counts().blocked, 1u);
  EXPECT_EQ(net::shields_counts().allowed, 2u);
  const auto log = net::shields_recent_blocks();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].url, "https://ads.example.com/x.png");
  EXPECT_EQ(log[0].rule, "||ads.example.com^");
  EXPECT_EQ(log[0].type, "image");

  // Off: only the block-host list blocks, and nothing is counted.
  net::set_shields_enabled(false);
  EXPECT_FALSE(net::shields_enabled());
  EXPECT_FALSE(check("https://ads.example.com/x.png"));
  // Still 2, as the check made while the shields were off was not added.
  EXPECT_EQ(net::shields_counts().allowed, 2u);
  // A new install switches them on and starts afresh.
  net::install_filter_engine(lists);
  EXPECT_TRUE(net::shields_enabled());
  EXPECT_EQ(net::shields_counts().blocked + net::shields_counts().allowed, 0u);
}

TEST_F(Shields, KeepsAtMost512LogEntriesPerDocument) {
  install({"||ads.example.com^"});
  net::shields_set_document(parsed("https://page.test/"));
  // One block more than the cap: the paths run from 0 to 512, and the request past the cap must
  // still be refused.
  for (int i = 0; i < 513; ++i) {
    EXPECT_TRUE(check("https://ads.example.com/" + std::to_string(i)));
  }
  // The blocked count stops together with the log, although 513 requests were refused.
  EXPECT_EQ(net::shields_counts().blocked, 512u);
  // A full log drops the newcomer and keeps the older entries: the last one is 511, and 512 was
  // never stored.
  EXPECT_EQ(net::shields_recent_blocks().back().url, "https://ads.example.com/511");
  // Setting the document again clears the counts, even when only the path differs.
  net::shields_set_document(parsed("https://page.test/next"));
  EXPECT_EQ(net::shields_counts().blocked, 0u);
}

TEST_F(Shields, UncloaksFirstPartySiblingsThroughTheirCnameChain) {
  TrackerZone zone;
  UncloakAllowed allowed;
  install({"||tracker.example.net^"});
  net::shields_set_document(parsed("https://site.test/"));
  // The host itself matches no rule. The responder answers m.site.test with a CNAME to
  // tracker.example.net, that name matches, and the reported rule gets the chain's name as a
  // suffix. User, port, query and fragment must not disturb the lookup and stay in the logged URL.
  EXPECT_EQ(check("https://user@m.site.test:8443/p.png?q#f"), "||tracker.example.net^ (via CNAME tracker.example.net)");
  const auto log = net::shields_recent_blocks();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].url, "https://user@m.site.test:8443/p.png?q#f");
  EXPECT_EQ(log[0].rule, "||tracker.example.net^ (via CNAME tracker.example.net)");
  // The page's own host and other sites are never looked up.
  const int before = zone.responder.queries();
  EXPECT_FALSE(check("https://site.test/a.png"));
  // "mother.test" begins with "m", so a lookup would have led to the tracker and a block. Passing
  // shows that only hosts under the document's site are uncloaked.
  EXPECT_FALSE(check("https://mother.test/a.png"));
  EXPECT_EQ(zone.responder.queries(), before);
}

TEST_F(Shields, SpendsABudgetOf16LookupsPerDocument) {
  TrackerZone zone;
  UncloakAllowed allowed;
  install({"||nothing-matches.test^"});
  net::shields_set_document(parsed("https://site.test/"));
  // Twenty different names, so no answer can come from the cache. budget0 to budget15 use up the
  // budget, and budget16 to budget19 pass without a query.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(check("https://budget" + std::to_string(i) + ".site.test/x"));
  EXPECT_EQ(zone.responder.queries(), 16);
  // Requests beyond the budget are still counted as allowed.
  EXPECT_EQ(net::shields_counts().allowed, 20u);
  // A cached chain still costs a unit.
  net::shields_set_document(parsed("https://site.test/"));
  // budget0 is cached from the first loop, so these checks send nothing yet use all 16 units.
  // budget19, never looked up so far, then finds no budget left and the total stays at 16.
  for (int i = 0; i < 17; ++i) check("https://budget0.site.test/x");
  check("https://budget19.site.test/x");
  EXPECT_EQ(zone.responder.queries(), 16);
  net::shields_set_document(parsed("https://site.test/"));
  // With a fresh budget budget19 is queried at last, which also proves that it was not cached
  // before.
  check("https://budget19.site.test/x");
  EXPECT_EQ(zone.responder.queries(), 17);
}

TEST_F(Shields, MakesNoLookupWhileUncloakingIsSwitchedOff) {
  TrackerZone zone;
  std::optional<std::string> saved;
  if (const char* value = getenv("OMBRIX_NO_UNCLOAK")) saved = value;
  setenv("OMBRIX_NO_UNCLOAK", "", 1);
  install({"||tracker.example.net^"});
  net::shields_set_document(parsed("https://site.test/"));
  // The name starts with "m", so a lookup would have ended in a block.
  EXPECT_FALSE(check("https://mswitched.site.test/p.png"));
  EXPECT_EQ(zone.responder.queries(), 0);
  // Put back by hand, since UncloakAllowed clears the variable and this test needs it set. The
  // EXPECT checks above do not return early, so this is reached even when they fail.
  if (saved) setenv("OMBRIX_NO_UNCLOAK", saved->c_str(), 1);
  else unsetenv("OMBRIX_NO_UNCLOAK");
}

// The extension is read from the last path segment, without regard to case or query: "app.JS?x=1"
// is a script, while the dot in "/a.b/c" belongs to a directory and gives "other". The Accept text
// is compared with case, so "image/webp" gives an image but "Image/png" does not.
TEST(ShieldsRequestType, GuessesFromExtensionThenAccept) {
  struct Case {
    const char* url;
    const char* accept;
    const char* type;
  } cases[] = {
      {"https://a.test/app.JS?x=1", "", "script"},  {"https://a.test/a.css", "", "stylesheet"},
      {"https://a.test/x.svg", "", "image"},        {"https://a.test/pixel", "image/webp", "image"},
      {"https://a.test/", "text/html,*/*", "document"}, {"https://a.test/a.b/c", "*/*", "other"},
      {"https://a.test/f.woff2", "", "font"},       {"https://a.test/v.m3u8", "", "media"},
      {"https://a.test/p", "Image/png", "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net::request_type_name(net::guess_request_type(parsed(c.url), c.accept)), c.type) << c.url;
  }
}

}  // namespace
