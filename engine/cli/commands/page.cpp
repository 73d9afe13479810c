// page: an HTML file parsed, its scripts run against its document, and the
// document printed as a headless browser's DOM dump shows it.
#if __has_include("shot/page_scripts.h")
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "page_road.h"
#include "page_storage_file.h"
#include "html/parser.h"
#include "html/tree_dump.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "js/web_storage.h"
#include "layout/driver.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace {

#define OMBRIX_PAGE_USAGE                                                                       \
  "page FILE.html [--url URL] [--width W] [--dump html|tree|none] [--pump N] [--storage FILE] "   \
  "[--click ID] [--type ID TEXT] [--key ID NAME] [--resize W H] [--scroll Y] ..."
constexpr const char* kPageUsage = "usage: " OMBRIX_PAGE_USAGE;
constexpr uint32_t kMaxPageWidth = 16384;
constexpr float kPageViewportHeight = 800.0f;
constexpr uint32_t kMaxPumpRounds = 1'000'000;

enum class PageDump { Html, Tree, None };

// One input of the command line, applied to the settled page in order.
struct PageInput {
  enum class Kind { Click, Type, Key, Resize, Scroll } kind;
  std::string id;    // the element of --click, --type and --key
  std::string text;  // the text typed, or the key's name
  float x = 0, y = 0;
};

bool read_length(const std::string& text, float& out) {
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0 || v > kMaxPageWidth * 64.0)
    return false;
  out = static_cast<float>(v);
  return true;
}

// Takes the input options out of the arguments (each may repeat), leaving
// the others for the option parser.
base::Result<std::vector<PageInput>> take_inputs(cli::Args args, std::vector<std::string>& rest) {
  std::vector<PageInput> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    size_t wanted = 0;
    if (a == "--click" || a == "--scroll") wanted = 1;
    else if (a == "--type" || a == "--key" || a == "--resize") wanted = 2;
    if (wanted == 0) {
      rest.push_back(a);
      continue;
    }
    if (i + wanted >= args.size()) return base::fail("page: " + a + " needs " + std::to_string(wanted) + " value(s)");
    const std::string& first = args[i + 1];
    const std::string& second = wanted == 2 ? args[i + 2] : first;
    PageInput in{PageInput::Kind::Click, std::string(), std::string()};
    if (a == "--click") {
      in.id = first;
    } else if (a == "--type" || a == "--key") {
      in.kind = a == "--type" ? PageInput::Kind::Type : PageInput::Kind::Key;
      in.id = first;
      in.text = second;
      if (in.kind == PageInput::Kind::Key && in.text.empty()) return base::fail("page: --key needs a key name");
    } else if (a == "--resize") {
      in.kind = PageInput::Kind::Resize;
      if (!read_length(first, in.x) || !read_length(second, in.y))
        return base::fail("page: bad size: " + first + " " + second);
    } else {
      in.kind = PageInput::Kind::Scroll;
      if (!read_length(first, in.y)) return base::fail("page: bad scroll offset: " + first);
    }
    inputs.push_back(std::move(in));
    i += wanted;
  }
  return inputs;
}

// The first element of the document whose id is `id`, in tree order.
std::optional<dom::NodeId> element_with_id(const dom::Document& doc, std::string_view id) {
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (doc.node(n).is_element() && doc.get_attribute(n, "id") == std::optional<std::string_view>(id)) return n;
    const auto& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return std::nullopt;
}

// Applies each input, lets the page settle after it and prints the
// navigations a link asked for; false when an id named no element.
bool apply_inputs(js::Vm& vm, const dom::SharedDocument& doc, const std::vector<PageInput>& inputs, uint32_t& width) {
  bool all_found = true;
  for (const PageInput& in : inputs) {
    std::optional<dom::NodeId> target;
    if (!in.id.empty()) {
      auto d = doc->borrow();
      target = element_with_id(*d, in.id);
    }
    const bool needs_target = in.kind == PageInput::Kind::Click || in.kind == PageInput::Kind::Type ||
                              in.kind == PageInput::Kind::Key;
    if (needs_target && !target) {
      std::fprintf(stderr, "page: no element with id %s\n", in.id.c_str());
      all_found = false;
      continue;
    }
    switch (in.kind) {
      case PageInput::Kind::Click: js::deliver_click(vm, doc, *target); break;
      case PageInput::Kind::Type:
      case PageInput::Kind::Key: {
        {
          auto d = doc->borrow_mut();
          (void)d->focus(*target);
        }
        if (in.kind == PageInput::Kind::Key) {
          js::deliver_key(vm, doc, in.text);
          break;
        }
        for (const std::string& key : js::typed_keys(in.text)) {
          js::deliver_key(vm, doc, key);
          js::run_host_events_and_jobs(vm);
        }
        break;
      }
      case PageInput::Kind::Resize:
        width = std::max<uint32_t>(1, static_cast<uint32_t>(std::min<float>(in.x, kMaxPageWidth)));
        shot::set_current_page(doc, "", width);
        js::dispatch_resize(vm, doc, in.x, in.y);
        break;
      case PageInput::Kind::Scroll: js::dispatch_scroll(vm, doc, in.y); break;
    }
    js::run_until_idle(vm);
    for (const std::string& url : js::take_navigation_requests()) cli::write_stdout("navigation request: " + url + "\n");
  }
  return all_found;
}

bool read_page_width(const std::string& text, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= kMaxPageWidth;
}

// "<!DOCTYPE name>" and a line feed when the document has a doctype, then the
// markup of the document element and a line feed.
std::string dom_dump_text(const dom::Document& doc) {
  std::string out;
  for (dom::NodeId child : doc.node(doc.root()).children) {
    if (const dom::DoctypeData* doctype = doc.node(child).doctype()) {
      out += "<!DOCTYPE " + doctype->name + ">\n";
      break;
    }
  }
  if (auto html = html::document_element(doc)) out += js::serialize_html(doc, *html);
  out += '\n';
  return out;
}

struct PageRun {
  uint32_t width = 1280;
  PageDump dump = PageDump::Html;
  uint32_t pump_rounds = 0;
  std::unique_ptr<cli::StorageFileHost> storage;
};

bool run_page(const std::string& html_text, const std::string& page_url, PageRun run,
              const std::vector<PageInput>& inputs) {
  bool inputs_found = true;
  uint32_t width = run.width;
  const PageDump dump = run.dump;
  const uint32_t pump_rounds = run.pump_rounds;
  // The host lives on this thread for the page's run and goes with it.
  const bool has_storage = run.storage != nullptr;
  if (has_storage) js::storage_host_set(std::move(run.storage));
  cli::PageRoad road;
  road.url = page_url;
  road.width = width;
  road.height = kPageViewportHeight;
  // A page at an HTTP(S) address loads its external scripts from there.
  road.external_scripts = page_url.starts_with("http://") || page_url.starts_with("https://");
  // Console lines go out as they are written, so none is lost to the log's cap.
  road.console = [](uint8_t, std::string_view line) {
    std::string out(line);
    out += '\n';
    cli::write_stdout(out);
  };
  if (!inputs.empty() || pump_rounds > 0 || has_storage)
    road.settled = [&](js::Vm& vm, const dom::SharedDocument& doc) {
      if (!inputs.empty()) inputs_found = apply_inputs(vm, doc, inputs, width);
      for (uint32_t i = 0; i < pump_rounds; ++i) js::pump_event_loop(vm, doc);
      if (has_storage) js::flush_local_storage();
    };
  road.done = [dump](const dom::Document& d) {
    if (dump == PageDump::Html) cli::write_stdout(dom_dump_text(d));
    else if (dump == PageDump::Tree) cli::write_stdout(html::dump_tree(d, d.root()));
  };
  cli::run_page_road(html_text, std::move(road));
  if (has_storage) js::storage_host_set(nullptr);
  return inputs_found;
}

int run_page_command(cli::Args args) {
  std::vector<std::string> rest;
  auto inputs = take_inputs(args, rest);
  if (!inputs) return cli::fail(inputs.error());
  auto parsed = cli::parse_args(rest, {"url", "width", "dump", "pump", "storage"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail(kPageUsage);
  PageRun run;
  if (const std::string* w = parsed->option("width"); w && !read_page_width(*w, run.width))
    return cli::fail("page: bad width: " + *w);
  if (const std::string* d = parsed->option("dump")) {
    if (*d == "html") run.dump = PageDump::Html;
    else if (*d == "tree") run.dump = PageDump::Tree;
    else if (*d == "none") run.dump = PageDump::None;
    else return cli::fail("page: bad dump: " + *d);
  }
  if (const std::string* n = parsed->option("pump")) {
    auto [end, ec] = std::from_chars(n->data(), n->data() + n->size(), run.pump_rounds);
    if (n->empty() || ec != std::errc() || end != n->data() + n->size() || run.pump_rounds > kMaxPumpRounds)
      return cli::fail("page: bad pump count: " + *n);
  }
  if (const std::string* file = parsed->option("storage")) {
    auto host = cli::StorageFileHost::open(*file);
    if (!host) return cli::fail("page: bad storage file: " + host.error());
    run.storage = std::move(*host);
  }
  const std::string* url = parsed->option("url");
  const std::string page_url = url ? *url : std::string("about:blank");
  auto text = cli::read_input(&parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  bool found = true;
  layout::run_on_layout_thread([&] { found = run_page(*text, page_url, std::move(run), *inputs); });
  return found ? 0 : 1;
}

}  // namespace

OMBRIX_CLI_COMMAND("page", OMBRIX_PAGE_USAGE,
                   "run an HTML file's scripts and print the resulting document", run_page_command);
#endif
