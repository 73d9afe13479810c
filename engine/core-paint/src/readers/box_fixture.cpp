// The JSON form of a laid-out box tree with its styles (RFC 8259 through
// the tools' JSON reader).
#include "paint/box_fixture.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/json.h"
#include "css/rule_index.h"
#include "layout/box_tree.h"

namespace paint {

namespace {

using base::JsonValue;

// Two JSON levels (an object and its children array) per box, and a few
// for the document around the root.
constexpr std::size_t kFixtureJsonDepth = 2 * static_cast<std::size_t>(layout::kMaxBoxDepth) + 16;

// The order must match css::kPseudoKeyOffset, because fixture_node_key uses the index of the
// matched name to pick the offset.
constexpr std::string_view kPseudoNames[css::kPseudoElementKinds] = {"::before", "::after", "::placeholder",
                                                                      "::marker", "::first-letter"};

base::Result<void> fixture_error(std::string_view what, std::string_view key) {
  return base::fail("boxes: " + std::string(what) + " " + std::string(key));
}

// "12", or "12::before" and the other pseudo-elements as their style keys.
std::optional<layout::NodeId> fixture_node_key(std::string_view text) {
  // An offset of zero marks a plain id. "12::before" loses its suffix here and ends as 12 +
  // kPseudoKeyOffset[0].
  std::uint64_t offset = 0;
  for (int kind = 0; kind < css::kPseudoElementKinds; ++kind) {
    if (text.ends_with(kPseudoNames[kind])) {
      text.remove_suffix(kPseudoNames[kind].size());
      offset = css::kPseudoKeyOffset[kind];
      break;
    }
  }
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole remaining text has to be digits, so "12px", "-1", "1.5" and a bare "::before" are
  // refused, as is an id too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // An id under a pseudo-element has to lie below the first offset, or the sum could land on
  // another key. A plain number is not held to this, so a key that already includes its offset can
  // be given directly.
  if (offset != 0 && id >= css::kPseudoKeyOffset[0]) return std::nullopt;
  return id + offset;
}

std::optional<layout::NodeId> fixture_node(const JsonValue& v) {
  if (v.kind == JsonValue::Kind::String) return fixture_node_key(v.string);
  // The number's text goes through the same digit parser as a string, so an id never passes
  // through floating point and loses no low digits.
  if (v.kind == JsonValue::Kind::Number) return fixture_node_key(v.number_text);
  return std::nullopt;
}

base::Result<float> fixture_number(const JsonValue& v, std::string_view key) {
  if (v.kind != JsonValue::Kind::Number) return base::fail("boxes: " + std::string(key) + " is not a number");
  return static_cast<float>(v.number);
}

// A whole number in [0, limit].
base::Result<std::uint64_t> fixture_count(const JsonValue& v, std::string_view key, std::uint64_t limit) {
  // Booleans count as 1 and 0 whatever the limit is, which lets flag fields be written as true or
  // false.
  if (v.kind == JsonValue::Kind::Bool) return v.boolean ? 1 : 0;
  // Writing the test as !(v.number >= 0) refuses NaN along with negatives. With a limit of 255,
  // 255 passes while 256 and 2.5 fail.
  if (v.kind != JsonValue::Kind::Number || !(v.number >= 0) || v.number > static_cast<double>(limit) ||
      v.number != std::floor(v.number)) {
    return base::fail("boxes: " + std::string(key) + " is not a count");
  }
  return static_cast<std::uint64_t>(v.number);
}

base::Result<std::optional<std::string>> fixture_text(const JsonValue& v, std::string_view key) {
  // Null is a successful read of "no text", distinct from the empty string, which stays a present
  // value.
  if (v.is_null()) return std::optional<std::string>();
  if (!v.is_string()) return base::fail("boxes: " + std::string(key) + " is not a string");
  return std::optional<std::string>(v.string);
}

base::Result<void> fixture_edges(const JsonValue& v, std::string_view key, float (&edges)[4]) {
  if (!v.is_array() || v.array.size() != 4) return fixture_error("needs four numbers:", key);
  for (int s = 0; s < 4; ++s) {
    auto n = fixture_number(v.array[s], key);
    if (!n) return base::fail(n.error());
    // Edges are stored as they are read, so a bad third number leaves the first two changed. That
    // does no harm because read_box_fixture drops the whole fixture on an error.
    edges[s] = *n;
  }
  return {};
}

// An image is either a path under "png", handed to the loader, or inline pixels with width, height
// and rgba. When "png" is present it decides alone and the inline fields are not looked at.
base::Result<layout::BoxBitmap> fixture_bitmap(const JsonValue& v, std::string_view key,
                                               const FixtureImageLoader& load_image) {
  if (!v.is_object()) return base::fail("boxes: " + std::string(key) + " is not an image");
  if (const JsonValue* png = v.find("png")) {
    if (!png->is_string()) return base::fail("boxes: png is not a path");
    auto loaded = load_image(png->string);
    if (!loaded) return base::fail("boxes: " + loaded.error());
    return loaded;
  }
  const JsonValue* w = v.find("width");
  const JsonValue* h = v.find("height");
  const JsonValue* rgba = v.find("rgba");
  if (!w || !h || !rgba || !rgba->is_array()) {
    return base::fail("boxes: " + std::string(key) + " needs width, height and rgba");
  }
  auto width = fixture_count(*w, "width", kMaxFixtureBitmapPixels);
  auto height = fixture_count(*h, "height", kMaxFixtureBitmapPixels);
  if (!width) return base::fail(width.error());
  if (!height) return base::fail(height.error());
  // Each side was held to the pixel limit by itself, but two permitted sides can still multiply
  // past it, so the product is checked before any pixel storage is reserved.
  const std::uint64_t pixels = *width * *height;
  if (pixels > kMaxFixtureBitmapPixels) return base::fail("boxes: " + std::string(key) + " is too large");
  std::vector<std::uint8_t> bytes;
  // Four bytes mean one colour for the whole bitmap. A 2 by 3 image therefore takes either 4 or 24
  // entries, and another length fails before any entry is read.
  if (rgba->array.size() != 4 && rgba->array.size() != pixels * 4) {
    return base::fail("boxes: rgba needs four bytes or four per pixel");
  }
  std::vector<std::uint8_t> given;
  for (const JsonValue& b : rgba->array) {
    auto byte = fixture_count(b, "rgba", 255);
    if (!byte) return base::fail(byte.error());
    given.push_back(static_cast<std::uint8_t>(*byte));
  }
  // A 1 by 1 image fits both forms and is taken here as a full list; the result is the same. With
  // zero pixels and four bytes given, the fill loop does not run and the bitmap has no bytes.
  if (given.size() == pixels * 4) {
    bytes = std::move(given);
  } else {
    bytes.reserve(pixels * 4);
    for (std::uint64_t i = 0; i < pixels; ++i) bytes.insert(bytes.end(), given.begin(), given.end());
  }
  layout::BoxBitmap bitmap;
  bitmap.rgba = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  bitmap.width = static_cast<std::uint32_t>(*width);
  bitmap.height = static_cast<std::uint32_t>(*height);
  return bitmap;
}

// Fills one BoxFixture by recursive descent: read_box walks the members of an object, read_field
// stores each one and calls read_box again for children. Styles go to the shared fixture, while
// box fields go to the box passed in. The first error stops the walk and is returned up through
// all levels.
class FixtureReader {
 public:
  explicit FixtureReader(const FixtureImageLoader& load_image) : load_image_(load_image) {}

  base::Result<void> read_box(const JsonValue& v, layout::LayoutBox& box, int depth, bool root) {
    if (!v.is_object()) return base::fail("boxes: a box is not an object");
    // The root has depth 0, so a box at exactly kMaxBoxDepth is still accepted. The check comes
    // before the members are read, which bounds the recursion.
    if (depth > layout::kMaxBoxDepth) return base::fail("boxes: boxes nest too deep");
    for (const base::JsonMember& m : v.object) {
      if (auto ok = read_field(m.first, m.second, box, depth, root); !ok) return ok;
    }
    return {};
  }

  BoxFixture fixture;

 private:
  base::Result<void> read_field(const std::string& key, const JsonValue& v, layout::LayoutBox& box, int depth,
                                bool root) {
    // Styles belong to the document, so they are read only on the root; on a nested box the same
    // key falls through to the unknown-field error.
    if (key == "styles" && root) return read_styles(v);
    if (key == "children") {
      if (!v.is_array()) return base::fail("boxes: children is not a list");
      // The list gets its full size before the recursion, so the reference handed to each read_box
      // call stays valid while that child is filled.
      box.children.resize(v.array.size());
      for (std::size_t i = 0; i < v.array.size(); ++i) {
        if (auto ok = read_box(v.array[i], box.children[i], depth + 1, false); !ok) return ok;
      }
      return {};
    }
    if (key == "node") {
      if (v.is_null()) return {};
      box.node = fixture_node(v);
      // The message joins both text members so that it can show the offending value whether it
      // came as a number or as a string.
      return box.node ? base::Result<void>() : fixture_error("bad node", v.number_text + v.string);
    }
    if (key == "tag" || key == "text" || key == "paint_hint") {
      auto text = fixture_text(v, key);
      if (!text) return base::fail(text.error());
      if (key == "text")
        box.text = std::move(*text);
      else
        (key == "tag" ? box.tag : box.paint_hint) = std::move(*text);
      return {};
    }
    // A null pointer means only that the key is not one of the plain float fields, and the tests
    // below go on to try it.
    if (float* field = geometry_field(key, box)) {
      auto n = fixture_number(v, key);
      if (!n) return base::fail(n.error());
      *field = *n;
      return {};
    }
    if (key == "padding") return fixture_edges(v, key, box.padding);
    if (key == "border") return fixture_edges(v, key, box.border);
    if (key == "margin") return fixture_edges(v, key, box.margin);
    if (key == "list_ordinal" || key == "replaced" || key == "inline_alt" || key == "no_decor") {
      // Each limit is the largest value accepted for its field, so the narrowing casts below
      // cannot lose bits.
      const std::uint64_t limit = key == "list_ordinal"   ? std::numeric_limits<std::uint32_t>::max()
                                  : key == "replaced" ? std::numeric_limits<std::uint32_t>::max()
                                                          : 255;
      auto n = fixture_count(v, key, limit);
      if (!n) return base::fail(n.error());
      if (key == "list_ordinal") box.list_ordinal = *n;
      if (key == "replaced") box.replaced = static_cast<std::uint32_t>(*n);
      if (key == "inline_alt") box.inline_alt = static_cast<std::uint8_t>(*n);
      if (key == "no_decor") box.no_decor = static_cast<std::uint8_t>(*n);
      return {};
    }
    if (key == "image" || key == "background" || key == "mask") {
      auto bitmap = fixture_bitmap(v, key, load_image_);
      if (!bitmap) return base::fail(bitmap.error());
      (key == "image" ? box.image : key == "background" ? box.background_image : box.mask_image) = std::move(*bitmap);
      return {};
    }
    // Unknown keys are errors, so a misspelt field name fails the read instead of silently leaving
    // a default in the box.
    return fixture_error("unknown field", key);
  }

  static float* geometry_field(std::string_view key, layout::LayoutBox& box) {
    if (key == "x") return &box.x;
    if (key == "y") return &box.y;
    if (key == "width") return &box.width;
    if (key == "height") return &box.height;
    if (key == "font_size") return &box.font_size;
    return nullptr;
  }

  base::Result<void> read_styles(const JsonValue& v) {
    if (!v.is_object()) return base::fail("boxes: styles is not an object");
    for (const base::JsonMember& entry : v.object) {
      auto node = fixture_node_key(entry.first);
      if (!node) return fixture_error("bad style key", entry.first);
      if (!entry.second.is_object()) return fixture_error("style is not an object:", entry.first);
      // The entry is created before its properties are read, so an empty style object still gives
      // the node a style. Two spellings of one id, such as "12" and "012", add to the same style.
      css::ComputedStyle& style = fixture.styles[*node];
      for (const base::JsonMember& property : entry.second.object) {
        if (!property.second.is_string()) return fixture_error("style value is not a string:", property.first);
        css::set_property(style.props, property.first, property.second.string);
      }
    }
    return {};
  }

  // Held by reference, so the loader has to outlive the reader; read_box_fixture keeps the reader
  // within its own call.
  const FixtureImageLoader& load_image_;
};

}  // namespace

base::Result<BoxFixture> read_box_fixture(std::string_view json, const FixtureImageLoader& load_image) {
  auto document = base::parse_json(json, kFixtureJsonDepth);
  // Parser errors get the "boxes: " prefix here, while errors from read_box already carry it and
  // are passed on unchanged.
  if (!document) return base::fail("boxes: " + document.error());
  FixtureReader reader(load_image);
  if (auto ok = reader.read_box(*document, reader.fixture.root, 0, true); !ok) return base::fail(ok.error());
  // The fixture is a member and not a local variable, so without the explicit move the return
  // would copy the tree and the styles.
  return std::move(reader.fixture);
}

}  // namespace paint
