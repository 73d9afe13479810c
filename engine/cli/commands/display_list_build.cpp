// display-list: style and lay a page out as `layout` does (or read a
// laid-out box tree as JSON) and print its display list, one top-level item
// per line in the canonical text form that `dl` reads back.
#if __has_include("html/parser.h") && __has_include("layout/driver.h") && __has_include("paint/build_display_list.h")
#include <span>
#include <string>

#include "base/file.h"
#include "base/md5.h"
#include "command.h"
#include "css/length.h"
#include "css/style_settings.h"
#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"
#include "media/image_decode.h"
#include "page_sheet.h"
#include "paint/box_fixture.h"
#include "paint/build_display_list.h"
#include "paint/display_list_text.h"

namespace {

// Turns an HTML page or a JSON box tree into display-list text on standard output. The command
// function checks its options and reads the input first, then does the heavy work in one callback
// on the layout thread. There the page path parses, styles and lays out before building the list,
// while the box path hands a finished tree straight to the same builder. Text or error comes back
// through one result variable that the callback fills.
constexpr const char* kDisplayListUsage =
    "usage: display-list (FILE.html --width W [--css FILE] [--measure approx|ahem] | --boxes FILE.json) [--dark] "
    "[--pixels md5]";

// Pixel buffers as "md5:HEX" instead of their bytes.
class Md5PixelSink final : public paint::ByteSink {
 public:
  explicit Md5PixelSink(std::string& out) : out_(out) {}
  void write(std::string_view bytes) override { out_.append(bytes); }
  // Replaces just the pixel part of an item's output: an image of any size adds "md5:" and 32 hex
  // digits, while the text around it passes through write() unchanged.
  void write_pixels(const paint::PixelBuffer& pixels) override {
    out_ += "md5:";
    out_ += base::md5_hex(pixels.bytes());
  }

 private:
  std::string& out_;
};

std::string list_text(const paint::DisplayList& list, bool md5) {
  if (!md5) return paint::display_list_text(list);
  std::string out;
  // The sink appends straight to out and holds nothing back, so the newline added directly to out
  // lands right after its item.
  Md5PixelSink sink(out);
  for (const paint::DisplayItem& item : list) {
    paint::write_item(item, sink);
    out += '\n';
  }
  return out;
}

// Passed to read_box_fixture as its image loader. Both failures carry the path, so a fixture that
// names several images shows which one failed.
base::Result<layout::BoxBitmap> load_fixture_png(const std::string& path) {
  auto bytes = base::read_file(path);
  if (!bytes) return base::fail(path + ": " + bytes.error());
  auto image = media::decode_image(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!image) return base::fail(path + ": " + image.error());
  layout::BoxBitmap bitmap;
  bitmap.width = image->width;
  bitmap.height = image->height;
  bitmap.rgba = std::make_shared<const std::vector<uint8_t>>(std::move(image->rgba));
  return bitmap;
}

base::Result<paint::DisplayList> page_display_list(const std::string& page, const std::string* css_path, float width,
                                                   bool ahem) {
  dom::Document doc = html::parse_document(page);
  // Shadow roots are attached before the sheet is gathered and the page is laid out, so both steps
  // see them.
  doc.attach_declarative_shadow_roots();
  auto sheet = cli::page_sheet(doc, css_path);
  if (!sheet) return base::fail(sheet.error());
  const layout::ApproxTextMeasure approx;
  const layout::AhemTextMeasure ahem_measure;
  // The cast gives both arms one base type; without it the two measure classes have no common type
  // to choose. The reference binds to a local, so both objects must outlive the layout call.
  const layout::TextMeasure& measure = ahem ? static_cast<const layout::TextMeasure&>(ahem_measure) : approx;
  auto result = layout::style_and_layout(doc, *sheet, width, measure);
  if (!result) return base::fail(result.error());
  return paint::build_display_list(result->root, result->styles);
}

int run_display_list(cli::Args args) {
  auto parsed = cli::parse_args(args, {"css", "width", "measure", "boxes", "pixels"}, {"dark"});
  if (!parsed) return cli::fail(parsed.error());
  const std::string* boxes = parsed->option("boxes");
  // --boxes names its own input, so a page argument beside it is an error; without it exactly one
  // page is required.
  if (parsed->positional.size() != (boxes ? 0u : 1u)) return cli::fail(kDisplayListUsage);
  const std::string* pixels = parsed->option("pixels");
  if (pixels && *pixels != "md5") return cli::fail("bad pixels: " + *pixels);
  const std::string* measure_name = parsed->option("measure");
  if (measure_name && *measure_name != "approx" && *measure_name != "ahem")
    return cli::fail("bad measure: " + *measure_name);
  float width = 0;
  if (!boxes) {
    const std::string* width_text = parsed->option("width");
    if (!width_text) return cli::fail(kDisplayListUsage);
    auto w = css::parse_number(*width_text, false);
    if (!w || *w < 0) return cli::fail("bad width: " + *width_text);
    width = *w;
  } else if (parsed->option("css") || measure_name) {
    // A box tree arrives already styled and laid out, so options that steer those steps are
    // refused here.
    return cli::fail(kDisplayListUsage);
  }
  auto input = cli::read_input(boxes ? boxes : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());

  // Parsing, layout and the walk recurse along the tree: all on the layout
  // thread with its large stack.
  base::Result<std::string> text = base::fail("");
  // The callback fills text by reference and the code below reads it at once, which relies on this
  // call returning only after the callback has finished.
  layout::run_on_layout_thread([&] {
    css::set_preferred_color_scheme(parsed->has_flag("dark"));
    base::Result<paint::DisplayList> list = base::fail("");
    if (boxes) {
      auto fixture = paint::read_box_fixture(*input, load_fixture_png);
      if (!fixture) {
        text = base::fail(fixture.error());
        return;
      }
      list = paint::build_display_list(fixture->root, fixture->styles);
    } else {
      list = page_display_list(*input, parsed->option("css"), width, measure_name && *measure_name == "ahem");
    }
    // The list is also written out inside the callback, so just a string or an error crosses back.
    text = list ? base::Result<std::string>(list_text(*list, pixels != nullptr)) : base::fail(list.error());
  });
  if (!text) return cli::fail(text.error());
  cli::write_stdout(*text);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("display-list",
                   "display-list (FILE.html --width W [--css FILE] [--measure approx|ahem] | --boxes FILE.json) "
                   "[--dark] [--pixels md5]",
                   "style and lay out a page (or read a box tree as JSON) and print its display list, one item a line",
                   run_display_list);
#endif
