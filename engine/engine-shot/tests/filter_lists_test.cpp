// Content blocking set-up: the build from the built-in and cached lists, the
// refresh of the subscriptions from a loopback site (".part" then rename, a
// failing download keeping the old copy, other threads still blocked), and
// the element-hiding sheet of a page.
#include "shot/filter_lists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/env.h"
#include "css/style_settings.h"
#include "html/parser.h"
#include "loader_sites.h"
#include "loopback.h"

namespace filter_lists_test {

// The temporary stream closes at the end of the statement, so the file is complete when write
// returns. Binary mode keeps the bytes as given, and an existing file is replaced.
void write(const std::filesystem::path& file, std::string_view bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FilterLists, NoShieldsBuildsNothing) {
  setenv("OMBRIX_NO_SHIELDS", "", 1);
  EXPECT_FALSE(shot::load_filter_lists());
  // The environment belongs to the whole process, so the variable is removed again before other
  // tests load the lists.
  unsetenv("OMBRIX_NO_SHIELDS");
}

TEST(FilterLists, BuildReadsOnlyValidTxtFilesInPathOrder) {
  loopback::TempDir dir;
  const std::filesystem::path d = dir.path();
  // The files are written out of name order, so the expected order comes from sorting. "list.TXT"
  // and the ".part" file fail the match on the ending. "20-bad.txt" is listed, but its bytes are
  // not valid UTF-8 and the build leaves it out.
  write(d / "30-extra.txt", "||extra.test^\n##.extra-ad\n");
  write(d / "10-first.txt", "||first.test^\n");
  write(d / "list.TXT", "||upper.test^\n");
  write(d / "10-easylist.txt.part", "||partial.test^\n");
  write(d / "20-bad.txt", "||bad.test^\n\xff\xfe\n");
  EXPECT_EQ(shot::cached_list_paths(d), (std::vector<std::filesystem::path>{d / "10-first.txt", d / "20-bad.txt",
                                                                          d / "30-extra.txt"}));
  setenv("OMBRIX_SHIELDS_DEBUG", "1", 1);
  // The capture covers the first build alone, which runs with the debug variable set; the text
  // must be fetched before the second build.
  testing::internal::CaptureStderr();
  const shot::FilterRuleCounts with = shot::build_filter_lists(d);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("OMBRIX_SHIELDS_DEBUG");
  const shot::FilterRuleCounts without = shot::build_filter_lists(std::nullopt);
  // The built-in lists plus the two readable ones.
  EXPECT_EQ(with.lists, 4u);
  EXPECT_EQ(without.lists, 2u);
  EXPECT_EQ(without.network_rules, 88u);
  EXPECT_EQ(without.hiding_rules, 28u);
  EXPECT_EQ(with.network_rules, 90u);
  EXPECT_EQ(with.hiding_rules, 29u);
  EXPECT_EQ(err, "[shields] 90 network rules (" + std::to_string(with.skipped_lines) +
                     " skipped), 29 hiding rules, 4 lists\n");
  // The build without a directory came last and replaced the rules, so extra.test is no longer
  // matched.
  EXPECT_EQ(net::shields_check(*url::parse("https://extra.test/x.js"), net::RequestType::Script), std::nullopt);
}

TEST(FilterLists, SourcesSettingAndCacheDirectory) {
  // Entries may be separated by commas or blanks. "../evil.txt" is refused because its name would
  // lead out of the cache directory, and "x.sh" because it does not end in .txt.
  setenv("OMBRIX_FILTER_SOURCES", "10-a.txt=http://127.0.0.1:1/a, ../evil.txt=http://x/ 20-b.txt=http://h/b x.sh=y", 1);
  const std::vector<shot::FilterSubscription> subs = shot::filter_subscriptions();
  unsetenv("OMBRIX_FILTER_SOURCES");
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].file_name, "10-a.txt");
  EXPECT_EQ(subs[0].url, "http://127.0.0.1:1/a");
  EXPECT_EQ(subs[1].file_name, "20-b.txt");
  // With the variable gone, the built-in subscriptions apply again.
  EXPECT_EQ(shot::filter_subscriptions()[0].url, "https://easylist.to/easylist/easylist.txt");

  // The process may have been started with its own filter directory, so the value is kept and put
  // back at the end.
  const std::optional<std::string> kept = base::env_value_now("OMBRIX_FILTERS");
  unsetenv("OMBRIX_FILTERS");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(shot::filter_cache_dir(), std::filesystem::path("/data/home/ombrix/filters"));
  // OMBRIX_FILTERS wins over XDG_DATA_HOME, which is still set here, and is used as it stands with
  // nothing appended.
  setenv("OMBRIX_FILTERS", "/over/ride", 1);
  EXPECT_EQ(shot::filter_cache_dir(), std::filesystem::path("/over/ride"));
  unsetenv("XDG_DATA_HOME");
  if (kept) setenv("OMBRIX_FILTERS", kept->c_str(), 1);
  else unsetenv("OMBRIX_FILTERS");
}

class FilterRefresh : public loader_sites::ScriptedSiteSuite {};

TEST_F(FilterRefresh, WritesEachListThroughPartAndAFailureKeepsTheOldCopy) {
  loopback::TempDir dir;
  const std::filesystem::path d = dir.path() / "cache" / "filters";
  std::filesystem::create_directories(d);
  write(d / "20-gone.txt", "||old.test^\n");
  write(d / "30-html.txt", "||older.test^\n");
  site->write("lists/good.txt", "[Adblock Plus 2.0]\n||good.test^\n");
  site->write("lists/page.html", "<html>no rules here</html>");
  // One source for each outcome: a good list, a 404, a page that is not a list, and a URL that
  // does not parse. The results come back in this order.
  const std::string sources = "10-good.txt=" + site->url("/lists/good.txt") + " 20-gone.txt=" +
                              site->url("/lists/missing.txt") + " 30-html.txt=" + site->url("/lists/page.html") +
                              " 40-bad.txt=::";
  setenv("OMBRIX_FILTER_SOURCES", sources.c_str(), 1);
  const std::vector<shot::FilterListRefresh> got = shot::refresh_filter_lists(d);
  unsetenv("OMBRIX_FILTER_SOURCES");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, "10-good.txt");
  EXPECT_FALSE(got[0].error.has_value());
  // The header line is 19 bytes and the rule 13, newlines included, which makes 32.
  EXPECT_EQ(got[0].bytes, 32u);
  EXPECT_EQ(got[1].error.value_or(""), "HTTP 404");
  EXPECT_EQ(got[1].bytes, 0u);
  // This download succeeds as HTTP, so it is the content that is refused; otherwise an error page
  // served with status 200 would overwrite a working list.
  EXPECT_EQ(got[2].error.value_or(""), "response is not a filter list");
  EXPECT_EQ(got[3].error.value_or(""), "bad url ::");
  EXPECT_EQ(read(d / "10-good.txt"), "[Adblock Plus 2.0]\n||good.test^\n");
  EXPECT_EQ(read(d / "20-gone.txt"), "||old.test^\n");
  EXPECT_EQ(read(d / "30-html.txt"), "||older.test^\n");
  // The good list is new and the two old copies remain, while the bad URL leaves no file.
  EXPECT_EQ(shot::cached_list_paths(d).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(d / "10-good.txt.part"));

  // A cache directory that cannot be made is the one entry.
  write(dir.path() / "file", "x");
  // A regular file stands where the parent directory should be, so the directory cannot be made.
  // The one entry carries the directory's path as its name, and no source is tried.
  const std::vector<shot::FilterListRefresh> blocked = shot::refresh_filter_lists(dir.path() / "file" / "sub");
  ASSERT_EQ(blocked.size(), 1u);
  EXPECT_EQ(blocked[0].name, (dir.path() / "file" / "sub").string());
  EXPECT_TRUE(blocked[0].error.has_value());
}

TEST_F(FilterRefresh, OtherThreadsStayBlockedWhileTheListsDownload) {
  loopback::TempDir dir;
  site->write("slow-list.txt", "||slow.test^\n");
  // Every request to the site is blocked, the list downloads excepted.
  const std::string_view lists[] = {"||127.0.0.1^"};
  // The rule matches the site that serves the list, so the refresh can succeed only if its own
  // downloads are exempt from blocking.
  net::install_filter_engine(lists);
  net::shields_set_document(*url::parse("https://page.test/"));
  const std::string sources = "10-slow.txt=" + site->url("/slow/1500/slow-list.txt");
  setenv("OMBRIX_FILTER_SOURCES", sources.c_str(), 1);
  std::vector<shot::FilterListRefresh> got;
  // got is written by this thread through a reference, so it must not be read before the join.
  std::thread refresh([&] { got = shot::refresh_filter_lists(dir.path()); });
  // Gives the refresh time to start its request; the slow answer keeps it running while this
  // thread makes its check.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The check gives the text of the blocking rule, or no value when the request may go. An
  // exemption that held for the whole process would show up as "(allowed)".
  const auto during = net::shields_check(*url::parse(site->url("/page.html")), net::RequestType::Document);
  refresh.join();
  unsetenv("OMBRIX_FILTER_SOURCES");
  EXPECT_EQ(during.value_or("(allowed)"), "||127.0.0.1^");
  EXPECT_TRUE(net::shields_enabled());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].error.has_value()) << *got[0].error;
  EXPECT_EQ(read(dir.path() / "10-slow.txt"), "||slow.test^\n");
  // Back to the built-in lists for the other tests of the process.
  shot::build_filter_lists(std::nullopt);
}

TEST(CosmeticFilters, APageGetsTheSheetOfItsNamesAndTheNextPageReplacesIt) {
  ASSERT_TRUE(shot::load_filter_lists());
  // The two blanks in the class attribute check that names are split on runs of white space.
  const dom::Document ads = html::parse_document("<div class='x  ad-banner'></div><ins class=adsbygoogle></ins>");
  shot::apply_cosmetic_filters(ads, "news.test");
  // Rules for names that occur in the page join the sheet, here one by class alone and one by tag
  // and class.
  const std::string sheet = css::element_hiding_sheet();
  EXPECT_NE(sheet.find(".ad-banner"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("ins.adsbygoogle"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("{display:none!important}"), std::string::npos) << sheet;
  // Another page's sheet replaces it: only the rules that apply everywhere.
  const dom::Document plain = html::parse_document("<p>text</p>");
  shot::apply_cosmetic_filters(plain, "news.test");
  const std::string other = css::element_hiding_sheet();
  EXPECT_EQ(other.find(".ad-banner"), std::string::npos) << other;
  // The page has no such attribute, yet the rule is there: a selector without a class or id cannot
  // be picked by the page's names, so it goes into the sheet of both pages.
  EXPECT_NE(other.find("[data-ad-slot]"), std::string::npos) << other;
}

// A rebuild (after a refresh, say) replaces the element-hiding rules with
// its own, as it replaces the network rules: a list's rules come and go
// with it.
TEST(CosmeticFilters, ARebuildReplacesTheHidingRules) {
  loopback::TempDir dir;
  write(dir.path() / "10-extra.txt", "||extra.test^\n##.extra-ad\n");
  // The page keeps the class throughout, so a change in the sheet can come only from the rules.
  const dom::Document page = html::parse_document("<div class=extra-ad></div>");
  shot::build_filter_lists(dir.path());
  shot::apply_cosmetic_filters(page, "news.test");
  EXPECT_NE(css::element_hiding_sheet().find(".extra-ad"), std::string::npos);
  shot::build_filter_lists(std::nullopt);
  // The sheet is made when the filters are applied to a page, so it is applied again after the
  // rebuild before being looked at.
  shot::apply_cosmetic_filters(page, "news.test");
  EXPECT_EQ(css::element_hiding_sheet().find(".extra-ad"), std::string::npos);
  EXPECT_EQ(shot::filter_rule_counts().lists, 2u);
}

}  // namespace filter_lists_test
