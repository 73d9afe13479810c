/*
 * Checks the choice of data directory by setting both environment variables for each row and
 * comparing the path or the error. The variables belong to the whole process, so guards put the
 * previous values back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/app_id.h"
#include "shell/paths.h"

namespace {

struct EnvRestore {
  std::string name;
  std::optional<std::string> old;
  explicit EnvRestore(const char* n) : name(n) {
    // Copied because later setenv calls may invalidate the pointer. An unset variable leaves old
    // empty, which keeps it distinct from one set to an empty string.
    if (const char* v = std::getenv(n)) old = v;
  }
  ~EnvRestore() {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

void set_or_unset(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

TEST(AppDataDir, FollowsXdgThenHome) {
  // Created before the first change; their destructors also run when an ASSERT leaves the test
  // early.
  EnvRestore xdg("XDG_DATA_HOME"), home("HOME");
  const std::string app(shell::kAppId);
  struct Case {
    const char* xdg;
    const char* home;
    std::string want;  // empty: no directory
  } cases[] = {
      {"/data", "/home/u", "/data/" + app},
      {"relative/data", "/home/u", "/home/u/.local/share/" + app},  // only an absolute XDG path counts
      {"", "/home/u", "/home/u/.local/share/" + app},
      {nullptr, "/home/u", "/home/u/.local/share/" + app},
      {nullptr, nullptr, ""},
      {"relative", "", ""},
  };
  for (const Case& c : cases) {
    // Both variables are set or cleared for each row, so nothing carries over from the row before.
    set_or_unset("XDG_DATA_HOME", c.xdg);
    set_or_unset("HOME", c.home);
    auto dir = shell::app_data_dir();
    if (c.want.empty()) {
      ASSERT_FALSE(dir) << *dir;
      EXPECT_EQ(dir.error(), "no application data directory");
    } else {
      ASSERT_TRUE(dir) << dir.error();
      EXPECT_EQ(*dir, c.want);
    }
  }
}

}  // namespace
