// `ombrix --headless [--data-dir DIR] [--credentials …] [--now MS] batch [FILE|-]`:
// the browser's command dispatcher on a platform without a display. One
// {"cmd":NAME,"args":{…},"sender":LABEL,"choose":[PATH…]} per line (the sender
// "chrome" when left out; "choose" answers the next file dialog), answered in
// order as {"ok":RESULT} or {"err":TEXT}, each answer
// followed by the events the command sent, {"event":NAME,"to":LABEL,"payload":P}.
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "base/json.h"
#include "command_table.h"
#include "engine_bridge/engine_thread.h"
#include "host/fake_host.h"
#include "shell/clock.h"
#include "shell/fake_credential_store.h"
#include "shell/json_record.h"
#include "storage/key.h"
#include "storage/storage.h"
#include "tabs/tab_commands.h"
#include "ui_assets/app_context.h"

namespace app {

namespace {

constexpr std::string_view kHeadlessUsage =
    "usage: ombrix --headless [--data-dir DIR] [--credentials secret|none|hang|fake:FILE] [--now MS] batch [FILE|-]\n";

struct HeadlessOptions {
  std::optional<std::string> data_dir;
  std::string credentials = "secret";
  std::optional<int64_t> now;
  std::string file = "-";
};

base::Result<HeadlessOptions> parse_headless_args(const std::vector<std::string>& args) {
  HeadlessOptions o;
  size_t i = 0;
  for (; i + 1 < args.size(); i += 2) {
    const std::string& a = args[i];
    if (a == "--data-dir") {
      o.data_dir = args[i + 1];
    } else if (a == "--credentials") {
      o.credentials = args[i + 1];
    } else if (a == "--now") {
      const std::string& v = args[i + 1];
      int64_t ms = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), ms);
      if (ec != std::errc() || ptr != v.data() + v.size() || ms < 0) return base::fail("bad --now " + v);
      o.now = ms;
    } else {
      break;
    }
  }
  if (i >= args.size() || args[i] != "batch" || args.size() > i + 2) return base::fail("usage");
  if (i + 1 < args.size()) o.file = args[i + 1];
  return o;
}

// The window whose chrome view carries this label: "chrome" is the main
// window's, "chrome-LABEL" that of window LABEL; any other sender is given
// the main window, where the dispatcher refuses it.
std::string sender_window(std::string_view sender) {
  if (sender.starts_with("chrome-")) return std::string(sender.substr(7));
  return "main";
}

class HeadlessBatch {
 public:
  HeadlessBatch(HeadlessOptions options, std::shared_ptr<shell::CredentialStore> credentials)
      : state_(fake_, context_, LaunchOptions{options.data_dir, std::nullopt, false}, std::move(credentials)) {
    install_handlers(state_);
  }

  void open_window(std::FILE* err) {
    if (auto r = create_main_window(state_, "main"); !r)
      std::fprintf(err, "ombrix: no main window: %s\n", r.error().c_str());
  }

  // The store opens at the batch's first command that reads it, as the
  // browser opens it; when it cannot, its commands are refused as state
  // that is not there, and the reason goes to standard error once.
  void open_store_for(std::string_view name, std::FILE* err) {
    const CommandRow* row = find_command(name);
    if (store_tried_ || !row || (row->group != CommandGroup::Store && name != "db_key_is_fallback")) return;
    store_tried_ = true;
    storage::OpenOptions options;
    options.data_dir = state_.launch.data_dir;
    options.credentials = state_.credentials;
    auto db = storage::Storage::open(std::move(options));
    if (db) {
      state_.storage = std::move(*db);
    } else {
      std::fprintf(err, "ombrix: the store did not open: %s\n", db.error().c_str());
    }
  }

  std::vector<std::string> answer(std::string_view line, std::FILE* err) {
    auto parsed = base::parse_json(line);
    if (!parsed || !parsed->is_object()) return {error_line("invalid batch line")};
    const base::JsonValue* cmd = parsed->find("cmd");
    if (!cmd || !cmd->is_string()) return {error_line("batch line without cmd")};
    const base::JsonValue* args = parsed->find("args");
    const base::JsonValue* sender = parsed->find("sender");
    const std::string label = sender && sender->is_string() ? sender->string : std::string("chrome");
    // "choose": the paths the fake desktop's next file dialog answers.
    if (const base::JsonValue* choose = parsed->find("choose"); choose && choose->is_array()) {
      std::vector<std::string> paths;
      for (const base::JsonValue& p : choose->array)
        if (p.is_string()) paths.push_back(p.string);
      fake_.desktop_fakes.chosen_files.push_back(std::move(paths));
    }
    open_store_for(cmd->string, err);
    start_engine_for(cmd->string);

    std::mutex m;
    std::optional<base::Result<std::string>> got;
    const size_t events_before = fake_.emitted.size();
    fake_.invoke(host::Invocation{cmd->string, args ? base::write_json(*args) : std::string("{}"), label,
                                  sender_window(label), host::Reply([&](base::Result<std::string> r) {
                                    std::lock_guard lock(m);
                                    got = std::move(r);
                                  })});
    // The posted work (events, the web views' answers) runs here, on this
    // thread, until the command has answered.
    for (;;) {
      fake_.drain();
      {
        std::lock_guard lock(m);
        if (got) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fake_.drain();
    std::vector<std::string> out;
    out.push_back(*got ? shell::JsonRecord().raw("ok", **got).finish()
                       : shell::JsonRecord().string("err", got->error()).finish());
    for (size_t i = events_before; i < fake_.emitted.size(); ++i) {
      const host::FakeHost::Emitted& e = fake_.emitted[i];
      out.push_back(
          shell::JsonRecord().string("event", e.event).string("to", e.webview).raw("payload", e.payload).finish());
    }
    return out;
  }

 private:
  static std::string error_line(std::string_view text) { return shell::JsonRecord().string("err", text).finish(); }

  // The engine thread starts with the first engine command of the batch.
  void start_engine_for(std::string_view name) {
    const CommandRow* row = find_command(name);
    if (!row || row->group != CommandGroup::Engine || state_.engine) return;
    std::optional<engine_bridge::EngineStorageConfig> sites;
    if (state_.storage)
      if (std::optional<storage::KeyText> key = storage::DB_KEY.get())
        sites = engine_bridge::EngineStorageConfig{state_.storage->dir() + "/engine-sites.db", std::move(*key)};
    state_.engine = engine_bridge::spawn_engine_thread(std::move(sites));
  }

  host::FakeHost fake_;
  ui_assets::AppContext context_ = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  AppState state_;
  bool store_tried_ = false;
};

}  // namespace

int run_headless(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  auto options = parse_headless_args(args);
  if (!options) {
    if (options.error() != "usage") std::fprintf(err, "ombrix: %s\n", options.error().c_str());
    std::fputs(kHeadlessUsage.data(), err);
    return 2;
  }
  auto credentials = shell::credential_store_for(options->credentials);
  if (!credentials) {
    std::fprintf(err, "ombrix: %s\n", credentials.error().c_str());
    return 2;
  }
  std::optional<shell::FixedClock> clock;
  if (options->now) clock.emplace(*options->now);
  std::ifstream in_file;
  if (options->file != "-") {
    in_file.open(options->file);
    if (!in_file) {
      std::fprintf(err, "ombrix: cannot read %s\n", options->file.c_str());
      return 1;
    }
  }
  std::istream& in = options->file == "-" ? std::cin : in_file;
  HeadlessBatch batch(*options, std::move(*credentials));
  batch.open_window(err);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    for (const std::string& answer : batch.answer(line, err)) std::fprintf(out, "%s\n", answer.c_str());
    std::fflush(out);
  }
  return 0;
}

}  // namespace app
