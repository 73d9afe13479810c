// External script sources from a loopback server: a 200 answer is the
// script's text, a 404 page is a load failure at the script's place, and the
// list keeps document order with the inline scripts.
#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "loopback.h"
#include "shot/page_scripts.h"

namespace script_sources_test {

using Reply = loopback::ScriptedServer::Reply;

std::string http_reply(int status, std::string_view body, std::string_view extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" + std::string(extra) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

Reply answer(const std::string& request, int, int) {
  if (request.starts_with("GET /ok.js ")) return {http_reply(200, "ok()"), true};
  if (request.starts_with("GET /moved.js ")) return {http_reply(302, "", "Location: /ok.js\r\n"), true};
  return {http_reply(404, "<!doctype html><h1>Not Found</h1>"), true};
}

TEST(ScriptSources, StatusDecidesWhetherABodyIsAScript) {
  loopback::ScriptedServer server(answer);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  js::store_page_string(base + "/page.html");
  js::set_script_fetcher(shot::fetch_script_response);
  js::reset_script_source_count();
  EXPECT_EQ(js::fetch_script_source("ok.js").value_or("(error)"), "ok()");
  EXPECT_EQ(js::fetch_script_source("/moved.js").value_or("(error)"), "ok()");
  base::Result<std::string> gone = js::fetch_script_source(base + "/gone.js");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), "script load failed: status 404");

  const dom::Document doc =
      html::parse_document("<script>first()</script><script src=gone.js></script><script src=ok.js></script>"
                           "<script>last()</script>");
  shot::ScriptsWithSources list = shot::collect_scripts_with_sources(doc);
  ASSERT_EQ(list.scripts.size(), 4u);
  EXPECT_EQ(list.scripts[0].text, "first()");
  EXPECT_EQ(list.scripts[1].url.value_or(""), "gone.js");
  EXPECT_EQ(list.scripts[2].text, "ok()");
  EXPECT_EQ(list.scripts[3].text, "last()");
  ASSERT_EQ(list.failures.size(), 1u);
  EXPECT_EQ(list.failures[0].index, 1u);
  EXPECT_EQ(list.failures[0].error, "script load failed: status 404");
  EXPECT_TRUE(list.failures[0].node.has_value());
  // The list without sources leaves external scripts out.
  EXPECT_EQ(shot::collect_scripts(doc, {}).size(), 2u);
  js::set_script_fetcher(nullptr);
  js::store_page_string("about:blank");
}

}  // namespace script_sources_test
