// ombrix-engine [--data-dir DIR] [--credentials none|secret] batch [FILE|-]
//   Starts the engine thread (with its site storage when a data directory is
//   given) and runs one {"cmd":NAME,"args":{…}} engine command per line, in
//   order, printing {"ok":RESULT} or {"error":TEXT} for each.
// ombrix-engine [--data-dir DIR] [--credentials none|secret] --cdp-port N serve
//   Serves the DevTools protocol for the engine thread's page on
//   127.0.0.1:N (0: the system picks; the transport line on standard error
//   names it) until standard input closes or SIGTERM arrives.
#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "cdp_ws/cdp_http.h"
#include "cdp_ws/cdp_server.h"
#include "engine_bridge/engine_thread.h"
#include "engine_bridge/session_commands.h"
#include "shell/credential_store.h"
#include "shell/fake_credential_store.h"
#include "shell/json_record.h"
#include "storage/key.h"
#include "storage/storage.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrix-engine [--data-dir DIR] [--credentials none|secret] batch [FILE|-]\n"
    "       ombrix-engine [--data-dir DIR] [--credentials none|secret] --cdp-port N serve\n";

int fail_with(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return 1;
}

struct EngineToolOptions {
  std::optional<std::string> data_dir;
  std::string credentials = "secret";
  std::optional<uint16_t> cdp_port;
  std::vector<std::string> rest;
};

base::Result<EngineToolOptions> parse_engine_tool_args(int argc, char** argv) {
  EngineToolOptions o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a != "--data-dir" && a != "--credentials" && a != "--cdp-port") break;
    if (i + 1 >= argc) return base::fail(std::string(a) + " needs a value");
    const std::string value = argv[++i];
    if (a == "--cdp-port") {
      o.cdp_port = cdp_ws::parse_cdp_port(value);
      if (!o.cdp_port) return base::fail("bad port " + value);
      continue;
    }
    (a == "--data-dir" ? o.data_dir : o.credentials) = value;
  }
  for (; i < argc; ++i) o.rest.emplace_back(argv[i]);
  const bool batch = !o.rest.empty() && o.rest[0] == "batch" && o.rest.size() <= 2 && !o.cdp_port;
  const bool serve = o.rest.size() == 1 && o.rest[0] == "serve" && o.cdp_port;
  if (!batch && !serve) return base::fail(kUsage);
  if (o.credentials != "none" && o.credentials != "secret") return base::fail("unknown credentials " + o.credentials);
  return o;
}

// As the browser's set-up: the store opens first; its key then opens the
// engine's site storage beside it.
base::Result<std::optional<engine_bridge::EngineStorageConfig>> engine_storage_config(const EngineToolOptions& o) {
  if (!o.data_dir) return std::optional<engine_bridge::EngineStorageConfig>();
  storage::OpenOptions options;
  options.data_dir = o.data_dir;
  options.credentials =
      o.credentials == "none"
          ? std::shared_ptr<shell::CredentialStore>(
                std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty))
          : shell::make_secret_service_store();
  auto db = storage::Storage::open(std::move(options));
  if (!db) return std::unexpected(db.error());
  std::optional<storage::KeyText> key = storage::DB_KEY.get();
  if (!key) return std::optional<engine_bridge::EngineStorageConfig>();
  return std::optional<engine_bridge::EngineStorageConfig>(
      engine_bridge::EngineStorageConfig{(*db)->dir() + "/engine-sites.db", std::move(*key)});
}

std::string batch_line_answer(engine_bridge::EngineBridge& bridge, std::string_view line) {
  auto answer = [&]() -> base::Result<std::string> {
    auto command = engine_bridge::decode_batch_line(line);
    if (!command) return std::unexpected(command.error());
    return engine_bridge::run_engine_command(bridge, *command);
  }();
  if (answer) return shell::JsonRecord().raw("ok", *answer).finish();
  return shell::JsonRecord().string("error", answer.error()).finish();
}

// Waits until standard input ends or SIGTERM arrives (blocked in every
// thread beforehand, taken here by sigwait).
void wait_for_stop(const sigset_t& term) {
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;
  auto stop_now = [&] {
    std::lock_guard lock(m);
    stop = true;
    cv.notify_all();
  };
  std::thread([&] {
    char buf[4096];
    while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
    }
    stop_now();
  }).detach();
  std::thread([&] {
    int sig = 0;
    sigwait(&term, &sig);
    stop_now();
  }).detach();
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return stop; });
}

int serve_devtools(engine_bridge::EngineBridge& bridge, uint16_t port, const sigset_t& term) {
  std::unique_ptr<cdp_ws::CdpServer> server = cdp_ws::start_cdp_server(bridge, port);
  if (!server) return 1;
  wait_for_stop(term);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto o = parse_engine_tool_args(argc, argv);
  if (!o) return fail_with(o.error());
  if (o->rest[0] == "serve") {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    auto config = engine_storage_config(*o);
    if (!config) return fail_with(config.error());
    std::unique_ptr<engine_bridge::EngineBridge> bridge = engine_bridge::spawn_engine_thread(std::move(*config));
    const int rc = serve_devtools(*bridge, *o->cdp_port, term);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(rc);
  }
  auto input = base::read_file(o->rest.size() > 1 ? o->rest[1] : std::string("-"));
  if (!input) return fail_with(input.error());
  auto config = engine_storage_config(*o);
  if (!config) return fail_with(config.error());

  std::unique_ptr<engine_bridge::EngineBridge> bridge = engine_bridge::spawn_engine_thread(std::move(*config));
  std::string_view rest = *input;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::string out = batch_line_answer(*bridge, line);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  bridge.reset();
  // The detached engine thread may still be dropping its session; the
  // process ends without running static destructors under it.
  std::fflush(stdout);
  std::_Exit(0);
}
