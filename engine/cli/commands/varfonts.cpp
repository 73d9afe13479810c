// font-axes FONT: one line per 'fvar' axis, "TAG MIN DEFAULT MAX".
// font-instance FONT TAG=VALUE... -o OUT.ttf: writes the static instance at
//   those axis values; "no instance" and status 1 when none can be made.
// font-tracking FONT: "upem N", then "SIZE VALUE" per point of the normal
//   'trak' track; status 1 without one.
#include <charconv>
#include <cstdio>

#include "base/file.h"
#include "base/float_text.h"
#include "command.h"
#include "paint/font_face.h"
#include "shot/varfont.h"

namespace {

// Three font commands that read a whole file as text and view it as bytes: one lists the variation
// axes, one writes a static instance, one prints the tracking curve. The view made here does not
// copy, so the text it came from must outlive it. Each command checks its arguments before reading
// and returns an error as soon as a step yields nothing.
std::span<const uint8_t> as_font_bytes(const std::string& text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The tag's highest byte is its first character, and each cast keeps only the low eight bits:
// 0x77676874 gives "wght".
std::string tag_text(uint32_t tag) {
  return std::string{static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
                     static_cast<char>(tag)};
}

int run_font_axes(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: font-axes FONT");
  auto input = cli::read_input(&args[0]);
  if (!input) return cli::fail(input.error());
  auto bytes = as_font_bytes(*input);
  // The face is given its own vector of bytes, copied from the view.
  auto face = paint::FontFace::from_bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!face) return cli::fail(face.error());
  for (const paint::VariationAxis& axis : face->variation_axes())
    std::printf("%s %s %s %s\n", tag_text(axis.tag).c_str(), base::format_f32(axis.minimum).c_str(),
                base::format_f32(axis.default_value).c_str(), base::format_f32(axis.maximum).c_str());
  return 0;
}

int run_font_instance(cli::Args raw) {
  constexpr const char* usage = "usage: font-instance FONT TAG=VALUE... -o OUT.ttf";
  std::string font_path, out_path;
  std::vector<shot::AxisRequest> requests;
  // The arguments are read by hand because the axis settings are free-form and -o may stand
  // anywhere among them. If -o is repeated, the last path is kept.
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::string& a = raw[i];
    if (a == "-o") {
      if (i + 1 >= raw.size()) return cli::fail(usage);
      out_path = raw[++i];
    } else if (font_path.empty()) {
      // The first argument that is not part of -o is the font, so an equals sign in its path is
      // not taken for an axis setting.
      font_path = a;
    } else {
      const size_t eq = a.find('=');
      if (eq == std::string::npos) return cli::fail(usage);
      float value = 0;
      // In "wght=650" the equals sign is at index 4, so the number is read from index 5 to the
      // end. Text left over, as in "wght=650x", or no number at all is an error.
      const char* first = a.data() + eq + 1;
      const char* last = a.data() + a.size();
      auto [end, ec] = std::from_chars(first, last, value);
      if (ec != std::errc() || end != last || first == last) return cli::fail("font-instance: bad axis value " + a);
      requests.push_back({a.substr(0, eq), value});
    }
  }
  // Checked after the loop because the two paths may come in either order. With no axis settings
  // the request list is simply empty.
  if (font_path.empty() || out_path.empty()) return cli::fail(usage);
  auto input = cli::read_input(&font_path);
  if (!input) return cli::fail(input.error());
  auto instance = shot::instance_variable_font(as_font_bytes(*input), requests);
  if (!instance) return cli::fail("no instance");
  auto written =
      base::write_file(out_path, std::string_view(reinterpret_cast<const char*>(instance->data()), instance->size()));
  if (!written) return cli::fail(written.error());
  return 0;
}

int run_font_tracking(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: font-tracking FONT");
  auto input = cli::read_input(&args[0]);
  if (!input) return cli::fail(input.error());
  auto curve = shot::read_tracking(as_font_bytes(*input));
  if (!curve) return cli::fail("no tracking curve");
  // Brace initialisation refuses a narrowing conversion, so the value fits the type that the
  // format expects; the same holds for the int below.
  std::printf("upem %u\n", unsigned{curve->units_per_em});
  for (const auto& [size, value] : curve->points) std::printf("%s %d\n", base::format_f32(size).c_str(), int{value});
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("font-axes", "font-axes FONT", "the variation axes of a font", run_font_axes);
OMBRIX_CLI_COMMAND("font-instance", "font-instance FONT TAG=VALUE... -o OUT.ttf",
                   "write a static instance of a variable font", run_font_instance);
OMBRIX_CLI_COMMAND("font-tracking", "font-tracking FONT", "the normal tracking curve of a font's 'trak' table",
                   run_font_tracking);
