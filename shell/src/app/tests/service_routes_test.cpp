// The service commands as the dispatcher runs them, against a loopback
// server the test starts (OMBRIX_SERVICE_BASE points the service host at it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "service_peer.h"
#include "service_routes.h"

namespace {

// Turns the JSON text into a value and passes it with the name and context to
// app::run_service_command. Text that does not parse returns the parser's error before a command
// runs. The context is empty by default; a test that installs something gives it a data directory.
base::Result<std::string> run(std::string_view name, std::string_view args, const app::ServiceContext& context = {}) {
  auto parsed = base::parse_json(args);
  if (!parsed) return std::unexpected(parsed.error());
  return app::run_service_command(name, *parsed, context);
}

TEST(ServiceRoutes, ArgumentsProcessStatsAndTabMemory) {
  EXPECT_TRUE(app::is_service_command("plugin:updater|check"));
  EXPECT_FALSE(app::is_service_command("create_tab"));
  // A refusal names the key and the command, then the cause. A number in place of a string is
  // quoted by value (found 7), a string in place of an array by its type (found string).
  EXPECT_EQ(run("fetch_feed", "{}").error(), "invalid args `url` for command `fetch_feed`: command fetch_feed missing required key url");
  EXPECT_EQ(run("fetch_feed", R"({"url":7})").error(), "invalid args `url` for command `fetch_feed`: expected string, found 7");
  EXPECT_EQ(run("fetch_feeds", R"({"urls":"x"})").error(), "invalid args `urls` for command `fetch_feeds`: expected array, found string");
  EXPECT_EQ(run("fetch_feeds", R"({"urls":[1]})").error(), "invalid args `urls` for command `fetch_feeds`: expected string, found 1");
  EXPECT_EQ(run("fetch_feeds", R"({"urls":[]})"), base::Result<std::string>("[]"));
  EXPECT_EQ(run("report_browser_stats", "{}").error(), "invalid args `payload` for command `report_browser_stats`: command report_browser_stats missing required key payload");
  EXPECT_EQ(run("tab_memory", "{}"), base::Result<std::string>("[]"));
  auto stats = run("memory_stats", "{}");
  ASSERT_TRUE(stats) << stats.error();
  auto json = base::parse_json(*stats);
  ASSERT_TRUE(json);
  const base::JsonValue* rows = json->find("processes");
  ASSERT_TRUE(rows && rows->is_array() && !rows->array.empty()) << *stats;
  // The rows are not assumed to be in an order, so one match anywhere is enough: the kind and this
  // process's pid must be on the same row.
  bool own = false;
  for (const base::JsonValue& row : rows->array)
    own |= row.find("kind")->string == "Browser UI" && row.find("pid")->number == static_cast<double>(getpid());
  EXPECT_TRUE(own) << *stats;
}

TEST(ServiceRoutes, UpdaterAgainstTheService) {
  service_peer::Peer peer;
  if (!peer.started()) GTEST_SKIP() << "no loopback server";
  setenv("OMBRIX_SERVICE_BASE", peer.base().c_str(), 1);
  peer.write("version.json", R"({"version":"0.1.1000","url":"https://ombrix.app/browser/"})");
  // The service sent only a version and a url; the answer still has all five keys, the other three
  // as empty strings.
  EXPECT_EQ(run("check_browser_update", "{}"),
            base::Result<std::string>(
                R"({"version":"0.1.1000","notes":"","url":"https://ombrix.app/browser/","macos":"","windows":""})"));
  peer.write("release.json", R"({"version":"0.1.190","platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})");
  // Null means there is no update to offer. As text 0.1.190 sorts after 0.1.1000, so the two rank
  // rightly only when compared number by number.
  EXPECT_EQ(run("plugin:updater|check", "{}"), base::Result<std::string>("null"));
  // A package that the configured key did not sign is not staged.
  peer.write("pkg.bin", "package");
  peer.write("release.json", R"({"version":"0.1.1000","platforms":{"linux-x86_64":{"url":")" +
                                 peer.url("/files/pkg.bin") + R"(","signature":"bad"}}})");
  loopback::TempDir data;
  auto install = run("plugin:updater|download_and_install", "{}", {data.path().string()});
  ASSERT_FALSE(install);
  EXPECT_TRUE(install.error().starts_with("package refused: ")) << install.error();
  // The refusal must come before anything is written: even the updates directory is absent.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "updates"));
}

}  // namespace
