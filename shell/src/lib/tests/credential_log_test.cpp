/*
 * Checks that a log capture sees only what is logged during its lifetime, and that the file-based
 * store tells a missing, a stored and a failing secret apart. The store test works in its own
 * temporary directory, and its steps build on each other in order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/fake_credential_store.h"
#include "shell/log.h"

namespace {

using Status = shell::SecretLookup::Status;

TEST(LogCapture, SeesRecordsWhileAttachedOnly) {
  shell::log_warn("browser_lib::storage", "before");
  std::optional<shell::LogCapture> capture(std::in_place);
  // The braces would be taken for a placeholder if the text were used as a format string.
  shell::log_warn("browser_lib::storage", "text with {} braces");
  shell::log(shell::LogLevel::Info, "browser_lib::tabs", "info");
  auto records = capture->records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].target, "browser_lib::storage");
  EXPECT_EQ(records[0].text, "text with {} braces");
  EXPECT_EQ(records[0].level, shell::LogLevel::Warn);
  EXPECT_EQ(capture->count("before"), 0u);
  EXPECT_EQ(shell::log_level_name(records[1].level), "INFO");
}

TEST(FileCredentialStore, MissingFileHoldsNoSecretAndErrorMarkerFails) {
  // The process id keeps test processes running at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("ombrix-cred-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  shell::FileCredentialStore store((dir / "secret").string());
  EXPECT_EQ(store.read_secret("s", "u", {}).status, Status::NotFound);
  ASSERT_TRUE(store.write_secret("s", "u", "abc", {}));
  auto found = store.read_secret("s", "u", {});
  EXPECT_EQ(found.status, Status::Found);
  EXPECT_EQ(found.secret, "abc");
  // The mask drops special bits such as set-user-ID, leaving the plain permissions to compare with
  // 0600.
  EXPECT_EQ(std::filesystem::status(dir / "secret").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The temporary stream replaces the old content and closes at the end of this statement, so the
  // marker is on disk before the next read.
  std::ofstream(dir / "secret") << "!error";
  EXPECT_EQ(store.read_secret("s", "u", {}).status, Status::Error);
  std::filesystem::remove_all(dir);
}

}  // namespace
