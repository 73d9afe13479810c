// canvas: replay a JSON list of 2D-canvas calls and print the pixels' digest.
// css-color: read colour texts as the canvas and the "color" property do, or
// as SVG paints with --svg.
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "base/file.h"
#include "base/json.h"
#include "base/numeric.h"
#include "command.h"
#include "commands/pixel_output.h"
#include "layout/canvas.h"
#include "layout/css_color.h"
#include "layout/svg_color.h"
#include "media/image_decode.h"

namespace {

using layout::CanvasCommand;
using K = layout::CanvasCommandKind;

// Operand shapes: n a number, t a text, b a boolean, i the drawImage form.
struct CanvasMember {
  const char* name;
  K kind;
  const char* operands;
  std::array<float, 6> fixed{};  // resetTransform's implied operands
};

// Each operand letter stands for one JSON operand, in order. A new row needs a name of its own and
// at most six n operands, the size of the args array. resetTransform has no operands: it is a
// SetTransform whose fixed values are the identity matrix.
const CanvasMember kCanvasMembers[] = {
    {"fillStyle", K::SetFillStyle, "t"},         {"strokeStyle", K::SetStrokeStyle, "t"},
    {"lineWidth", K::SetLineWidth, "n"},         {"globalAlpha", K::SetGlobalAlpha, "n"},
    {"font", K::SetFont, "tn"},                  {"textAlign", K::SetTextAlign, "t"},
    {"save", K::Save, ""},                       {"restore", K::Restore, ""},
    {"translate", K::Translate, "nn"},           {"scale", K::Scale, "nn"},
    {"rotate", K::Rotate, "n"},                  {"transform", K::Transform, "nnnnnn"},
    {"setTransform", K::SetTransform, "nnnnnn"}, {"resetTransform", K::SetTransform, "", {1, 0, 0, 1, 0, 0}},
    {"beginPath", K::BeginPath, ""},             {"closePath", K::ClosePath, ""},
    {"moveTo", K::MoveTo, "nn"},                 {"lineTo", K::LineTo, "nn"},
    {"rect", K::AddRect, "nnnn"},                {"arc", K::Arc, "nnnnnb"},
    {"quadraticCurveTo", K::QuadraticCurveTo, "nnnn"}, {"bezierCurveTo", K::BezierCurveTo, "nnnnnn"},
    {"fill", K::Fill, ""},                       {"stroke", K::Stroke, ""},
    {"fillRect", K::FillRect, "nnnn"},           {"strokeRect", K::StrokeRect, "nnnn"},
    {"clearRect", K::ClearRect, "nnnn"},         {"fillText", K::FillText, "tnn"},
    {"strokeText", K::StrokeText, "tnn"},        {"drawImage", K::DrawImagePixels, "i"},
};

// A number operand; the texts NaN, Infinity and -Infinity stand for the
// values JSON cannot write.
std::optional<float> number_operand(const base::JsonValue& v) {
  if (v.kind == base::JsonValue::Kind::Number) return static_cast<float>(v.number);
  if (v.is_string()) {
    if (v.string == "NaN") return NAN;
    if (v.string == "Infinity") return INFINITY;
    if (v.string == "-Infinity") return -INFINITY;
  }
  // Any other kind or text is no number; callers turn the empty result into their own error.
  return std::nullopt;
}

// Turns JSON entries into canvas commands. One reader serves a whole list, so an image drawn many
// times is read and decoded once.
class CanvasListReader {
 public:
  explicit CanvasListReader(std::string dir) : dir_(std::move(dir)) {}
  base::Result<CanvasCommand> read(const base::JsonValue& entry);

 private:
  base::Result<void> read_image(const std::vector<base::JsonValue>& items, CanvasCommand& c);
  std::string dir_;
  std::map<std::string, layout::CanvasImageDraw> images_;
};

// Fills the image part of a drawImage command. items still holds the command name at 0 and the
// path at 1, so the limit of 10 leaves room for eight numbers.
base::Result<void> CanvasListReader::read_image(const std::vector<base::JsonValue>& items, CanvasCommand& c) {
  if (items.size() < 2 || items.size() > 10 || !items[1].is_string()) return base::fail("canvas: drawImage needs an image path");
  const std::string& name = items[1].string;
  auto found = images_.find(name);
  if (found == images_.end()) {
    // Relative names are resolved against dir_, which is either empty or ends in a slash, so plain
    // joining is enough.
    const std::string path = name.starts_with('/') ? name : dir_ + name;
    auto bytes = base::read_file(path);
    if (!bytes) return base::fail(bytes.error());
    auto image = media::decode_image(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!image) return base::fail(name + ": " + image.error());
    layout::CanvasImageDraw d;
    d.width = image->width;
    d.height = image->height;
    // The pixels sit behind a shared pointer, so the copy made for each command shares one buffer.
    d.pixels = std::make_shared<const std::vector<uint8_t>>(std::move(image->rgba));
    found = images_.emplace(name, std::move(d)).first;
  }
  // Copied, not referenced, because the operands set below belong to this draw only and must not
  // change the cached entry.
  c.image = found->second;
  // The slots are sx, sy, sw, sh, dx, dy, dw, dh. A null or left-out operand keeps its slot empty:
  // positions then become 0, while sizes stay unset. ["drawImage", "a.png", null, null, null,
  // null, 10, 20] sets dx to 10 and dy to 20 and gives no sizes.
  std::optional<float> ops[8];
  for (size_t i = 2; i < items.size(); ++i) {
    if (items[i].is_null()) continue;
    ops[i - 2] = number_operand(items[i]);
    if (!ops[i - 2]) return base::fail("canvas: drawImage operands are numbers or null");
  }
  c.image.sx = ops[0].value_or(0);
  c.image.sy = ops[1].value_or(0);
  c.image.sw = ops[2];
  c.image.sh = ops[3];
  c.image.dx = ops[4].value_or(0);
  c.image.dy = ops[5].value_or(0);
  c.image.dw = ops[6];
  c.image.dh = ops[7];
  return {};
}

// Looks the name up in kCanvasMembers and checks the operands against that row's shape. Any
// mismatch is an error, so a command is returned only when complete.
base::Result<CanvasCommand> CanvasListReader::read(const base::JsonValue& entry) {
  if (!entry.is_array() || entry.array.empty() || !entry.array[0].is_string())
    return base::fail("canvas: each command is [NAME, operand, ...]");
  const std::string& name = entry.array[0].string;
  const CanvasMember* member = nullptr;
  for (const CanvasMember& m : kCanvasMembers)
    if (name == m.name) member = &m;
  if (!member) return base::fail("canvas: unknown command " + name);
  CanvasCommand c;
  c.kind = member->kind;
  // Starts from the row's fixed values: zeros for most commands, the identity matrix for
  // resetTransform.
  c.args = member->fixed;
  const std::string_view shape = member->operands;
  // drawImage takes a varying number of operands, so it leaves before the count check and
  // read_image does its own.
  if (shape == "i") {
    if (auto ok = read_image(entry.array, c); !ok) return base::fail(ok.error());
    return c;
  }
  const size_t given = entry.array.size() - 1;
  // arc's anticlockwise flag may be left out, as in the script call.
  const bool optional_flag = shape.ends_with('b');
  // The shape of arc has six letters, so five or six operands pass; with five, the flag keeps the
  // command's default.
  if (given != shape.size() && !(optional_flag && given + 1 == shape.size()))
    return base::fail("canvas: " + name + " takes " + std::to_string(shape.size()) + " operands");
  // Counts numbers apart from the operand position, so that texts and flags leave no gap in args.
  // For fillText ("tnn") x is operand 1 but goes to args[0], and y to args[1].
  size_t number = 0;
  for (size_t i = 0; i < given; ++i) {
    const base::JsonValue& v = entry.array[i + 1];
    switch (shape[i]) {
      case 't':
        if (!v.is_string()) return base::fail("canvas: " + name + " needs a text operand");
        c.text = v.string;
        break;
      case 'b':
        if (v.kind != base::JsonValue::Kind::Bool) return base::fail("canvas: " + name + " needs a boolean operand");
        c.anticlockwise = v.boolean;
        break;
      default: {
        auto n = number_operand(v);
        if (!n) return base::fail("canvas: " + name + " needs number operands");
        c.args[number++] = *n;
      }
    }
  }
  return c;
}

// A missing side takes the fallback, and a value that is not a number gives 0, which run_canvas
// reports as an error. Numbers are clamped to 1..4096, so they never produce that 0: a side of 0
// becomes 1 and 5000 becomes 4096.
uint32_t canvas_side(const base::JsonValue* v, uint32_t fallback) {
  if (!v) return fallback;
  if (v->kind != base::JsonValue::Kind::Number) return 0;
  return std::clamp<uint32_t>(base::saturating_cast<uint32_t>(v->number), 1, 4096);
}

int run_canvas(cli::Args raw) {
  // parse_args accepts only "--" options, so the arguments go through spell_output_option before
  // "o" is looked up.
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"rgba", "o"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: canvas FILE.json [--rgba OUT] [-o OUT.png]");
  const std::string& path = parsed->positional[0];
  auto text = cli::read_input(&path);
  if (!text) return cli::fail(text.error());
  auto doc = base::parse_json(*text);
  if (!doc) return cli::fail(doc.error());
  const base::JsonValue* list = doc->is_object() ? doc->find("commands") : nullptr;
  if (!list || !list->is_array()) return cli::fail("canvas: expected {\"width\", \"height\", \"commands\": [...]}");
  const uint32_t width = canvas_side(doc->find("width"), 300), height = canvas_side(doc->find("height"), 150);
  if (width == 0 || height == 0) return cli::fail("canvas: width and height are numbers");
  const size_t slash = path.rfind('/');
  // Image paths are relative to the JSON file: "tests/a.json" gives "tests/". A path without a
  // slash, including "-", gives an empty prefix and so the working directory.
  CanvasListReader reader(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
  std::vector<CanvasCommand> commands;
  for (const base::JsonValue& entry : list->array) {
    auto c = reader.read(entry);
    // The first bad entry ends the run before anything is drawn.
    if (!c) return cli::fail(c.error());
    commands.push_back(std::move(*c));
  }
  // Text needs the engine front end's fonts; without them runs draw nothing.
  layout::NullTextPainter painter;
  const auto rgba = layout::render_canvas(commands, width, height, painter, {});
  return cli::emit_pixels(*parsed, width, height, rgba);
}

// Red is in the lowest byte and alpha in the highest, so 0x80ff0000 prints as "0 0 255 128". A
// line has at most 15 characters, well within the buffer.
std::string color_line(std::optional<layout::PackedRgba> c) {
  if (!c) return "none";
  char line[32];
  std::snprintf(line, sizeof line, "%u %u %u %u", *c & 0xff, (*c >> 8) & 0xff, (*c >> 16) & 0xff, *c >> 24);
  return line;
}

// Reads either one VALUE argument or, with --each, one value per input line. Both ways use the
// same read function, so --svg and --current act alike in each.
int run_css_color(cli::Args args) {
  auto parsed = cli::parse_args(args, {"current"}, {"each", "svg"});
  if (!parsed) return cli::fail(parsed.error());
  const bool svg = parsed->has_flag("svg");
  layout::PackedRgba current = layout::pack_rgba(0, 0, 0, 255);
  if (const std::string* c = parsed->option("current")) {
    // Only the SVG reader takes a current colour, so the option is refused without --svg instead
    // of being silently ignored.
    if (!svg) return cli::fail("css-color: --current goes with --svg");
    auto read_current = layout::parse_css_color(*c);
    if (!read_current) return cli::fail("css-color: --current is not a colour");
    current = *read_current;
  }
  auto read = [&](std::string_view v) { return svg ? layout::parse_svg_color(v, current) : layout::parse_css_color(v); };
  if (parsed->has_flag("each")) {
    if (parsed->positional.size() > 1) return cli::fail("usage: css-color --each [FILE]");
    auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!input) return cli::fail(input.error());
    std::string out;
    std::string_view rest = *input;
    // Each input line gives one output line, blank ones included, so the two can be matched by
    // position. "red\n\nblue\n" gives three lines; the final newline adds no fourth.
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      // Drops the carriage return of a CRLF ending, which would otherwise be part of the colour
      // text.
      if (line.ends_with('\r')) line.remove_suffix(1);
      out += color_line(read(line)) + "\n";
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    cli::write_stdout(out);
    return 0;
  }
  if (parsed->positional.size() != 1)
    return cli::fail("usage: css-color [--svg [--current COLOUR]] VALUE | css-color [--svg ...] --each [FILE]");
  auto c = read(parsed->positional[0]);
  // A single CSS value that does not parse is an error with status 1. With --svg an empty result
  // is printed as "none", and --each prints "none" in both modes so that it can go on to the next
  // line.
  if (!c && !svg) return cli::fail("not a colour");
  std::printf("%s\n", color_line(c).c_str());
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("canvas", "canvas FILE.json [--rgba OUT] [-o OUT.png]",
                   "replay {\"width\", \"height\", \"commands\": [[NAME, operand, ...], ...]}; print WIDTHxHEIGHT MD5",
                   run_canvas);
OMBRIX_CLI_COMMAND("css-color", "css-color [--svg [--current COLOUR]] VALUE | css-color [--svg ...] --each [FILE]",
                   "read a colour text (an SVG paint with --svg); print R G B A, or none", run_css_color);
