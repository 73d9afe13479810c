// The GTK desktop services' parts that need no display: accelerator texts,
// the autostart entry.
#include "gtk_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_menu.h"

namespace {

// An empty result is the refusal signal: one unknown modifier ("Hyper+K"), an unknown key or a
// missing key voids the whole text, not just that part. Single letters come out lower case, while
// named keys such as Tab and F4 keep their spelling.
TEST(GtkAccelerator, MenuTextsBecomeGtkSyntaxAndUnknownKeysNothing) {
  struct Case {
    const char* in;
    const char* out;
  };
  // "CmdOrCtrl++" and "CmdOrCtrl+" are the close pair: in the first the last plus is the key
  // itself, in the second no key follows the separator.
  const Case cases[] = {
      {"CmdOrCtrl+Shift+T", "<Primary><Shift>t"},
      {"CmdOrCtrl+,", "<Primary>comma"},
      {"CmdOrCtrl+=", "<Primary>equal"},
      {"CmdOrCtrl+-", "<Primary>minus"},
      {"CmdOrCtrl+[", "<Primary>bracketleft"},
      {"CmdOrCtrl+0", "<Primary>0"},
      {"Ctrl+Shift+Tab", "<Control><Shift>Tab"},
      {"CmdOrCtrl++", "<Primary>plus"},
      {"Alt+F4", "<Alt>F4"},
      {"Hyper+K", ""},
      {"CmdOrCtrl+NoSuchKey", ""},
      {"CmdOrCtrl+", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(gtkhost::gtk_accelerator_text(c.in), c.out) << c.in;
}

// build_app_menu only logs a warning when the platform refuses an accelerator, so a mistyped menu
// text would otherwise be easy to overlook.
TEST(GtkAccelerator, EveryAcceleratorOfTheApplicationMenuParses) {
  for (const host::Submenu& sub : app::app_menu())
    for (const host::MenuEntry& e : sub.entries)
      if (!e.accelerator.empty()) EXPECT_NE(gtkhost::gtk_accelerator_text(e.accelerator), "") << e.accelerator;
}

TEST(Autostart, TheEntryQuotesTheProgramAndComesAndGoes) {
  EXPECT_EQ(gtkhost::desktop_exec_quoted("/opt/ombrix/bin/ombrix"), "\"/opt/ombrix/bin/ombrix\"");
  // The dollar sign, backtick, double quote and backslash each gain a backslash, and % is doubled
  // because a single one starts a field code in an Exec line. The space needs only the quotes.
  EXPECT_EQ(gtkhost::desktop_exec_quoted("/a b/$x`y\"z\\%u"), "\"/a b/\\$x\\`y\\\"z\\\\%%u\"");

  // GLib reads XDG_CONFIG_HOME once, so this test sets it before anything asks.
  const auto dir = std::filesystem::temp_directory_path() / ("ombrix-autostart-" + std::to_string(::getpid()));
  // A folder left by an earlier process with the same id could hold an entry and make the first
  // is_enabled() answer true.
  std::filesystem::remove_all(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  gtkhost::GtkDesktop desktop([](GtkWidget*) { return std::string(); });
  // With another folder already cached, enable() would write into the user's real autostart
  // folder, so the test leaves before that.
  if (g_get_user_config_dir() != dir.string()) GTEST_SKIP() << "GLib read the configuration folder earlier";
  // Compared with a Result holding false, since testing the Result itself would only tell success
  // from error.
  ASSERT_EQ(desktop.is_enabled(), base::Result<bool>(false));
  ASSERT_TRUE(desktop.enable());
  EXPECT_EQ(desktop.is_enabled(), base::Result<bool>(true));
  std::ifstream in(dir / "autostart" / "dev.ombrix.Browser.desktop");
  std::stringstream text;
  text << in.rdbuf();
  // The match ends at the opening quote, so the program's path is not compared.
  EXPECT_NE(text.str().find("[Desktop Entry]\nType=Application\nName=Ombrix Browser\nExec=\""), std::string::npos)
      << text.str();
  ASSERT_TRUE(desktop.disable());
  EXPECT_EQ(desktop.is_enabled(), base::Result<bool>(false));
  EXPECT_TRUE(desktop.disable()) << "an entry already gone is no failure";
  std::filesystem::remove_all(dir);
}

}  // namespace
