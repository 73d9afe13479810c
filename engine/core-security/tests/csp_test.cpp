// Content Security Policy parsing and checks.
#include <gtest/gtest.h>

#include "security/csp.h"

namespace {

using security::CspDirectiveKind;
using security::CspPolicy;
using security::CspSource;
using Outcome = security::CspVerdict::Outcome;

// Policy text is parsed into directives and source expressions, and URLs and inline code are then
// checked against the result. script_url and inline_check parse one enforced policy per call and
// keep only the outcome, so their cases share no state, while the list test grows one vector
// between its checks. A URL that fails to parse is recorded as a failure, and an empty Url goes on
// in its place, so the test runs on and may report a second mismatch.
url::Url u(const char* text) {
  auto parsed = url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(url::Url{});
}

TEST(CspParse, Directives) {
  // Text with nothing between its separators yields no directive at all, rather than one with an
  // empty name.
  EXPECT_TRUE(CspPolicy::parse("", false).directives.empty());
  EXPECT_TRUE(CspPolicy::parse(" \t ", false).directives.empty());
  EXPECT_TRUE(CspPolicy::parse(";;;", false).directives.empty());

  // Four pieces give three directives. Names are lowered before they are compared, so the second
  // script-src is a duplicate of SCRIPT-SRC and its * is dropped. A tab parts a name from its
  // sources just as a space does.
  auto p = CspPolicy::parse("SCRIPT-SRC 'SELF'; script-src *; img-src; default-src\t'none'", true);
  EXPECT_TRUE(p.report_only);
  // This has to be an ASSERT, since the lines below index into the vector.
  ASSERT_EQ(p.directives.size(), 3u);
  EXPECT_EQ(p.directives[0].name, "script-src");
  ASSERT_EQ(p.directives[0].sources.size(), 1u);
  EXPECT_EQ(p.directives[0].sources[0].kind, CspSource::Kind::Self);
  EXPECT_EQ(p.directives[1].name, "img-src");
  EXPECT_TRUE(p.directives[1].sources.empty());
  EXPECT_EQ(p.directives[2].sources[0].kind, CspSource::Kind::None);

  // The first occurrence wins even when it has no sources.
  auto q = CspPolicy::parse("script-src; script-src 'self'", false);
  ASSERT_EQ(q.directives.size(), 1u);
  EXPECT_TRUE(q.directives[0].sources.empty());
}

TEST(CspParse, SourceExpressions) {
  using K = CspSource::Kind;
  // Keywords and the nonce prefix match in any case, but the nonce value keeps its own. A missing
  // closing quote still gives the nonce AbC. A hash keeps its algorithm name as written, and a
  // trailing colon makes a scheme even of example.com.
  const struct {
    const char* token;
    K kind;
    const char* text;
  } cases[] = {
      {"*", K::Wildcard, ""},
      {"'unsafe-inline'", K::UnsafeInline, ""},
      {"'UNSAFE-EVAL'", K::UnsafeEval, ""},
      {"'strict-dynamic'", K::StrictDynamic, ""},
      {"'nonce-AbC'", K::NonceSource, "AbC"},
      {"'NONCE-AbC", K::NonceSource, "AbC"},
      {"'nonce-'", K::NonceSource, ""},
      {"'SHA256-AbC='", K::HashSource, "SHA256-AbC="},
      {"HTTPS:", K::SchemeSource, "https"},
      {"example.com:", K::SchemeSource, "example.com"},
  };
  for (const auto& c : cases) {
    CspSource s = CspSource::parse(c.token);
    EXPECT_EQ(s.kind, c.kind) << c.token;
    EXPECT_EQ(s.text, c.text) << c.token;
  }

  // Scheme, host and path come out in lower case, the wildcard label stays part of the host, and
  // the port stays text.
  CspSource h = CspSource::parse("HTTPS://*.Example.COM:8443/Path/");
  EXPECT_EQ(h.kind, K::HostSource);
  EXPECT_EQ(h.scheme_part, "https");
  EXPECT_EQ(h.host_part, "*.example.com");
  EXPECT_EQ(h.port_part, "8443");
  EXPECT_EQ(h.path_part, "/path/");

  // Only digits or * make a port, so letters after the colon remain part of the host and port_part
  // stays unset.
  CspSource letters = CspSource::parse("example.com:abc");
  EXPECT_EQ(letters.host_part, "example.com:abc");
  EXPECT_FALSE(letters.port_part);
  // Colons inside the brackets belong to the address; the port starts after the closing bracket.
  CspSource v6 = CspSource::parse("[::1]:8080");
  EXPECT_EQ(v6.host_part, "[::1]");
  EXPECT_EQ(v6.port_part, "8080");
  // An unrecognised quoted token becomes a host source with its quotes kept, instead of failing
  // the parse.
  CspSource unknown = CspSource::parse("'report-sample'");
  EXPECT_EQ(unknown.kind, K::HostSource);
  EXPECT_EQ(unknown.host_part, "'report-sample'");
  EXPECT_EQ(security::parse_source_list("  a  b\tc ").size(), 3u);
}

// The policy is parsed as enforced, so a violation shows as Blocked and not as ReportOnly.
Outcome script_url(const char* policy, const char* target, const char* page = "http://page.test/") {
  return CspPolicy::parse(policy, false).check_url(CspDirectiveKind::ScriptSrc, u(target), u(page)).outcome;
}

TEST(CspCheck, Urls) {
  const struct {
    // With neither script-src nor default-src present, scripts are allowed; a script-src without
    // sources matches nothing and blocks. *.example.com takes one or more extra labels but not
    // example.com itself. A lone * takes ftp but neither data: nor blob:.
    const char* policy;
    // A source without a port accepts the default port of the target's scheme, so 443 passes over
    // https and 8443 needs an explicit port or :*. A path ending in a slash matches as a prefix,
    // any other path must be equal, and case counts: /Lib/a.js does not match /lib/.
    const char* target;
    // A host source without a scheme depends on the page's: from an http page https also passes,
    // but from an https page http does not. 'self' is stricter here, and refuses the https twin of
    // an http page.
    const char* page;
    Outcome outcome;
  } cases[] = {
      {"img-src 'none'", "http://x/", "http://page.test/", Outcome::Allowed},
      {"default-src 'none'", "http://page.test/a.js", "http://page.test/", Outcome::Blocked},
      {"script-src *.example.com", "http://a.example.com/", "http://page.test/", Outcome::Allowed},
      {"script-src *.example.com", "http://a.b.example.com/", "http://page.test/", Outcome::Allowed},
      {"script-src *.example.com", "http://example.com/", "http://page.test/", Outcome::Blocked},
      {"script-src cdn.test", "https://cdn.test/", "http://page.test/", Outcome::Allowed},
      {"script-src cdn.test", "http://cdn.test/", "https://page.test/", Outcome::Blocked},
      {"script-src 'self'", "https://page.test/", "http://page.test/", Outcome::Blocked},
      {"script-src 'self'", "http://page.test:81/", "http://page.test/", Outcome::Blocked},
      {"script-src 'self'", "http://page.test/x.js", "http://page.test/", Outcome::Allowed},
      {"script-src cdn.test", "https://cdn.test:443/", "https://page.test/", Outcome::Allowed},
      {"script-src cdn.test", "https://cdn.test:8443/", "https://page.test/", Outcome::Blocked},
      {"script-src cdn.test:*", "https://cdn.test:8443/", "https://page.test/", Outcome::Allowed},
      {"script-src cdn.test:443", "https://cdn.test/", "https://page.test/", Outcome::Allowed},
      {"script-src cdn.test/lib/", "http://cdn.test/lib/a/b.js", "http://page.test/", Outcome::Allowed},
      {"script-src cdn.test/lib.js", "http://cdn.test/lib.js", "http://page.test/", Outcome::Allowed},
      {"script-src cdn.test/lib.js", "http://cdn.test/lib.js/x", "http://page.test/", Outcome::Blocked},
      {"script-src cdn.test/lib/", "http://cdn.test/Lib/a.js", "http://page.test/", Outcome::Blocked},
      {"script-src *", "data:text/javascript,1", "http://page.test/", Outcome::Blocked},
      {"script-src *", "blob:http://page.test/x", "http://page.test/", Outcome::Blocked},
      {"script-src *", "ftp://h/x", "http://page.test/", Outcome::Allowed},
      {"script-src https:", "https://any.test/", "http://page.test/", Outcome::Allowed},
      {"script-src https:", "http://any.test/", "http://page.test/", Outcome::Blocked},
      {"script-src https://cdn.test", "http://cdn.test/", "http://page.test/", Outcome::Blocked},
      {"script-src", "http://page.test/", "http://page.test/", Outcome::Blocked},
  };
  for (const auto& c : cases)
    EXPECT_EQ(script_url(c.policy, c.target, c.page), c.outcome) << c.policy << " / " << c.target << " on " << c.page;
}

TEST(CspCheck, FallbackChainsAndVerdictNames) {
  // frame-src tries child-src before default-src; the other order would hit 'none' and block
  // a.test.
  auto frame = CspPolicy::parse("child-src a.test; default-src 'none'", false);
  EXPECT_EQ(frame.check_url(CspDirectiveKind::FrameSrc, u("http://a.test/"), u("http://p/")).outcome,
            Outcome::Allowed);
  // With no worker-src or child-src in the policy, script-src answers for workers ahead of
  // default-src.
  auto worker = CspPolicy::parse("script-src a.test; default-src 'none'", false);
  EXPECT_EQ(worker.check_url(CspDirectiveKind::WorkerSrc, u("http://a.test/"), u("http://p/")).outcome,
            Outcome::Allowed);
  auto refused = worker.check_url(CspDirectiveKind::WorkerSrc, u("http://b.test/"), u("http://p/"));
  EXPECT_EQ(refused.outcome, Outcome::Blocked);
  // The verdict names the directive that was asked for, not the script-src that supplied the
  // sources.
  EXPECT_EQ(refused.directive, "worker-src");
  auto via_default = CspPolicy::parse("default-src 'none'", false)
                         .check_url(CspDirectiveKind::ScriptSrc, u("http://p/"), u("http://p/"));
  EXPECT_EQ(via_default.directive, "script-src");
}

// An absent nonce or hash is nullopt, which is distinct from one that is present but empty.
Outcome inline_check(const char* policy, std::optional<std::string_view> nonce,
                     std::optional<std::string_view> hash = std::nullopt) {
  return CspPolicy::parse(policy, false).check_inline(CspDirectiveKind::ScriptSrc, nonce, hash).outcome;
}

TEST(CspCheck, Inline) {
  EXPECT_EQ(inline_check("img-src 'none'", std::nullopt), Outcome::Allowed);
  EXPECT_EQ(inline_check("script-src 'unsafe-inline'", std::nullopt), Outcome::Allowed);
  EXPECT_EQ(inline_check("script-src 'unsafe-inline' 'nonce-abc'", "abc"), Outcome::Allowed);
  // A nonce in the list switches 'unsafe-inline' off, so inline code without the matching nonce is
  // blocked.
  EXPECT_EQ(inline_check("script-src 'unsafe-inline' 'nonce-abc'", std::nullopt), Outcome::Blocked);
  EXPECT_EQ(inline_check("script-src 'nonce-abc'", "ABC"), Outcome::Blocked);
  EXPECT_EQ(inline_check("script-src 'nonce-'", ""), Outcome::Allowed);
  // 'self' speaks for URLs only and permits no inline code.
  EXPECT_EQ(inline_check("script-src 'self'", std::nullopt), Outcome::Blocked);
  // Hash sources: the algorithm name in any case, the digest exactly.
  EXPECT_EQ(inline_check("script-src 'SHA256-AbC='", std::nullopt, "sha256-AbC="), Outcome::Allowed);
  EXPECT_EQ(inline_check("script-src 'sha256-AbC='", std::nullopt, "SHA256-AbC="), Outcome::Allowed);
  EXPECT_EQ(inline_check("script-src 'sha256-AbC='", std::nullopt, "sha256-abc="), Outcome::Blocked);
  // A hash source disables 'unsafe-inline' just as a nonce does.
  EXPECT_EQ(inline_check("script-src 'sha256-AbC=' 'unsafe-inline'", std::nullopt, "sha256-x"), Outcome::Blocked);
}

TEST(CspCheck, PolicyLists) {
  std::vector<CspPolicy> list = {CspPolicy::parse("script-src 'none'", true), CspPolicy::parse("script-src *", false)};
  // The report-only policy is violated and the enforced one passes, so the load is reported but
  // not blocked.
  EXPECT_EQ(CspPolicy::allows_url(list, CspDirectiveKind::ScriptSrc, u("http://x/"), u("http://p/")).outcome,
            Outcome::ReportOnly);
  // Once an enforced policy refuses as well, Blocked outranks the ReportOnly of the policy behind
  // it.
  list.insert(list.begin(), CspPolicy::parse("script-src 'none'", false));
  auto v = CspPolicy::allows_url(list, CspDirectiveKind::ScriptSrc, u("http://x/"), u("http://p/"));
  EXPECT_EQ(v.outcome, Outcome::Blocked);
  EXPECT_EQ(v.directive, "script-src");
  EXPECT_EQ(CspPolicy::allows_inline({}, CspDirectiveKind::ScriptSrc, std::nullopt, std::nullopt).outcome,
            Outcome::Allowed);
  // No policy in the list has style-src or default-src, so none of them restricts inline styles.
  EXPECT_EQ(CspPolicy::allows_inline(list, CspDirectiveKind::StyleSrc, std::nullopt, std::nullopt).outcome,
            Outcome::Allowed);
}

TEST(CspCheck, DefaultPorts) {
  EXPECT_EQ(security::default_port_text("ftp"), "21");
  EXPECT_EQ(security::default_port_text("ws"), "80");
  EXPECT_EQ(security::default_port_text("wss"), "443");
  // The lookup expects a lower-case scheme; other spellings and unknown schemes give empty text.
  EXPECT_EQ(security::default_port_text("HTTP"), "");
  EXPECT_EQ(security::default_port_text("foo"), "");
}

}  // namespace
