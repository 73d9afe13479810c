/*
 * Runs the capsule commands end to end against a scripted loopback server. Each step feeds the
 * next: the first receipt's id must appear in the second receipt, the second capsule is the one
 * saved, and its replay is compared with the capture's own reply. The steps therefore cannot be
 * reordered.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "capsule_cmds/capsule_commands.h"
#include "capsule_cmds/seal_chain.h"
#include "loopback.h"

namespace {

namespace fs = std::filesystem;

// One page with a style sheet on a loopback server: capture it twice into a
// fresh chain, save the capsule, replay it, then replay it with a byte flipped.
TEST(CapsuleCommands, CaptureChainsSaveAndReplayVerifies) {
  loopback::ScriptedServer server([](const std::string& request, int, int) {
    // The trailing space ends the path, so only /s.css itself matches; any other request gets the
    // page.
    const bool sheet = request.starts_with("GET /s.css ");
    const std::string body = sheet ? "body{margin:0;background:#2060c0}"
                                   : "<link rel=stylesheet href=/s.css><p style='width:40px;height:20px'>hi";
    return loopback::ScriptedServer::Reply{"HTTP/1.1 200 OK\r\nContent-Type: " +
                                               std::string(sheet ? "text/css" : "text/html") +
                                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                                           true};
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  const fs::path dir = fs::temp_directory_path() / ("ombrix-capsule-cmds-" + std::to_string(::getpid()));
  // The directory is removed and not made again, so the first capture finds no chain and must
  // start at seq 0.
  fs::remove_all(dir);
  const std::optional<std::string> chain = capsule_cmds::seal_chain_path(dir.string());

  auto first = capsule_cmds::capture_capsule(url, 0, chain);
  ASSERT_TRUE(first.has_value()) << first.error();
  // A requested width of 0 is raised to 1.
  EXPECT_EQ(first->width, 1u);
  EXPECT_EQ(first->seq, 0u);
  auto second = capsule_cmds::capture_capsule(url, 160, chain);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->seq, 1u);
  EXPECT_EQ(second->width, 160u);
  // The page and its style sheet.
  EXPECT_EQ(second->resource_count, 2u);
  // A 32-byte digest written as hex digits.
  EXPECT_EQ(second->receipt_id.size(), 64u);
  EXPECT_NE(second->receipt_text.find("prev " + first->receipt_id), std::string::npos) << second->receipt_text;
  std::ifstream chain_file(*chain);
  std::string line1, line2, line3;
  std::getline(chain_file, line1);
  std::getline(chain_file, line2);
  // A third line would mean that a capture had appended more than one row.
  EXPECT_FALSE(std::getline(chain_file, line3));
  EXPECT_EQ(capsule_cmds::ChainRow::from_line(line2)->receipt_id, second->receipt_id);

  const std::string file = (dir / "page.omcap").string();
  ASSERT_TRUE(capsule_cmds::save_capsule(file, second->capsule_b64).has_value());
  // byte_len counts the decoded capsule, not its longer base64 text.
  EXPECT_EQ(fs::file_size(file), second->byte_len);
  auto replay = capsule_cmds::replay_capsule_file(file);
  ASSERT_TRUE(replay.has_value()) << replay.error();
  EXPECT_TRUE(replay->verified);
  // Comparing with a filled optional also fails when the replay found no receipt to check.
  EXPECT_EQ(replay->receipt_ok, std::optional<bool>(true));
  EXPECT_EQ(replay->receipt_id, second->receipt_id);
  EXPECT_EQ(replay->seq, 1u);
  EXPECT_EQ(replay->entry_url, url);
  // Equal base64 means that the replay produced the same PNG, byte for byte.
  EXPECT_EQ(replay->png_base64, second->png_base64);

  // One byte flipped inside the sealed receipt's id: the decoder refuses it.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  const size_t at = bytes.size() - 1;  // the last byte of the sealed receipt's id
  // Flipping the lowest bit changes the value but keeps the file's length, so the refusal cannot
  // come from a truncated capsule.
  bytes[at] = static_cast<char>(bytes[at] ^ 1);
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
  // The unnamed output stream above ends with its statement, which flushes the changed bytes
  // before this read.
  auto flipped = capsule_cmds::replay_capsule_file(file);
  ASSERT_FALSE(flipped.has_value());
  EXPECT_EQ(flipped.error(), "capsule: sealed receipt does not bind its fields");
  fs::remove_all(dir);
}

}  // namespace
