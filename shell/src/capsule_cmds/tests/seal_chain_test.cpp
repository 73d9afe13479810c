/*
 * Covers the seal chain from a single row up to concurrent appends. Row parsing is pinned first,
 * then how a chain's text gives the next seq and previous digest, and then how sealing hands that
 * link to a callback and appends the row it returns. Fake sealers with predictable ids stand in
 * for real captures, so the whole file content can be compared.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "capsule_cmds/seal_chain.h"

namespace {

using capsule_cmds::ChainRow;

// Sixty-four digits spell a 32-byte digest: 'a' gives 32 bytes of 0xaa.
std::string hex_id(char c) { return std::string(64, c); }

std::string row_line(uint64_t seq, std::string_view id, uint64_t at = 1700000000) {
  return ChainRow{seq, std::string(id), at}.to_line();
}

std::filesystem::path fresh_dir(std::string_view name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("ombrix-chain-" + std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ChainRow, ReadsStrictlyAndWritesCompactly) {
  const std::string id = hex_id('a');
  EXPECT_EQ(row_line(7, id, 9), R"({"seq":7,"receipt_id":")" + id + R"(","sealed_at":9})");
  // Blanks and a carriage return around the row are accepted, so a file with Windows line ends
  // still parses when split at the newline.
  auto row = ChainRow::from_line(" " + row_line(7, id) + "  \r");
  ASSERT_TRUE(row.has_value()) << row.error();
  EXPECT_EQ(row->seq, 7u);
  EXPECT_EQ(row->receipt_id, id);
  // A row may also be an array in field order. The seq here is the largest 64-bit value.
  auto arr = ChainRow::from_line(R"([18446744073709551615,"x",0])");
  ASSERT_TRUE(arr.has_value()) << arr.error();
  EXPECT_EQ(arr->seq, UINT64_MAX);
  // Unknown fields are skipped, nested ones included.
  EXPECT_EQ(ChainRow::from_line(R"({"extra":[1,{"a":2}],"seq":1,"receipt_id":"x","sealed_at":2})")->seq, 1u);

  // Two rows on one line are refused as a whole instead of yielding the first. The seq
  // 18446744073709551616 is one past the 64-bit range and must fail rather than wrap to 0.
  struct Case {
    std::string line, error;
  } refused[] = {
      {row_line(7, id) + row_line(8, id), "json: trailing characters"},
      {R"({"seq":1,"seq":2,"receipt_id":"x","sealed_at":2})", "duplicate field `seq`"},
      {R"({"seq":1,"receipt_id":"x"})", "missing field `sealed_at`"},
      {R"([1,"x"])", "invalid length 2, expected struct ChainRow with 3 elements"},
      {R"({"seq":-1,"receipt_id":"x","sealed_at":2})", "invalid value for `seq`, expected u64"},
      {R"({"seq":1.5,"receipt_id":"x","sealed_at":2})", "invalid value for `seq`, expected u64"},
      {R"({"seq":18446744073709551616,"receipt_id":"x","sealed_at":2})", "invalid value for `seq`, expected u64"},
      {R"({"seq":1,"receipt_id":3,"sealed_at":2})", "invalid value for `receipt_id`, expected a string"},
      {std::string(129, '[') + std::string(129, ']'), "json: nesting too deep"},
  };
  for (const Case& c : refused) {
    auto r = ChainRow::from_line(c.line);
    ASSERT_FALSE(r.has_value()) << c.line;
    EXPECT_EQ(r.error(), c.error) << c.line;
  }
}

// A line that does not parse is passed over in favour of the row before it. A row that parses but
// holds a bad id restarts the chain at 0 with a zero digest and does not fall back to the earlier
// row. The largest seq has no successor, so it restarts the chain as well.
TEST(ChainLink, TheLastParsableRowDecides) {
  // The second id mixes upper and lower case, as both must decode to the same bytes.
  const std::string a = hex_id('a'), b = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";
  shot::Digest b_bytes{};
  // Each pair of digits makes one byte: i = 1 takes "23" and gives 0x23.
  for (size_t i = 0; i < 32; ++i) b_bytes[i] = static_cast<uint8_t>(std::stoi(b.substr(2 * i, 2), nullptr, 16));
  shot::Digest a_bytes;
  a_bytes.fill(0xaa);
  struct Case {
    std::string text;
    uint64_t seq;
    shot::Digest prev;
  } cases[] = {
      {"", 0, {}},
      {"not json\n", 0, {}},
      {row_line(0, a) + "\n", 1, a_bytes},
      {row_line(0, a) + "\n" + row_line(1, b) + "\n", 2, b_bytes},
      {row_line(4, a) + "\n" + row_line(5, b) + "\n{\"seq\":6,\"recei", 6, b_bytes},  // cut-off last line
      {row_line(4, a) + "\r\n" + row_line(5, b) + "\r\n", 6, b_bytes},               // Windows line ends
      {row_line(4, a) + "\n" + row_line(5, a.substr(1)) + "\n", 0, {}},              // 63 digits reset
      {row_line(4, a) + "\n" + row_line(5, "g" + a.substr(1)) + "\n", 0, {}},        // not hex
      {row_line(UINT64_MAX, a) + "\n", 0, {}},
  };
  for (const Case& c : cases) {
    const shot::ChainLink link = capsule_cmds::chain_link_from_text(c.text);
    EXPECT_EQ(link.seq, c.seq) << c.text;
    EXPECT_EQ(link.prev, c.prev) << c.text;
  }
}

// Makes a sealer that echoes the link's seq and sets sealed_at to 100 plus seq, so the second row
// carries 101. It keeps the bare `seen` pointer, so that vector must outlive the sealer.
capsule_cmds::ChainSealer sealer_with_id(char c, std::vector<shot::ChainLink>* seen = nullptr) {
  return [c, seen](const shot::ChainLink& link) -> base::Result<ChainRow> {
    if (seen) seen->push_back(link);
    return ChainRow{link.seq, hex_id(c), 100 + link.seq};
  };
}

TEST(SealChain, AppendsOneRowPerSealAndNothingOnFailure) {
  const auto dir = fresh_dir("append");
  // fresh_dir does not make "sub", so the first seal has to create it.
  const std::string path = (dir / "sub" / "seal-chain.jsonl").string();
  std::vector<shot::ChainLink> seen;
  ASSERT_TRUE(capsule_cmds::seal_into_chain(path, sealer_with_id('1', &seen)).has_value());
  ASSERT_TRUE(capsule_cmds::seal_into_chain(path, sealer_with_id('2', &seen)).has_value());
  auto failed = capsule_cmds::seal_into_chain(path, [](const shot::ChainLink&) -> base::Result<ChainRow> {
    return base::fail("capture did not seal a receipt");
  });
  EXPECT_EQ(failed.error(), "capture did not seal a receipt");
  // Two rows after three calls: the failed seal left no partial line behind.
  EXPECT_EQ(read_all(path), row_line(0, hex_id('1'), 100) + "\n" + row_line(1, hex_id('2'), 101) + "\n");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].seq, 0u);
  EXPECT_EQ(seen[0].prev, shot::Digest{});
  EXPECT_EQ(seen[1].seq, 1u);
  // The first id was all '1' digits, so its first byte is 0x11.
  EXPECT_EQ(seen[1].prev[0], 0x11);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Without a path the start values, nothing written; a folder in the way fails with the system's text.
  std::vector<shot::ChainLink> none;
  // With no path the sealer still runs and gets seq 0.
  EXPECT_EQ(capsule_cmds::seal_into_chain(std::nullopt, sealer_with_id('3', &none))->seq, 0u);
  EXPECT_EQ(capsule_cmds::seal_into_chain(dir.string(), sealer_with_id('3')).error(), "seal chain: Is a directory");
  std::filesystem::remove_all(dir);
}

// Reading the last row, sealing and appending must act as one step. If two threads could read the
// same last row, both would write the same seq.
TEST(SealChain, ConcurrentCapturesTakeDistinctConsecutiveSeqs) {
  const auto dir = fresh_dir("threads");
  const std::string path = (dir / "seal-chain.jsonl").string();
  constexpr int kThreads = 8, kEach = 5;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i)
        ASSERT_TRUE(capsule_cmds::seal_into_chain(path, [&](const shot::ChainLink& link) -> base::Result<ChainRow> {
                      std::this_thread::yield();  // a render takes time: widen the window
                      // The index goes no higher than 7 + 4 = 11, and the digit varies so that
                      // rows from different threads can differ.
                      return ChainRow{link.seq, hex_id("0123456789abcdef"[(t + i) % 16]), 1};
                    }).has_value());
    });
  // The threads spin until this point, so they start sealing together instead of one after another
  // as they are created.
  go = true;
  for (std::thread& th : threads) th.join();
  std::istringstream lines(read_all(path));
  uint64_t want = 0;
  // Each row's seq must equal its line position, which catches duplicates, gaps and rows out of
  // order.
  for (std::string line; std::getline(lines, line); ++want) EXPECT_EQ(ChainRow::from_line(line)->seq, want);
  // Without this count of 40 an empty file would pass the loop.
  EXPECT_EQ(want, uint64_t{kThreads * kEach});
  std::filesystem::remove_all(dir);
}

}  // namespace
