// wpt: one web-platform-tests testharness file run through the page road:
// the checkout served on a loopback port, the page loaded from it with its
// external classic scripts, and testharness.js reporting through the
// runner's own testharnessreport.js to a native that collects the results.
#if __has_include("shot/page_scripts.h")
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "command.h"
#include "page_road.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "net/fetch_pipeline.h"
#include "shot/page_scripts.h"
#include "url/url.h"
#include "wpt_server.h"

namespace {

constexpr const char* kWptUsage = "usage: wpt [--root DIR] [--variant ?Q] [--timeout MS] FILE";
constexpr uint64_t kNormalTimeoutMs = 10'000;
constexpr uint64_t kLongTimeoutMs = 60'000;
constexpr uint64_t kStopGraceMs = 5'000;
constexpr uint64_t kMaxTimeoutMs = 3'600'000;

// What the reporter hands in, guarded for the watchdog.
struct WptResults {
  struct Subtest {
    std::string name;
    int status = 3;  // testharness.js: 0 PASS, 1 FAIL, 2 TIMEOUT, 3 NOTRUN, 4 PRECONDITION_FAILED
    std::string message;
  };
  std::mutex lock;
  std::vector<std::string> started;  // names in the harness's order, as tests were made
  std::vector<Subtest> finished;     // from the completion callback, in the harness's order
  std::vector<Subtest> provisional;  // results as each test finished, for a run stopped early
  std::optional<int> harness;  // 0 OK, 1 ERROR, 2 TIMEOUT, 3 PRECONDITION_FAILED
  std::string harness_message;
  bool printed = false;
};

WptResults& results() {
  static WptResults r;
  return r;
}

std::string escape_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

// report(0, name): a test was made; report(1, name, status, message): its
// result at completion; report(2, "", status, message): the harness status;
// report(3, name, status, message): a result as its test finished.
js::Completion wpt_report_native(const js::Value&, const js::Value* args, size_t argc) {
  const int kind = static_cast<int>(js::arg_at(args, argc, 0).to_number());
  std::string name = js::arg_at(args, argc, 1).to_string();
  const js::Value& status = js::arg_at(args, argc, 2);
  const js::Value& message = js::arg_at(args, argc, 3);
  std::string message_text = message.is_nullish() ? std::string() : message.to_string();
  WptResults& r = results();
  std::lock_guard hold(r.lock);
  if (kind == 0) r.started.push_back(std::move(name));
  else if (kind == 1)
    r.finished.push_back({std::move(name), static_cast<int>(status.to_number()), std::move(message_text)});
  else if (kind == 3)
    r.provisional.push_back({std::move(name), static_cast<int>(status.to_number()), std::move(message_text)});
  else if (kind == 2 && !r.harness) {
    r.harness = static_cast<int>(status.to_number());
    r.harness_message = std::move(message_text);
  }
  return js::Completion::normal(js::Value());
}

// Prints the lines once: each finished subtest, then, when the harness did
// not complete, the started ones that never finished as TIMEOUT; the
// summary; the messages on stderr.
void print_results(WptResults& r, bool stopped) {
  if (r.printed) return;
  r.printed = true;
  std::vector<WptResults::Subtest> all = r.finished;
  if (!r.harness) {
    // The tests in the order they were made, each with the first result of
    // its name not taken yet; the others are unfinished.
    std::unordered_map<std::string_view, std::deque<size_t>> by_name;
    for (size_t i = 0; i < r.provisional.size(); ++i) by_name[r.provisional[i].name].push_back(i);
    for (const std::string& name : r.started) {
      auto it = by_name.find(name);
      if (it != by_name.end() && !it->second.empty()) {
        all.push_back(r.provisional[it->second.front()]);
        it->second.pop_front();
      } else {
        all.push_back({name, 2, ""});
      }
    }
  }
  size_t passed = 0, failed = 0, timed_out = 0;
  std::string out, err;
  for (const WptResults::Subtest& s : all) {
    const char* word = "TIMEOUT";
    if (s.status == 0) word = "PASS", ++passed;
    else if (s.status == 1 || s.status == 4) word = "FAIL", ++failed;
    else ++timed_out;
    out += std::string(word) + " " + escape_name(s.name) + "\n";
    if (s.status != 0 && !s.message.empty()) err += "# " + escape_name(s.name) + ": " + escape_name(s.message) + "\n";
  }
  std::string harness = "TIMEOUT";
  if (r.harness) harness = *r.harness == 0 ? "OK" : *r.harness == 2 ? "TIMEOUT" : "ERROR";
  if (r.harness && !r.harness_message.empty()) err += "# harness: " + escape_name(r.harness_message) + "\n";
  if (!r.harness) {
    err += stopped ? "# harness: the run was stopped at its time limit\n"
                   : "# harness: the page ended before the harness completed\n";
  }
  out += "summary: " + std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
         std::to_string(timed_out) + " timed out, harness " + harness + "\n";
  std::fputs(err.c_str(), stderr);
  cli::write_stdout(out);
  std::fflush(stdout);
  std::fflush(stderr);
}

// Stops the process once the run outlives its time, printing what it has.
class Watchdog {
 public:
  explicit Watchdog(uint64_t ms) : thread_([this, ms] { watch(ms); }) {}
  ~Watchdog() {
    {
      std::lock_guard hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void watch(uint64_t ms) {
    std::unique_lock hold(lock_);
    if (wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return done_; })) return;
    WptResults& r = results();
    std::lock_guard results_hold(r.lock);
    print_results(r, true);
    std::_Exit(0);
  }
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// The reporter: the runner keeps the harness's timeout itself (testharness.js
// "explicit_timeout", ended through its exposed timeout()), and hands every
// test, result and the completion to __wpt_report__; a test page loaded in
// a frame of the test reports nothing.
std::string reporter_script(uint64_t timeout_ms) {
  return "(function () {\n"
         "  var report = __wpt_report__;\n"
         "  setup({output: false, explicit_timeout: true});\n"
         "  if (typeof window !== 'undefined' && window.top !== window) return;\n"
         "  setTimeout(function () { timeout(); }, " + std::to_string(timeout_ms) + ");\n"
         "  add_test_state_callback(function (t) { if (t.phase === t.phases.INITIAL) report(0, t.name); });\n"
         "  add_result_callback(function (t) { report(3, t.name, t.status, t.message); });\n"
         "  add_completion_callback(function (tests, status) {\n"
         "    for (var i = 0; i < tests.length; i++) report(1, tests[i].name, tests[i].status, tests[i].message);\n"
         "    report(2, '', status.status, status.message);\n"
         "  });\n"
         "})();\n";
}

bool has_long_timeout_meta(const dom::Document& doc) {
  std::vector<size_t> nodes;
  doc.descendants(doc.root(), nodes);
  for (size_t n : nodes)
    if (doc.tag(n) == "meta" && doc.get_attribute(n, "name") == "timeout")
      return doc.get_attribute(n, "content") == "long";
  return false;
}

struct WptRun {
  std::filesystem::path root;
  std::string page_path;  // site-absolute, with the variant
  std::optional<uint64_t> timeout_ms;
};

int run_wpt(const WptRun& run) {
  cli::WptServer server(run.root);
  if (server.port() == 0) return cli::fail("wpt: cannot open a loopback port");
  const std::string page_url = "http://127.0.0.1:" + std::to_string(server.port()) + run.page_path;
  std::optional<url::Url> u = url::parse(page_url);
  if (!u) return cli::fail("wpt: bad test path: " + run.page_path);
  // The page is read first for its timeout (10 s, 60 s for a long page,
  // unless --timeout says otherwise), which the reporter then keeps.
  base::Result<net::FetchResponse> page = net::fetch(*u);
  if (!page) return cli::fail("wpt: " + page.error());
  if (page->status != 200) return cli::fail("wpt: the test page answered status " + std::to_string(page->status));
  const std::string page_text = page->text();
  const uint64_t timeout = run.timeout_ms.value_or(
      has_long_timeout_meta(html::parse_document(page_text)) ? kLongTimeoutMs : kNormalTimeoutMs);
  server.set_reporter(reporter_script(timeout));
  Watchdog watchdog(timeout + kStopGraceMs);
  cli::PageRoad road;
  road.url = page_url;
  road.width = 800;
  road.height = 600.0f;
  road.external_scripts = true;
  road.last_modified = std::string(page->header("Last-Modified").value_or(""));
  road.content_language = std::string(page->header("Content-Language").value_or(""));
  // An .xhtml, .svg or .xml test is served as XML and parsed as XML.
  if (std::optional<std::string_view> type = page->header("content-type"); type && !type->empty())
    road.content_type = std::string(*type);
  road.console = [](uint8_t level, std::string_view line) {
    if (level >= 4) std::fprintf(stderr, "# console: %s\n", escape_name(line).c_str());
  };
  road.options.extra_globals = [](js::Vm& vm) {
    vm.globals.insert_or_assign(js::BindingKey("__wpt_report__"), js::Value::new_native(wpt_report_native));
  };
  layout::run_on_layout_thread([&] { cli::run_page_road(page_text, std::move(road)); });
  WptResults& r = results();
  std::lock_guard hold(r.lock);
  print_results(r, false);
  return 0;
}

// The nearest ancestor folder of the file holding resources/testharness.js.
std::optional<std::filesystem::path> find_wpt_root(const std::filesystem::path& file) {
  std::error_code ec;
  for (std::filesystem::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_regular_file(dir / "resources" / "testharness.js", ec)) return dir;
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

int run_wpt_command(cli::Args args) {
  auto parsed = cli::parse_args(args, {"root", "variant", "timeout"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kWptUsage);
  WptRun run;
  if (const std::string* t = parsed->option("timeout")) {
    uint64_t ms = 0;
    if (t->empty() || t->size() > 9 || t->find_first_not_of("0123456789") != std::string::npos ||
        (ms = std::stoull(*t)) == 0 || ms > kMaxTimeoutMs)
      return cli::fail("wpt: bad timeout: " + *t);
    run.timeout_ms = ms;
  }
  std::string variant;
  if (const std::string* v = parsed->option("variant")) {
    if (v->empty() || v->front() != '?' || v->find_first_of(" \t\r\n#") != std::string::npos)
      return cli::fail("wpt: bad variant: " + *v);
    variant = *v;
  }
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(parsed->positional[0], ec).lexically_normal();
  if (ec || !std::filesystem::is_regular_file(file, ec)) return cli::fail("wpt: no such file: " + parsed->positional[0]);
  if (const std::string* root = parsed->option("root")) {
    run.root = std::filesystem::absolute(*root, ec).lexically_normal();
    if (!std::filesystem::is_regular_file(run.root / "resources" / "testharness.js", ec))
      return cli::fail("wpt: no resources/testharness.js under " + *root);
  } else if (std::optional<std::filesystem::path> found = find_wpt_root(file)) {
    run.root = *found;
  } else {
    return cli::fail("wpt: no folder above " + parsed->positional[0] + " holds resources/testharness.js");
  }
  std::filesystem::path relative = file.lexically_relative(run.root);
  if (relative.empty() || *relative.begin() == "..")
    return cli::fail("wpt: " + parsed->positional[0] + " is not inside " + run.root.string());
  std::string path = "/" + relative.generic_string();
  // A worker test runs in a dedicated worker of its window page.
  if (path.ends_with(".worker.js")) path = path.substr(0, path.size() - 3) + ".html";
  const bool any = path.ends_with(".any.js"), window = path.ends_with(".window.js");
  if (any || window) {
    std::optional<std::string> source;
    if (auto text = cli::read_input(&parsed->positional[0])) source = *text;
    if (source && !cli::read_script_test_meta(*source).runs_in_window) {
      cli::write_stdout("summary: 0 passed, 0 failed, 0 timed out, harness OK\n");
      return 0;
    }
    path = path.substr(0, path.size() - 3) + ".html";
  }
  run.page_path = path + variant;
  return run_wpt(run);
}

}  // namespace

OMBRIX_CLI_COMMAND("wpt", "wpt [--root DIR] [--variant ?Q] [--timeout MS] FILE",
                   "run a web-platform-tests testharness file and print one line per subtest and a summary",
                   run_wpt_command);
#endif
