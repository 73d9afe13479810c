// The refresh lines, and a refresh from a loopback server the test starts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/json.h"
#include "service_peer.h"
#include "shields/refresh.h"

namespace {

TEST(ShieldsRefresh, Lines) {
  // 123456 / 1024 is 120.56 and is cut to 120; 1023 bytes fall just short of one KB and show as 0.
  EXPECT_EQ(shields::refresh_line({"10-easylist.txt", std::nullopt, 123456}), "10-easylist.txt: 120 KB");
  EXPECT_EQ(shields::refresh_line({"small.txt", std::nullopt, 1023}), "small.txt: 0 KB");
  EXPECT_EQ(shields::refresh_line({"gone.txt", "HTTP 404", 0}), "gone.txt: HTTP 404");
}

TEST(ShieldsRefresh, OneLinePerListAndFailuresInTheirLines) {
  service_peer::Peer peer;
  if (!peer.started()) GTEST_SKIP() << "no loopback server";
  // Padded with "!" to exactly 1023 bytes; turning the last one into a line feed keeps that
  // length, so the line must read "0 KB".
  std::string list = "[Adblock Plus 2.0]\n";
  while (list.size() < 1023) list += "!";
  list.back() = '\n';
  peer.write("small.txt", list);
  loopback::TempDir dir;
  // Two NAME=URL entries separated by a space. The second points to a port picked as free, so its
  // download is expected to fail.
  const std::string sources = "10-small.txt=" + peer.url("/files/small.txt") + " 20-down.txt=http://127.0.0.1:" +
                              std::to_string(loopback::free_port()) + "/x.txt";
  setenv("OMBRIX_FILTER_SOURCES", sources.c_str(), 1);
  const std::string answer = shields::shields_refresh(dir.path());
  // Unset before any assertion can return early, so later tests don't inherit the sources.
  unsetenv("OMBRIX_FILTER_SOURCES");
  auto lines = base::parse_json(answer);
  ASSERT_TRUE(lines && lines->is_array()) << answer;
  ASSERT_EQ(lines->array.size(), 2u) << answer;
  EXPECT_EQ(lines->array[0].string, "10-small.txt: 0 KB");
  EXPECT_TRUE(lines->array[1].string.starts_with("20-down.txt: ")) << answer;
  // The wording of the connection error is not fixed, only that some text follows the name.
  EXPECT_GT(lines->array[1].string.size(), std::string("20-down.txt: ").size());
}

}  // namespace
