// Every public VP8 test vector decodes to the MD5s of its .md5 file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/md5.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"
#include "vp8_test_util.h"

namespace {

std::vector<std::string> expected_md5s(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line.substr(0, line.find(' ')));
  return out;
}

// Every .ivf of `dir` decodes, frame by frame, to the MD5s beside it.
void expect_streams_bit_exact(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> streams;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".ivf") streams.push_back(entry.path());
  std::sort(streams.begin(), streams.end());
  ASSERT_FALSE(streams.empty());
  for (const auto& stream : streams) {
    SCOPED_TRACE(stream.filename().string());
    const auto expected = expected_md5s(stream.string() + ".md5");
    const auto got = vp8_test::decode_md5s(stream.string());
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, expected);
  }
}

TEST(Vp8Vectors, AllPublicVectorsAreBitExact) {
  expect_streams_bit_exact(std::filesystem::path(OMBRIX_TESTDATA_DIR) / "vp8");
}

// Small streams whose headers take paths the public vectors leave out, with
// the MD5s libvpx's vpxdec gives for each shown frame.
// segments-enabled-without-records: an inter frame right before a key frame
// turns segmentation on without sending segment records, so it runs on the
// records the previous key frame reset (zero deltas on the frame's
// quantiser and loop-filter level).
TEST(Vp8Vectors, RegressionStreamsAreBitExact) {
  expect_streams_bit_exact(std::filesystem::path(OMBRIX_SOURCE_DIR) / "engine/core-media/tests/data/vp8");
}

}  // namespace
