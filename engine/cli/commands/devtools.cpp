// devtools and inspect: the DevTools data of a page after it loaded and
// rendered: the console and network log of the loading thread, and the DOM
// inspector's nodes with their boxes and styles.
#if __has_include("shot/box_tree_json.h")
#include <string>

#include "command.h"
#include "commands/net_options.h"
#include "commands/page_target.h"
#include "net/netlog.h"
#include "shot/devtools_json.h"
#include "shot/box_tree_json.h"
#include "shot/load_page.h"
#include "shot/render_shot.h"

namespace {

// Loads and renders a page, then prints JSON about it: one command gives the console and network
// log, the other the inspector's nodes. Both share the argument parsing, which also applies the
// network options, and both render inside a callback passed to the window helper. They differ in
// when the JSON is made: the log is read after the render returns, while the inspector data is
// gathered by an observer during it. Neither prints JSON if the render failed.
constexpr uint32_t kDevtoolsDefaultWidth = 800;

// Writes the inspector JSON of the drawn page.
class InspectAfterDraw final : public shot::RenderShotObserver {
 public:
  // Builds the JSON within the callback, while the page, faces and registry passed by reference
  // are at hand, and keeps only the finished string.
  void page_drawn(const shot::LoadedPage& page, shot::FacesList& faces,
                  const std::vector<shot::FaceEntry>& face_registry, uint32_t width) override {
    json = shot::inspect_json(page.document, page.external_css, faces, face_registry, width);
  }
  // Stays empty until page_drawn has run.
  std::string json;
};

// Parses `URL|FILE [--width W]` with the network options; the page's URL and width.
base::Result<std::pair<std::string, uint32_t>> page_arguments(cli::Args args, std::string_view command,
                                                              bool width_required) {
  auto parsed =
      cli::parse_args(args, {"width", cli::kNetOptionCa, cli::kNetOptionResolve, cli::kNetOptionTimeout});
  if (!parsed) return base::fail(parsed.error());
  const std::string* width_text = parsed->option("width");
  // The caller decides whether --width may be left out, and the usage text shows it in brackets
  // only when it may.
  if (parsed->positional.size() != 1 || (width_required && !width_text))
    return base::fail("usage: " + std::string(command) + " URL|FILE" + (width_required ? " --width W" : " [--width W]"));
  uint32_t width = kDevtoolsDefaultWidth;
  if (width_text && !cli::read_page_dimension(*width_text, cli::kMaxPageWidth, width))
    return base::fail(std::string(command) + ": bad width: " + *width_text);
  // The network options are applied before the target is resolved and before the page is loaded.
  if (auto applied = cli::apply_net_options(*parsed); !applied) return base::fail(applied.error());
  auto url = cli::page_url_of_target(parsed->positional[0], command);
  if (!url) return base::fail(url.error());
  return std::pair{std::move(*url), width};
}

int run_devtools(cli::Args args) {
  auto page = page_arguments(args, "devtools", false);
  if (!page) return cli::fail(page.error());
  // A placeholder that the callback overwrites; it would be reported only if the callback never
  // ran.
  base::Result<shot::ShotFrame> frame = base::fail("devtools: not run");
  std::string json;
  cli::draw_in_window(0, [&] {
    // Logging has to be on before the render starts, or the page's requests would not be recorded.
    // The JSON is taken before logging is switched off again.
    net::netlog::set_enabled(true);
    frame = shot::render_shot(page->first, page->second, shot::load_render_font_set());
    json = shot::devtools_json();
    net::netlog::set_enabled(false);
  });
  if (!frame) return cli::fail(frame.error());
  cli::write_stdout(json + "\n");
  return 0;
}

int run_inspect(cli::Args args) {
  auto page = page_arguments(args, "inspect", true);
  if (!page) return cli::fail(page.error());
  InspectAfterDraw inspector;
  shot::RenderShotOptions options;
  // The options hold only a pointer, so the inspector has to outlive the render; its JSON is read
  // after that.
  options.observer = &inspector;
  base::Result<shot::ShotFrame> frame = base::fail("inspect: not run");
  cli::draw_in_window(
      0, [&] { frame = shot::render_shot(page->first, page->second, shot::load_render_font_set(), options); });
  if (!frame) return cli::fail(frame.error());
  cli::write_stdout(inspector.json + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("devtools", "devtools URL|FILE [--width W] [--ca FILE] [--resolve HOST=ADDR] [--timeout S]",
                   "load and render a page (800 px wide by default), then print the console and network log as the "
                   "DevTools JSON",
                   run_devtools);
OMBRIX_CLI_COMMAND("inspect", "inspect URL|FILE --width W [--ca FILE] [--resolve HOST=ADDR] [--timeout S]",
                   "load and render a page, then print the DOM inspector's nodes with their boxes and computed "
                   "styles as JSON",
                   run_inspect);
#endif
