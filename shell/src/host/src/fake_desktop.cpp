/*
 * Imitates the desktop services in memory, so that a caller can be run without a real tray, menu,
 * dialog or autostart entry. One Impl implements all the service interfaces: their calls are
 * logged as text lines in a list the caller owns, and their effects are kept in the public fields
 * of FakeDesktop. Events go the other way: the code under test installs handlers through the
 * interfaces, and the click, choose and press methods call them directly on the calling thread.
 * Failures are scripted with fail_next before the call that should fail.
 */
#include "host/fake_desktop.h"

#include "host/scripted_failures.h"

#include <algorithm>

namespace host {

// Holds the handlers and the scripted failures, while the visible state stays in the FakeDesktop
// it refers to. Both references are borrowed, so the desktop and the call list must outlive it.
struct FakeDesktop::Impl final : Tray, MenuBar, GlobalShortcut, Dialogs, Opener, Autostart {
  FakeDesktop& d;
  std::vector<std::string>& calls;
  ScriptedFailures failures;
  std::function<void(std::string_view)> on_tray_menu;
  std::function<void(TrayIconEvent)> on_tray_icon;
  std::function<void(std::string_view, std::string_view)> on_menu;
  std::function<void(std::string_view)> on_shortcut;
  std::function<void(std::string_view)> on_quit;

  Impl(FakeDesktop& desktop, std::vector<std::string>& c) : d(desktop), calls(c) {}

  // Logs first and then asks for a scripted failure, so a call made to fail still leaves its line.
  // Callers return on failure before they touch any state. `operation` is the key that fail_next
  // has to name.
  base::Result<void> record(std::string_view operation, std::string line) {
    calls.push_back(std::move(line));
    return failures.take(operation);
  }

  // Tray
  base::Result<void> create_tray(std::string_view id, const TrayOptions& options) override {
    if (auto r = record("create_tray", "create_tray " + std::string(id) + " " + options.tooltip); !r) return r;
    // Creating a tray under an id already in use replaces its record.
    d.trays[std::string(id)] = TrayRecord{options, options.rgba.size()};
    return {};
  }
  bool has_tray(std::string_view id) const override { return d.trays.contains(id); }
  base::Result<void> set_tray_icon(std::string_view id, std::span<const uint8_t> rgba, uint32_t width,
                                   uint32_t height) override {
    if (auto r = record("set_tray_icon", "set_tray_icon " + std::string(id) + " " + std::to_string(width) + "x" +
                                             std::to_string(height) + " " + std::to_string(rgba.size()));
        !r)
      return r;
    // The id is looked up after logging, so a call for an unknown tray is in the log too. On
    // success only the byte count changes; the options keep the pixels given at creation.
    auto it = d.trays.find(id);
    if (it == d.trays.end()) return base::fail("no tray " + std::string(id));
    it->second.icon_bytes = rgba.size();
    return {};
  }
  void set_tray_handlers(std::function<void(std::string_view)> menu, std::function<void(TrayIconEvent)> icon) override {
    on_tray_menu = std::move(menu);
    on_tray_icon = std::move(icon);
  }

  // MenuBar
  base::Result<void> check_accelerator(std::string_view accelerator) const override {
    // Accelerators parse unless the caller has listed them as unparsable. The check leaves no line
    // in the call log and consumes no scripted failure.
    if (std::ranges::find(d.unparsable_accelerators, accelerator) != d.unparsable_accelerators.end())
      return base::fail("cannot parse accelerator " + std::string(accelerator));
    return {};
  }
  base::Result<void> set_app_menu(std::vector<Submenu> menu) override {
    if (auto r = record("set_app_menu", "set_app_menu " + std::to_string(menu.size())); !r) return r;
    d.app_menu = std::move(menu);
    // Tells a menu set with no submenus from one that was never set.
    d.app_menu_set = true;
    return {};
  }
  void set_menu_handler(std::function<void(std::string_view, std::string_view)> handler) override {
    on_menu = std::move(handler);
  }

  void set_quit_handler(std::function<void(std::string_view)> handler) override { on_quit = std::move(handler); }

  // GlobalShortcut
  base::Result<void> register_shortcut(std::string_view accelerator) override {
    if (auto r = record("register_shortcut", "register_shortcut " + std::string(accelerator)); !r) return r;
    // A second registration of the same accelerator fails and leaves the first in place, so the
    // list holds no duplicates and unregistering removes the one entry.
    if (std::ranges::find(d.shortcuts, accelerator) != d.shortcuts.end())
      return base::fail(std::string(accelerator) + " is already registered");
    d.shortcuts.emplace_back(accelerator);
    return {};
  }
  base::Result<void> unregister_shortcut(std::string_view accelerator) override {
    if (auto r = record("unregister_shortcut", "unregister_shortcut " + std::string(accelerator)); !r) return r;
    auto it = std::ranges::find(d.shortcuts, accelerator);
    if (it == d.shortcuts.end()) return base::fail(std::string(accelerator) + " is not registered");
    d.shortcuts.erase(it);
    return {};
  }
  void set_shortcut_handler(std::function<void(std::string_view)> handler) override {
    on_shortcut = std::move(handler);
  }

  // Dialogs
  std::optional<std::vector<std::string>> next_choice() {
    // Each dialog takes one prepared answer, in order; with none left it answers nullopt, as if
    // the user had cancelled.
    if (d.chosen_files.empty()) return std::nullopt;
    auto c = std::move(d.chosen_files.front());
    d.chosen_files.pop_front();
    return c;
  }
  void open_file(const FileDialogOptions& options,
                 std::function<void(std::optional<std::vector<std::string>>)> done) override {
    calls.push_back("open_file " + options.title + (options.multiple ? " multiple" : "") +
                    (options.directory ? " directory" : ""));
    // `done` runs before open_file returns, so the caller must be ready for its answer while still
    // inside the call.
    done(next_choice());
  }
  void save_file(const FileDialogOptions& options, std::function<void(std::optional<std::string>)> done) override {
    calls.push_back("save_file " + options.default_path);
    auto c = next_choice();
    // Only the first path of the prepared answer counts. An empty list gives nullopt just as a
    // missing answer does, but it is still used up.
    done(c && !c->empty() ? std::optional<std::string>(c->front()) : std::nullopt);
  }
  void message(std::string_view title, std::string_view text, std::function<void(bool)> done) override {
    calls.push_back("message " + std::string(title) + ": " + std::string(text));
    // Every message is answered with true, at once.
    done(true);
  }

  // Opener
  base::Result<void> open_url(std::string_view url) override { return record("open_url", "open_url " + std::string(url)); }
  base::Result<void> open_path(std::string_view path) override {
    return record("open_path", "open_path " + std::string(path));
  }
  base::Result<void> reveal_path(std::string_view path) override {
    return record("reveal_path", "reveal_path " + std::string(path));
  }

  std::string downloads_dir() const override { return d.downloads_dir; }

  // Autostart
  base::Result<void> enable() override {
    // The key for fail_next is "autostart_enable", not the method's name.
    if (auto r = record("autostart_enable", "autostart_enable"); !r) return r;
    d.autostart_enabled = true;
    return {};
  }
  base::Result<void> disable() override {
    if (auto r = record("autostart_disable", "autostart_disable"); !r) return r;
    d.autostart_enabled = false;
    return {};
  }
  base::Result<bool> is_enabled() const override { return d.autostart_enabled; }
};

FakeDesktop::FakeDesktop(std::vector<std::string>& calls) : impl_(std::make_unique<Impl>(*this, calls)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FakeDesktop::~FakeDesktop() = default;

DesktopServices FakeDesktop::services() {
  Impl* i = impl_.get();
  // The same object serves as all six interfaces. It belongs to impl_, so the pointers are valid
  // only as long as this FakeDesktop.
  return DesktopServices{i, i, i, i, i, i};
}

void FakeDesktop::fail_next(std::string operation, std::string text) {
  impl_->failures.fail_next(std::move(operation), std::move(text));
}

// Passes the id on without looking for it in a tray's menu. With no handler installed, this and
// the other event methods do nothing.
void FakeDesktop::click_tray_item(std::string_view id) {
  if (impl_->on_tray_menu) impl_->on_tray_menu(id);
}
void FakeDesktop::tray_icon_event(TrayIconEvent e) {
  if (impl_->on_tray_icon) impl_->on_tray_icon(e);
}
void FakeDesktop::choose_menu_item(std::string_view id, std::string_view window) {
  if (impl_->on_menu) impl_->on_menu(id, window);
}
void FakeDesktop::choose_quit(std::string_view window) {
  if (impl_->on_quit) impl_->on_quit(window);
}
// The shortcut need not be registered for the handler to run; a test that cares has to look at
// `shortcuts`.
void FakeDesktop::press_shortcut(std::string_view accelerator) {
  if (impl_->on_shortcut) impl_->on_shortcut(accelerator);
}

}  // namespace host
