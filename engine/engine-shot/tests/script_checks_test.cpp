// A served page's script list: run order of classic, defer and module
// scripts, the Content Security Policy of the response headers and of
// <meta> elements, integrity checks against openssl digests, and module
// graphs (a cycle, a bare specifier, a dynamic import, a refused import)
// that run through the page entry.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "loader_sites.h"
#include "shot/load_page.h"
#include "shot/module_graph.h"
#include "shot/page_scripts.h"

namespace script_checks_test {

std::string percent_encoded(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// "ALGORITHM-BASE64" of a file, computed by openssl.
std::string openssl_token(const std::filesystem::path& file, std::string_view algorithm) {
  const std::string command = "openssl dgst -" + std::string(algorithm) + " -binary '" + file.string() + "' | base64 -w0";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
  }
  return std::string(algorithm) + "-" + out;
}

class ScriptChecks : public loader_sites::ScriptedSiteSuite {
 protected:
  struct Listed {
    std::vector<std::string> entries;  // "kind url" (url "-" for none)
    std::string err;
    shot::LoadedPage page;
  };
  static Listed listed(const std::string& path) {
    Listed out;
    testing::internal::CaptureStderr();
    auto page = shot::load_page(site->url(path), 800);
    out.err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(page) << (page ? "" : page.error());
    if (!page) return out;
    const std::string origin = site->url("");
    for (const shot::PageScript& s : page->scripts) {
      std::string url = s.url.value_or("-");
      if (url.starts_with(origin)) url = url.substr(origin.size());
      out.entries.push_back(std::string(shot::script_kind_name(s.kind)) + " " + url);
    }
    out.page = std::move(*page);
    return out;
  }
  // The page's scripts run; the body's data-log attribute afterwards.
  static std::string run_log(const shot::LoadedPage& page) {
    std::string log;
    base::run_with_stack(base::kEngineThreadStack, [&] {
      auto vm = js::run_page_scripts(page.document, shot::run_list(page.scripts));
      {
        auto doc = page.document->borrow();
        std::vector<size_t> all;
        doc->descendants(doc->root(), all);
        for (size_t n : all)
          if (doc->tag(n) == "body") log = std::string(doc->get_attribute(n, "data-log").value_or(""));
      }
      js::end_page(std::move(vm));
    });
    return log;
  }
};

constexpr std::string_view kLog =
    "function log(t){document.body.setAttribute('data-log',(document.body.getAttribute('data-log')||'')+t)}";

TEST_F(ScriptChecks, ClassicDeferAndModuleScriptsListInRunOrderAndRun) {
  site->write("order/lib.js", std::string(kLog));
  site->write("order/ext.js", "log('e')");
  site->write("order/late.js", "log('d')");
  site->write("order/m.js", "import {v} from './dep.js'; log('m' + v);");
  site->write("order/dep.js", "export const v = 7; log('p');");
  site->write("order/page.html",
              "<body><script src=lib.js></script><script type=module src=m.js></script>"
              "<script defer src=late.js></script><script>log('i')</script><script src=ext.js></script>"
              "<script src=broken.js></script><script>if (</script>");
  site->write("order/broken.js", "let = ;");
  const Listed l = listed("/order/page.html");
  EXPECT_EQ(l.entries, (std::vector<std::string>{"classic /order/lib.js", "classic -", "classic /order/ext.js",
                                                  "module -", "module /order/dep.js", "module /order/m.js",
                                                  "defer /order/late.js"}));
  EXPECT_NE(l.err.find("engine: skipping unparseable script " + site->url("/order/broken.js") + ": "),
            std::string::npos);
  EXPECT_NE(l.err.find("engine: skipping unparseable script inline script: "), std::string::npos);
  EXPECT_EQ(run_log(l.page), "iepm7d");
}

TEST_F(ScriptChecks, HeaderPoliciesApplyBeforeMetaPoliciesAndBothMustAllow) {
  site->write("csp/a.js", "a()");
  site->write("csp/page.html",
              "<meta http-equiv=Content-Security-Policy content=\"script-src 'self' 'nonce-n1'\">"
              "<script nonce=n1>allowed_by_both()</script><script nonce=n2>wrong_nonce()</script>"
              "<script src=a.js></script><script src=data:,x()></script>");
  const std::string header = percent_encoded("script-src 'self' 'nonce-n1' data:");
  const Listed l = listed("/policy/" + header + "/csp/page.html");
  EXPECT_EQ(l.entries, (std::vector<std::string>{"classic -", "classic /policy/" + header + "/csp/a.js"}));
  EXPECT_EQ(l.page.scripts[0].text, "allowed_by_both()");
  // The header allows data:, the meta policy does not.
  EXPECT_NE(l.err.find("[csp] blocked inline script\n"), std::string::npos);
  EXPECT_NE(l.err.find("[csp] blocked data:,x()\n"), std::string::npos);
}

TEST_F(ScriptChecks, ReportOnlyHeadersBlockNothing) {
  // The /csp/ path sends "script-src 'self'" and "img-src *" enforced and
  // "default-src 'none'" report-only.
  site->write("ro.html", "<script src=ro.js></script><script>inline()</script>");
  site->write("ro.js", "ext()");
  const Listed l = listed("/csp/ro.html");
  EXPECT_EQ(l.entries, (std::vector<std::string>{"classic /csp/ro.js"}));
  EXPECT_EQ(l.err, "[csp] blocked inline script\n");
}

TEST_F(ScriptChecks, IntegrityGoodBadAndUnknownAlgorithm) {
  site->write("sri/s.js", "ran()");
  const std::filesystem::path file = site->root() / "sri/s.js";
  const std::string sha384 = openssl_token(file, "sha384");
  ASSERT_GT(sha384.size(), 60u);
  const std::string bad = "sha256-deadbeefdeadbeefdeadbeefdeadbeefdeadbeefdead";
  site->write("sri/page.html", "<script src=s.js?good integrity='" + sha384 + "'></script>"
                               "<script src=s.js?bad integrity='" + bad + "'></script>"
                               "<script src=s.js?unknown integrity='foo666-abc'></script>"
                               "<script src=s.js?strongest integrity='" + openssl_token(file, "sha512") + " " + bad +
                               "'></script>");
  const Listed l = listed("/sri/page.html");
  EXPECT_EQ(l.entries, (std::vector<std::string>{"classic /sri/s.js?good", "classic /sri/s.js?unknown",
                                                  "classic /sri/s.js?strongest"}));
  EXPECT_EQ(l.err, "[sri] REFUSED " + site->url("/sri/s.js?bad") +
                       ": delivered bytes do not match the pinned hash (expected " + sha384 + ", page asked for " +
                       bad + ")\n");
}

TEST_F(ScriptChecks, ModuleGraphsCutCyclesSkipBareSpecifiersAndImportDynamically) {
  site->write("mod/lib.js", std::string(kLog));
  site->write("mod/a.js", "import {b} from './b.js'; export const a = 'A'; log('a' + b);"
                          "import('./b.js').then(ns => log('dyn' + ns.b));"
                          "import('./never.js').catch(e => log('no'));");
  site->write("mod/b.js", "import {a} from './a.js'; import 'lodash'; export const b = 'B'; log('b' + a);");
  site->write("mod/page.html",
              "<body><script src=lib.js></script><script type=module src=a.js></script>"
              "<script type=module>import {a} from './a.js'; log('inline' + a + import.meta.url.length);</script>");
  const Listed l = listed("/mod/page.html");
  EXPECT_EQ(l.entries,
            (std::vector<std::string>{"classic /mod/lib.js", "module -", "module /mod/b.js", "module /mod/a.js",
                                      "module /mod/b.js", "module /mod/a.js", "module /mod/page.html#inline-module-2"}));
  EXPECT_NE(l.err.find("[modules] bare specifier \"lodash\" in " + site->url("/mod/b.js") +
                       " needs an import map; skipped\n"),
            std::string::npos);
  // B runs before A and reads nothing of it the first time (the cycle is cut
  // at its back edge); the second graph runs both again. A dynamic import
  // of a module that ran resolves, of any other rejects.
  const std::string inline_url = site->url("/mod/page.html#inline-module-2");
  EXPECT_EQ(run_log(l.page), "bundefinedaBdynBnobAaBdynBnoinlineA" + std::to_string(inline_url.size()));
}

TEST_F(ScriptChecks, AModuleRootIsCheckedOnceAndARefusedImportRejectsItsGraph) {
  site->write("modcsp/lib.js", std::string(kLog));
  site->write("modcsp/ok.js", "log('ok');");
  site->write("modcsp/page.html",
              "<meta http-equiv=Content-Security-Policy content=\"script-src 'self'\">"
              "<body><script src=lib.js></script><script type=module src=ok.js integrity='sha256-AAAA'></script>"
              "<script type=module src=bad.js></script>");
  const std::string bad_import = "data:text/javascript,log('x')";
  site->write("modcsp/bad.js", "import \"" + bad_import + "\"; log('bad');");
  const Listed l = listed("/modcsp/page.html");
  EXPECT_EQ(l.entries, (std::vector<std::string>{"classic /modcsp/lib.js", "module -"}));
  EXPECT_NE(l.err.find("[sri] REFUSED " + site->url("/modcsp/ok.js")), std::string::npos);
  EXPECT_NE(l.err.find("[csp] blocked " + bad_import + "\n"), std::string::npos);
  // Each module root was fetched once, by the batch.
  EXPECT_EQ(site->count("/modcsp/ok.js"), 1);
  EXPECT_EQ(site->count("/modcsp/bad.js"), 1);
}

}  // namespace script_checks_test
