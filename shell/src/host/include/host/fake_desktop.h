#pragma once
// The desktop services without a desktop: each writes its calls as lines to
// one shared list and fails what a test scripts to fail.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop.h"

namespace host {

class FakeDesktop {
 public:
  explicit FakeDesktop(std::vector<std::string>& calls);
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;
  ~FakeDesktop();

  DesktopServices services();

  // The next call of `operation` (e.g. "register_shortcut") fails with `text`.
  void fail_next(std::string operation, std::string text);

  struct TrayRecord {
    TrayOptions options;
    size_t icon_bytes = 0;  // of the last icon set
  };
  std::map<std::string, TrayRecord, std::less<>> trays;
  std::vector<Submenu> app_menu;
  bool app_menu_set = false;
  std::vector<std::string> shortcuts;  // registered now
  bool autostart_enabled = false;
  std::string downloads_dir;
  // The next answers of the file dialogs; cancelled once empty.
  std::deque<std::vector<std::string>> chosen_files;
  // Accelerator texts check_accelerator refuses.
  std::vector<std::string> unparsable_accelerators;

  // As the platform would report them.
  void click_tray_item(std::string_view id);
  void tray_icon_event(TrayIconEvent e);
  void choose_menu_item(std::string_view id, std::string_view window);
  void choose_quit(std::string_view window);
  void press_shortcut(std::string_view accelerator);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
