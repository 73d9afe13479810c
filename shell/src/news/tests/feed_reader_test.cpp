// The feed parser and the feed reader: hand-written feeds of each format,
// the item rules, hostile documents, and downloads from a loopback server.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "news/feed.h"
#include "news/feed_reader.h"
#include "news/usage_report.h"
#include "service_peer.h"

namespace {

using news::FeedItem;

constexpr int64_t kSep7_2002 = 1031356801000;  // Sat, 07 Sep 2002 00:00:01 GMT

// Five items, of which three can be kept. The second has no description, only encoded content, and
// its date, 02:00:00 at +0200, is midnight UTC, one second before the first item's.
const char* kRss = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/" xmlns:content="http://purl.org/rss/1.0/modules/content/">
<channel><title>Daily &amp; Co</title><link>https://daily.test/</link>
<item><title>First</title><link>https://daily.test/1</link>
  <description><![CDATA[<p>Hello <b>world</b></p>]]></description>
  <pubDate>Sat, 07 Sep 2002 00:00:01 GMT</pubDate>
  <media:thumbnail url="https://img.test/1.jpg"/></item>
<item><title>Second</title><link>https://daily.test/2</link>
  <content:encoded><![CDATA[<img data-src="https://img.test/lazy.png" src="https://img.test/2.png"> body]]></content:encoded>
  <pubDate>Sat, 07 Sep 2002 02:00:00 +0200</pubDate></item>
<item><title></title><link>https://daily.test/untitled</link></item>
<item><title>No link</title></item>
<item><title>Enclosed</title><link>https://daily.test/3</link>
  <enclosure url="https://img.test/3.mp3" type="audio/mpeg"/>
  <enclosure url="https://img.test/3.jpg" type="image/jpeg"/></item>
</channel></rss>)";

// Here the items are siblings of the channel, not children of it, and the date comes from the
// Dublin Core element. 02:00:01 at +02:00 is 00:00:01 UTC, the same instant as kSep7_2002.
const char* kRdf = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="https://rdf.test/"><title>RDF site</title><link>https://rdf.test/</link></channel>
<item rdf:about="https://rdf.test/a"><title>A</title><link>https://rdf.test/a</link>
  <description>About A</description><dc:date>2002-09-07T02:00:01+02:00</dc:date></item>
</rdf:RDF>)";

// The first entry offers an image both in its content and in its media group and has no
// publication time. The second has both times, and its group holds a video plus a thumbnail.
const char* kAtom = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/">
<title type="text">Atom site</title>
<entry><title type="html">Tom &amp;amp; Jerry</title>
  <link rel="related" href="https://atom.test/related"/><link rel="alternate" href="https://atom.test/e1"/>
  <updated>1969-12-31T23:59:59.5Z</updated>
  <summary>Sum</summary><content type="html">&lt;img src="https://img.test/content.png"&gt;</content>
  <media:group><media:content url="https://img.test/video.mp4" type="video/mp4"/>
    <media:content url="https://img.test/poster.webp" type="image/webp"/></media:group></entry>
<entry><title>Thumb only</title><link href="https://atom.test/e2"/>
  <published>2020-02-29T12:00:00.123456-05:30</published><updated>2021-01-01T00:00:00Z</updated>
  <media:group><media:content url="https://img.test/v.mp4" type="video/mp4"/>
    <media:thumbnail url="https://img.test/thumb.jpg"/></media:group></entry>
</feed>)";

// The first item has its image only inside the HTML, the second offers both an image member and an
// attachment, and the third lacks a title and is therefore dropped.
const char* kJsonFeed = R"({"version":"https://jsonfeed.org/version/1.1","title":"JSON site","items":[
 {"id":"1","title":"J1","url":"https://json.test/1","content_html":"<p>Hi <img src='https://img.test/j.png'></p>",
  "date_published":"2010-02-07T14:04:00-05:00"},
 {"id":"2","title":"J2","url":"https://json.test/2","summary":"S","image":"https://img.test/j2.png",
  "attachments":[{"url":"https://img.test/a.png","mime_type":"image/png"}]},
 {"id":"3","url":"https://json.test/3","content_text":"no title"}]})";

news::FeedFetchResult read(const char* body, const char* url = "https://feed.test/rss") {
  return news::read_feed_body(url, body);
}

TEST(FeedReader, Rss) {
  auto r = read(kRss);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.source, "Daily & Co");
  ASSERT_EQ(r.items.size(), 3u);  // the untitled and the linkless entries are skipped
  // Comparing the whole string pins the member order and the number format as well as the values.
  EXPECT_EQ(r.items[0].serialize(),
            R"({"title":"First","url":"https://daily.test/1","summary":"Hello world","source":"Daily & Co",)"
            R"("published":1031356801000,"image":"https://img.test/1.jpg"})");
  EXPECT_EQ(r.items[1].published, kSep7_2002 - 1000);
  // Without a description the summary is taken from the encoded content; the img tag is stripped
  // and the space before the word goes with it.
  EXPECT_EQ(r.items[1].summary, "body");
  EXPECT_EQ(r.items[1].image, "https://img.test/lazy.png");  // "data-src=" ends in "src="
  // The audio enclosure comes first but is passed over because of its type.
  EXPECT_EQ(r.items[2].image, "https://img.test/3.jpg");
  EXPECT_EQ(r.items[2].published, std::nullopt);
  // A missing date is written as an explicit null; the member is not left out.
  EXPECT_EQ(r.items[2].serialize().find(R"("published":null,)") != std::string::npos, true);
}

TEST(FeedReader, Rdf) {
  auto r = read(kRdf);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.source, "RDF site");
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].url, "https://rdf.test/a");
  EXPECT_EQ(r.items[0].summary, "About A");
  // The offset is subtracted, so the local 02:00:01 becomes 00:00:01 UTC.
  EXPECT_EQ(r.items[0].published, kSep7_2002);
}

TEST(FeedReader, AtomWithMediaGroups) {
  auto r = read(kAtom);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.source, "Atom site");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].title, "Tom &amp; Jerry");  // as delivered, markup kept
  EXPECT_EQ(r.items[0].url, "https://atom.test/related");  // the first link, whatever its relation
  EXPECT_EQ(r.items[0].published, -500);  // only an update time, before 1970
  EXPECT_EQ(r.items[0].summary, "Sum");
  // The media group wins over the img tag in the content, and within the group the video is
  // skipped for the entry typed image/webp.
  EXPECT_EQ(r.items[0].image, "https://img.test/poster.webp");
  // The group's only content is a video, so the thumbnail is used.
  EXPECT_EQ(r.items[1].image, "https://img.test/thumb.jpg");
  // 2020-02-29T17:30:00.123Z: the publication time wins over the update.
  EXPECT_EQ(r.items[1].published, 1582997400123);
}

TEST(FeedReader, JsonFeed) {
  auto r = read(kJsonFeed);
  ASSERT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.source, "JSON site");
  ASSERT_EQ(r.items.size(), 2u);
  // The summary comes from content_html with its tags removed, as this item has no summary member.
  EXPECT_EQ(r.items[0].summary, "Hi");
  EXPECT_EQ(r.items[0].image, "https://img.test/j.png");
  // 14:04 at -05:00 is 19:04 UTC.
  EXPECT_EQ(r.items[0].published, 1265569440000);
  // The image member takes precedence over the image attachment.
  EXPECT_EQ(r.items[1].image, "https://img.test/j2.png");
}

// Builds a feed whose entries numbered below links_from have a title but no link. With 45 and 30,
// entries 0 to 29 are unusable and 30 to 44 are complete.
std::string rss_of(int entries, int links_from) {
  std::string body = "<rss version='2.0'><channel>";
  for (int i = 0; i < entries; ++i) {
    body += "<item><title>T" + std::to_string(i) + "</title>";
    if (i >= links_from) body += "<link>https://x.test/" + std::to_string(i) + "</link>";
    body += "</item>";
  }
  return body + "</channel></rss>";
}

TEST(FeedReader, ThirtyEntriesAtMostAndSkippedOnesCount) {
  auto r = news::read_feed_body("https://x.test:8443/feed", rss_of(45, 0));
  EXPECT_EQ(r.items.size(), 30u);
  EXPECT_EQ(r.source, "x.test:8443");  // no title: host and port
  // The limit of 30 applies to the entries looked at, not to the items kept. The 30 linkless ones
  // use it up, so the 15 good ones behind them are never reached, and the empty result is still no
  // error.
  auto late = news::read_feed_body("https://x.test/feed", rss_of(45, 30));
  EXPECT_TRUE(late.items.empty());
  EXPECT_FALSE(late.error);
  auto empty_title = news::read_feed_body("https://x.test/feed", "<rss><channel><title/></channel></rss>");
  // A title element that is present but empty counts as a title; the host is used only when there
  // is none.
  EXPECT_EQ(empty_title.source, "");
}

TEST(FeedReader, ImageRules) {
  struct Case {
    const char* markup;
    std::optional<std::string> image;
  };
  // The first src value that begins with lower-case "http" wins: tag and attribute names match in
  // either case, but the value's prefix does not. Relative addresses are passed over for a later
  // image, a quoted value needs its closing quote, and entities stay as written. The bare "http"
  // and "htt" mark the exact edge of the prefix test.
  const Case cases[] = {
      {R"(<IMG SRC="HTTPS://A.TEST/X.PNG">)", std::nullopt},  // found, but "HTTP" is not "http"
      {R"(<img src=https://a.test/x.png alt=y>)", "https://a.test/x.png"},
      {R"(<img src='/rel.png'><img src="https://a.test/2.png">)", "https://a.test/2.png"},
      {R"(<img alt="x"><img src="http">)", "http"},
      {R"(<img src="htt">)", std::nullopt},
      {R"(<img src="https://a.test/unclosed)", std::nullopt},
      {R"(<img src="https://a.test/a&amp;b.png">)", "https://a.test/a&amp;b.png"},
  };
  for (const Case& c : cases) {
    news::FeedEntry e;
    e.summary = c.markup;
    EXPECT_EQ(news::entry_image(e), c.image) << c.markup;
  }
  news::FeedEntry typed;
  // A media content without a type is accepted as an image; only a type that names something else
  // rules it out.
  typed.media.push_back({{{"https://a.test/no-type.bin", std::nullopt}}, {}});
  EXPECT_EQ(news::entry_image(typed), "https://a.test/no-type.bin");
  news::FeedEntry enclosure;
  // Each link fails one half of the rule: the first has an image type but the wrong relation, the
  // second is an enclosure whose type lacks the slash.
  enclosure.links = {{"https://a.test/alt.png", "alternate", "image/png"}, {"https://a.test/e.png", "enclosure", "image"}};
  EXPECT_EQ(news::entry_image(enclosure), std::nullopt);  // "image" is not "image/"
}

TEST(FeedReader, SummaryOfMarkupOnlyIsEmptyAndContentIsNotConsulted) {
  news::FeedEntry e;
  e.title = "t";
  e.links = {{"https://a.test/", std::nullopt, std::nullopt}};
  // The summary is chosen because it is not empty before its tags are stripped. That it strips
  // down to nothing does not bring in the content afterwards.
  e.summary = "<br/><hr>";
  e.content_body = "words";
  auto item = news::entry_to_item(e, "S");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->summary, "");
}

TEST(FeedReader, DatesOfBothKinds) {
  EXPECT_EQ(news::parse_rfc822_date("07 Sep 2002 00:00:01 GMT"), kSep7_2002);
  // The weekday is optional, as the line above shows, and a two-digit 02 means 2002. EDT is four
  // hours behind UTC, so 20:00:01 on the 6th is 00:00:01 on the 7th.
  EXPECT_EQ(news::parse_rfc822_date("Fri, 06 Sep 02 20:00:01 EDT"), kSep7_2002);
  // Seconds may be left out and count as zero, and the day may have a single digit.
  EXPECT_EQ(news::parse_rfc822_date("Sat, 7 Sep 2002 00:00 +0000"), kSep7_2002 - 1000);
  // A day the month does not have is refused instead of rolling over into March.
  EXPECT_EQ(news::parse_rfc822_date("Sat, 31 Feb 2002 00:00:00 GMT"), std::nullopt);
  EXPECT_EQ(news::parse_rfc822_date("yesterday"), std::nullopt);
  EXPECT_EQ(news::parse_rfc3339_date("2002-09-07T00:00:01Z"), kSep7_2002);
  // Lower-case separators are accepted, and the fraction is cut to milliseconds, not rounded:
  // .999999 gives 999 and does not carry into the next second.
  EXPECT_EQ(news::parse_rfc3339_date("2002-09-07t00:00:01.999999z"), kSep7_2002 + 999);
  EXPECT_EQ(news::parse_rfc3339_date("1900-01-01T00:00:00Z"), -2208988800000);
  // A full time and an offset are both required; a bare date, or a time without a zone, gives no
  // value instead of a guess.
  EXPECT_EQ(news::parse_rfc3339_date("2002-09-07"), std::nullopt);
  EXPECT_EQ(news::parse_rfc3339_date("2002-09-07T00:00:01"), std::nullopt);
}

TEST(FeedReader, MergedNewestFirstWithUndatedLast) {
  std::vector<FeedItem> items(5);
  // Each title is the item's index, so the joined titles spell out the final order. Undated items
  // sort as time 0: 9 and 5 come first, then the two undated in their given order, then -7, which
  // gives 4, 1, 0, 3, 2.
  const std::optional<int64_t> dates[] = {std::nullopt, 5, -7, std::nullopt, 9};
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].title = std::to_string(i);
    items[i].published = dates[i];
  }
  news::sort_newest_first(items);
  std::string order;
  for (const FeedItem& i : items) order += i.title;
  EXPECT_EQ(order, "41032");
}

TEST(FeedReader, EntityBombIsNotExpanded) {
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY a 'aaaaaaaaaa'>";
  // Each entity is ten references to the one before it. Entity a has 10 characters, b 100, and so
  // on up to k with 10 to the power of 11, so expanding it would exhaust memory long before the
  // test could finish.
  for (char c = 'b'; c <= 'k'; ++c) {
    bomb += std::string("<!ENTITY ") + c + " '";
    for (int i = 0; i < 10; ++i) bomb += std::string("&") + static_cast<char>(c - 1) + ";";
    bomb += "'>";
  }
  bomb += "]><rss xmlns:media='http://search.yahoo.com/mrss/'><channel><title>&k;</title><item><title>x&k;</title>"
          "<link>https://b.test/</link><media:content url='https://i.test/&k;'/></item></channel></rss>";
  auto r = news::read_feed_body("https://b.test/", bomb);
  // Either the parser stops at the amplification or the references stay out of the text.
  if (r.error) {
    EXPECT_TRUE(r.error->starts_with("parse failed: ")) << *r.error;
  } else {
    // The title element exists but its only content was the reference, so the source is empty and
    // does not fall back to the host.
    EXPECT_EQ(r.source, "");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].title, "x");
    EXPECT_EQ(r.items[0].image, "https://i.test/");
  }
}

TEST(FeedReader, ExternalEntitiesAreNotRead) {
  loopback::TempDir dir;
  const std::string secret = dir.file("secret.txt");
  // The temporary stream is closed at the end of this statement, before the watch is added, so the
  // test's own write cannot show up as an event.
  std::ofstream(secret) << "SECRET";
  // Non-blocking, because the expected outcome is that no event arrives; a blocking read would
  // then wait forever.
  const int watch_fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(inotify_add_watch(watch_fd, secret.c_str(), IN_OPEN | IN_ACCESS), 0);
  // The file is named twice, as the external document type and as an entity used in both titles,
  // so either way of loading it would be noticed.
  const std::string doc = "<?xml version='1.0'?><!DOCTYPE rss SYSTEM 'file://" + secret +
                          "' [<!ENTITY x SYSTEM 'file://" + secret +
                          "'>]><rss><channel><title>T&x;</title><item><title>I&x;</title>"
                          "<link>https://e.test/</link></item></channel></rss>";
  auto r = news::read_feed_body("https://e.test/", doc);
  char events[4096];
  // With nothing queued the read returns -1 at once. A positive count means that the file was
  // opened or read, even if its text never reached the result.
  const ssize_t n = ::read(watch_fd, events, sizeof events);
  ::close(watch_fd);
  EXPECT_LE(n, 0) << "the entity's file was opened";
  // The error text is searched too, since a parser message could quote what it had loaded.
  const std::string all = r.source + (r.items.empty() ? "" : r.items[0].title) + r.error.value_or("");
  EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
}

TEST(FeedReader, ParseFailures) {
  // In turn: an HTML page that is not well-formed XML, a feed cut off in the middle, JSON that is
  // not a feed, an empty body, and well-formed XML with a foreign root. Each must give an error
  // and the host as source.
  for (const char* body : {"<!DOCTYPE html><html><body><p>Not found<br></body></html>", "<rss><channel><item>",
                           "{\"version\":\"1\"}", "", "<html><body/></html>"}) {
    auto r = news::read_feed_body("https://p.test/x", body);
    ASSERT_TRUE(r.error) << body;
    EXPECT_TRUE(r.error->starts_with("parse failed: ")) << *r.error;
    EXPECT_EQ(r.source, "p.test");
    // A failed feed serializes to the same three members as a good one, with an empty list, so a
    // consumer needs no second format.
    EXPECT_EQ(r.serialize(), R"({"source":"p.test","items":[],"error":)" + base::json_string(*r.error) + "}");
  }
}

TEST(FeedReader, FallbackSource) {
  EXPECT_EQ(news::fallback_source("https://h.test:81/a/b"), "h.test:81");
  // Without a scheme separator the whole text serves as the name.
  EXPECT_EQ(news::fallback_source("no scheme here"), "no scheme here");
  // The second separator ends the host as a whole, which is why the result is "b" and not "b:".
  EXPECT_EQ(news::fallback_source("a://b://c"), "b");
  EXPECT_EQ(news::fallback_source("https://"), "");
}

struct FeedDownloadTest : ::testing::Test {
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests below can rely on a
    // started server and on both files being there.
    if (!peer.started()) GTEST_SKIP() << "no loopback server";
    peer.write("rss.xml", kRss);
    peer.write("atom.xml", kAtom);
  }
  service_peer::Peer peer;
};

TEST_F(FeedDownloadTest, FetchOneReportsEachStage) {
  auto client = host::make_http_client(news::service_profile());
  auto ok = news::fetch_one(*client, peer.url("/files/rss.xml"));
  EXPECT_EQ(ok.items.size(), 3u);
  EXPECT_EQ(ok.error, std::nullopt);
  EXPECT_TRUE(ok.serialize().ends_with(R"(],"error":null})"));
  // The failure is reported by the parsing stage, not the fetching one: the server did answer, and
  // that answer was handed to the parser.
  auto missing = news::fetch_one(*client, peer.url("/files/missing.xml"));
  ASSERT_TRUE(missing.error);
  EXPECT_TRUE(missing.error->starts_with("parse failed: ")) << *missing.error;
  // The port differs between runs, so it is cut from the server's address after the last colon.
  EXPECT_EQ(missing.source, "127.0.0.1:" + peer.base().substr(peer.base().rfind(':') + 1));
  // Even when nothing could be requested, the source is filled in, here with the whole text
  // because it has no scheme.
  auto no_scheme = news::fetch_one(*client, "feed.test/rss");
  EXPECT_EQ(no_scheme.source, "feed.test/rss");
  ASSERT_TRUE(no_scheme.error);
  EXPECT_TRUE(no_scheme.error->starts_with("fetch failed: ")) << *no_scheme.error;
  auto big = news::fetch_one(*client, peer.url("/big/20"));
  EXPECT_EQ(big.error, "fetch failed: body too large");
  auto to_file = news::fetch_one(*client, peer.url("/to-file"));
  ASSERT_TRUE(to_file.error);
  EXPECT_TRUE(to_file.error->starts_with("fetch failed: ")) << *to_file.error;
}

TEST_F(FeedDownloadTest, FetchFeedsMergesWorkingFeedsNewestFirst) {
  EXPECT_TRUE(news::fetch_feeds(news::service_profile(), {}).empty());
  // Two of the four feeds fail, one with a missing file and one with an unusable scheme. They add
  // no items and do not keep the other two from being returned.
  auto items = news::fetch_feeds(news::service_profile(),
                                 {peer.url("/files/rss.xml"), peer.url("/files/none.xml"), peer.url("/files/atom.xml"),
                                  "unsupported://x"});
  std::vector<std::string> titles;
  for (const FeedItem& i : items) titles.push_back(i.title);
  // Dated after 1970 first, then the undated as time 0, then the one before 1970.
  EXPECT_EQ(titles, (std::vector<std::string>{"Thumb only", "First", "Second", "Enclosed", "Tom &amp; Jerry"}));
  EXPECT_EQ(items[0].source, "Atom site");
}

TEST_F(FeedDownloadTest, UsageReportPostsCompactSortedJson) {
  auto client = host::make_http_client(news::service_profile());
  // Members are out of order at both levels, and the accented letter is given as an escape. The
  // body must arrive sorted and without spaces, the array in its own order, and the letter as its
  // two UTF-8 bytes.
  auto payload = base::parse_json(R"({"b": 1, "a": {"z": [true, null], "y": "\u00e9"}})");
  ASSERT_TRUE(payload);
  ASSERT_TRUE(news::report_browser_stats(*client, peer.base(), *payload));
  // Makes the server answer the next report with status 500.
  peer.write("track-status", "500");
  ASSERT_TRUE(news::report_browser_stats(*client, peer.base(), base::JsonValue{}));  // refused still answers null
  // The server logs one JSON line per request, in order, so the first line belongs to the payload
  // and the second to the null value.
  std::istringstream log(peer.read("track.log"));
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  auto a = base::parse_json(first);
  auto b = base::parse_json(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->find("body")->string, "{\"a\":{\"y\":\"\xC3\xA9\",\"z\":[true,null]},\"b\":1}");
  EXPECT_EQ(a->find("type")->string, "application/json");
  EXPECT_EQ(a->find("ua")->string, "OmbrixBrowser/0.1 (+https://ombrix.app)");
  EXPECT_EQ(b->find("body")->string, "null");
  // With no server on that port the request itself fails, and this is the case that is returned as
  // an error.
  auto down = news::report_browser_stats(*client, "http://127.0.0.1:" + std::to_string(loopback::free_port()), {});
  EXPECT_FALSE(down);
}

}  // namespace
