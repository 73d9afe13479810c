// js-cdp: an HTML file run in a debugger-session realm, driven by DevTools
// protocol requests read one per line from standard input; every reply and
// event goes to standard output as one JSON line, in order.
#if __has_include("shot/page_scripts.h")
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/ascii.h"
#include "base/file.h"
#include "command.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/debugger_engine.h"
#include "js/devtools_session.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace {

constexpr const char* kJsCdpUsage = "usage: js-cdp FILE.html [--url URL]";

// A script's src is used only as a plain relative name inside the page's
// folder: no scheme, no absolute path, no "..".
bool is_plain_relative_name(std::string_view src) {
  if (src.empty() || src.front() == '/' || src.find(':') != std::string_view::npos ||
      src.find('\\') != std::string_view::npos)
    return false;
  for (std::string_view rest = src; !rest.empty();) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == ".." || part.empty()) return false;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return true;
}

// Classic scripts in document order, external ones read from the page's folder.
std::vector<js::PageScript> page_script_list(const dom::Document& doc, const std::filesystem::path& folder) {
  std::vector<js::PageScript> out;
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.tag(n) == "script") {
      auto type = doc.get_attribute(n, "type");
      const std::string t = type ? base::to_ascii_lower(base::trim_ascii_space(*type)) : "";
      if (!t.empty() && t != "text/javascript" && t != "application/javascript") continue;
      auto src = doc.get_attribute(n, "src");
      if (src && !base::trim_ascii_space(*src).empty()) {
        std::string name(base::trim_ascii_space(*src));
        if (!is_plain_relative_name(name)) {
          std::fprintf(stderr, "engine: skipping script %s: only files beside the page are read\n", name.c_str());
          continue;
        }
        auto text = base::read_file((folder / name).string());
        if (!text) {
          std::fprintf(stderr, "engine: skipping script %s: %s\n", name.c_str(), text.error().c_str());
          continue;
        }
        out.push_back({name, std::move(*text)});
      } else {
        out.push_back({std::nullopt, js::script_text_of(doc, n)});
      }
      continue;
    }
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// Standard input, one request a line; a line past the size limit is skipped
// unread and answered as refused.
void read_requests() {
  std::string line;
  bool oversized = false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        if (oversized) js::debugger_post_request(std::string(js::kOversizedRequest));
        else if (!base::trim_ascii_space(line).empty()) js::debugger_post_request(std::move(line));
        line.clear();
        oversized = false;
        continue;
      }
      if (oversized) continue;
      if (line.size() >= js::kMaxDevtoolsRequest) {
        oversized = true;
        line = std::string();
        continue;
      }
      line += buf[i];
    }
  }
  if (oversized) js::debugger_post_request(std::string(js::kOversizedRequest));
  else if (!base::trim_ascii_space(line).empty()) js::debugger_post_request(std::move(line));
  js::debugger_close_requests();
}

void run_cdp_page(const std::string& html_text, const std::filesystem::path& folder, const std::string& page_url) {
  dom::Document parsed = html::parse_document(html_text);
  parsed.attach_declarative_shadow_roots();
  parsed.apply_autofocus();
  const dom::SharedDocument doc = dom::make_shared_document(std::move(parsed));
  js::set_viewport_size(1280.0f, 800.0f);
  js::store_page_string(page_url);
  shot::set_current_page(doc, "", 1280);
  js::set_layout_callback(shot::relayout_for_script);
  std::vector<js::PageScript> scripts;
  {
    auto d = doc->borrow();
    scripts = page_script_list(*d, folder);
  }
  js::DevtoolsSession session([](std::string_view line) {
    std::string out(line);
    out += '\n';
    cli::write_stdout(out);
    std::fflush(stdout);
  });
  // Console lines go out as protocol events, in order with the replies.
  js::set_console_sink([&session](uint8_t level, std::string_view text) {
    static constexpr const char* kTypes[] = {"debug", "log", "info", "warning", "error"};
    std::string line = "{\"method\":\"Runtime.consoleAPICalled\",\"params\":{\"type\":\"";
    line += kTypes[level < 5 ? level : 1];
    line += "\",\"args\":[{\"type\":\"string\",\"value\":\"" + js::debug_json_escape(text);
    line += "\"}],\"executionContextId\":1,\"timestamp\":0}}";
    session.write_line(line);
  });
  std::unique_ptr<js::Vm> vm = js::run_devtools_page(session, doc, scripts, session.page_options(true));
  js::set_console_sink(nullptr);
  (void)js::take_console_lines();
  // The page's own bindings (globalThis.__cdp among them) go before the
  // realm, whose collection then finds the prelude's cycles unheld.
  session.release();
  js::set_layout_callback(nullptr);
  js::end_page(std::move(vm));
}

int run_js_cdp(cli::Args args) {
  auto parsed = cli::parse_args(args, {"url"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kJsCdpUsage);
  const std::string* url = parsed->option("url");
  const std::string page_url = url ? *url : std::string("about:blank");
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  const std::filesystem::path folder = std::filesystem::path(parsed->positional[0]).parent_path();
  js::debugger_reset_requests();
  std::thread reader(read_requests);
  layout::run_on_layout_thread([&] { run_cdp_page(*text, folder, page_url); });
  reader.join();
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("js-cdp", "js-cdp FILE.html [--url URL]",
                   "run a page in a debugger session, answering DevTools protocol requests read one per stdin line",
                   run_js_cdp);
#endif
