// Network lines: parsing, options, tokens and the engine's counts.
#include <gtest/gtest.h>

#include "adblock/engine.h"

namespace {

using adblock::NetworkRule;
using adblock::RequestType;
using adblock::RuleAnchor;

TEST(NetworkRule, ParsesPatternsAnchorsAndOptions) {
  // One line uses every part of the syntax at once. The outer spaces go; the pattern and the
  // domains are lower-cased for matching, while the text keeps its case for reports. The "|"
  // before "$" is the end anchor, and the ones inside the domain option separate its entries.
  auto r = NetworkRule::parse("  @@||Example.ORG/Ads*^x|$script,~image,third-party,domain=A.example|~b.A.example  ");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->exception);
  EXPECT_EQ(r->anchor, RuleAnchor::HostAnchor);
  EXPECT_TRUE(r->end_anchor);
  EXPECT_EQ(r->pattern, "example.org/ads*^x");
  // Segments are the pieces between stars; "^" stays inside its piece.
  EXPECT_EQ(r->segments, (std::vector<std::string>{"example.org/ads", "^x"}));
  EXPECT_EQ(r->text, "@@||Example.ORG/Ads*^x|$script,~image,third-party,domain=A.example|~b.A.example");
  EXPECT_EQ(r->options.types, std::vector<RequestType>{RequestType::Script});
  EXPECT_EQ(r->options.excluded_types, std::vector<RequestType>{RequestType::Image});
  EXPECT_EQ(r->options.party, adblock::Party::ThirdPartyOnly);
  EXPECT_EQ(r->options.include_domains, std::vector<std::string>{"a.example"});
  EXPECT_EQ(r->options.exclude_domains, std::vector<std::string>{"b.a.example"});

  // A leading star and a doubled star each leave an empty segment.
  EXPECT_EQ(NetworkRule::parse("*a**b")->segments, (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_EQ(NetworkRule::parse("|https://")->anchor, RuleAnchor::StartAnchor);
  // With nothing before the "$" there is no pattern to restrict, so the whole line is the pattern.
  EXPECT_EQ(NetworkRule::parse("$script")->pattern, "$script");
  EXPECT_TRUE(NetworkRule::parse("ads$")->options.types.empty());
  // The exception mark is two "@" signs; a single one is an ordinary pattern byte.
  EXPECT_EQ(NetworkRule::parse("@")->pattern, "@");
  EXPECT_EQ(NetworkRule::parse("example.org#%#log()")->pattern, "example.org#%#log()");
  EXPECT_TRUE(NetworkRule::parse("x$~important")->options.important);
  EXPECT_EQ(NetworkRule::parse("x$~third-party")->options.party, adblock::Party::FirstPartyOnly);
  // The later party option replaces the earlier one.
  EXPECT_EQ(NetworkRule::parse("x$third-party,1p")->options.party, adblock::Party::FirstPartyOnly);
  EXPECT_EQ(NetworkRule::parse("x$~script")->options.excluded_types, std::vector<RequestType>{RequestType::Script});
  EXPECT_TRUE(NetworkRule::parse("@@||example.org^$elemhide")->options.hide);
}

TEST(NetworkRule, RefusedAndIgnoredLines) {
  // No rule comes from comments, headers, element hiding lines, marks with no pattern left,
  // patterns with a slash at both ends, or options that are unknown or carry an unsupported value.
  // Option names are case-sensitive, so "Script" is refused.
  for (const char* line : {"", "! comment", "[Adblock Plus 2.0]", "example.org##.ad", "example.org#@#.ad",
                           "example.org#?#.ad:has-text(x)", "||", "|", "@@", "/banner/ad/", "/ad/",
                           "||example.org^$redirect=noop.js", "||example.org^$csp=script-src 'none'",
                           "||example.org^$removeparam=utm_source", "||example.org^$Script", "x$domain",
                           "||a^$image,foo##bar"})
    EXPECT_FALSE(NetworkRule::parse(line).has_value()) << line;
  // "removeparam" and "redirect" are refused above with a value and accepted here without one.
  // Spaces around option names are allowed, and a lone leading slash does not make the pattern a
  // slash-enclosed one.
  for (const char* line : {"/a", "||example.org^$removeparam", "||example.org^$redirect", "||example.org^$badfilter",
                           "||example.org^$popup", "||x^$ css , 3p"})
    EXPECT_TRUE(NetworkRule::parse(line).has_value()) << line;
}

TEST(FilterEngine, CountsAndFiling) {
  const std::string texts[] = {
      "! only comments\n\n[Adblock]\nexample.org##.ad\n#@#.x\n",
      "||\n|\n@@\n/banner/ad/\n@@||example.org^$elemhide\n||x^$generichide\n-ad-\n/ads/banner\nbanner\n"
      "@@/ads/x\r\n||y^\n",
  };
  const adblock::FilterEngine e = adblock::FilterEngine::parse(texts);
  // The six are "||", "|", "@@", "/banner/ad/" and the two hiding options, which parse as rules
  // but are not filed. Comments, headers, blank lines and element hiding lines are not counted as
  // skipped.
  EXPECT_EQ(e.skipped_count, 6u);
  // Three generic rules, one blocking rule and one exception, both of the latter under "ads".
  EXPECT_EQ(e.rule_count, 5u);
  // "-ad-" has no token; "banner" and "||y^" no token their patterns delimit.
  ASSERT_EQ(e.generic_rules.size(), 3u);
  EXPECT_EQ(e.generic_rules[0].text, "-ad-");
  EXPECT_EQ(e.generic_rules[1].text, "banner");
  // In "/ads/banner" only "ads" is delimited on both sides.
  ASSERT_TRUE(e.rules_by_token.contains("ads"));
  EXPECT_EQ(e.rules_by_token.at("ads")[0].text, "/ads/banner");
  EXPECT_FALSE(e.rules_by_token.contains("banner"));
  // The line ended in CR LF, and no CR is left in the text.
  EXPECT_EQ(e.exceptions_by_token.at("ads")[0].text, "@@/ads/x");

  // The rarest indexable token wins: "ads" cut off in two rules does not count
  // there, so "/img/ads/x" goes under "ads" (1) rather than "img" (2).
  const std::string rarest[] = {"/img/ads/x\nads*\nads*x\n/img/y^\n||t.test/pix*\n"};
  // Counted tokens are "img" twice, "ads" once and "test" once. "pix" is followed by a star and
  // may run on, so it is not counted and its rule goes under "test". "ads*" and "ads*x" have no
  // usable token and make up the two generic rules.
  const adblock::FilterEngine r = adblock::FilterEngine::parse(rarest);
  ASSERT_TRUE(r.rules_by_token.contains("ads"));
  EXPECT_EQ(r.rules_by_token.at("ads")[0].text, "/img/ads/x");
  EXPECT_EQ(r.rules_by_token.at("img")[0].text, "/img/y^");
  EXPECT_EQ(r.rules_by_token.at("test")[0].text, "||t.test/pix*");
  EXPECT_EQ(r.generic_rules.size(), 2u);

  const std::string only_comments[] = {"! a\n\n[b]\nx.org##.y\n"};
  const adblock::FilterEngine empty = adblock::FilterEngine::parse(only_comments);
  EXPECT_EQ(empty.rule_count, 0u);
  EXPECT_EQ(empty.skipped_count, 0u);
}

TEST(Tokens, TokenizeAndBestToken) {
  // Runs shorter than three bytes ("t", "1", "41") are dropped. "%" may continue a token but not
  // start one, so "a%20bc" stays whole while "%41" yields nothing.
  const std::string text = "https://t.test/banners/1.png?a%20bc=%41";
  auto tokens = adblock::tokenize(text);
  EXPECT_EQ(tokens, (std::vector<std::string_view>{"https", "test", "banners", "png", "a%20bc"}));
  adblock::TokenCounts counts{{"https", 5}, {"test", 1}, {"banners", 1}};
  // "png" and "a%20bc" are both unseen; the earlier one wins because a later token must be
  // strictly rarer.
  EXPECT_EQ(adblock::best_token(tokens, counts), "png");  // unseen counts as zero
  counts["png"] = 9;
  counts["a%20bc"] = 9;
  // "test" and "banners" tie at 1, and again the earlier one is kept.
  EXPECT_EQ(adblock::best_token(tokens, counts), "test");
}

TEST(Tokens, IndexTokensAreDelimitedOnBothSides) {
  // A token at either end of the pattern needs an anchor there: "ads^" loses "ads", "/ads^" keeps
  // it. In "/%2fads/1" the byte before "2fads" is "%", which a URL token may hold, so the token
  // could begin earlier in the URL and is dropped.
  const struct {
    const char* line;
    std::vector<std::string_view> tokens;
  } cases[] = {
      {"||schibsted.com/autoTracker", {"schibsted", "com"}},
      {"/stat/count", {"stat"}},
      {"||p0.com/1x1", {"com"}},
      {"|https://a.test/ads|", {"https", "test", "ads"}},
      {"||example.org^", {"example", "org"}},
      {"/ads^", {"ads"}},
      {"ads^", {}},
      {"/ads*banner/x", {}},
      {"*/ads/*", {"ads"}},
      {"/x%2fads/1", {"x%2fads"}},
      {"/%2fads/1", {}},
      {"-ad-", {}},
  };
  // Reused between cases. The views point into the current rule's pattern and must not be read
  // after that rule is gone; the next call clears them first.
  std::vector<std::string_view> tokens;
  for (const auto& c : cases) {
    const auto rule = adblock::NetworkRule::parse(c.line);
    ASSERT_TRUE(rule.has_value()) << c.line;
    adblock::index_tokens_into(*rule, tokens);
    EXPECT_EQ(tokens, c.tokens) << c.line;
  }
}

}  // namespace
