// Paints box trees read from arbitrary bytes: a first byte below 128 reads
// the rest as the JSON of a box tree; otherwise the rest is a list of style
// values, one a line, given in turn to the painter's properties on a small
// fixed tree. Nothing may fault; lists are built on the layout thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "css/rule_index.h"
#include "layout/driver.h"
#include "paint/box_fixture.h"
#include "paint/build_display_list.h"
#include "paint/display_list_text.h"

namespace {

constexpr std::string_view kFuzzedProperties[] = {
    "visibility", "opacity", "mix-blend-mode", "perspective", "perspective-origin", "color", "font-size",
    "text-decoration", "border-radius", "outline", "outline-style", "outline-width", "outline-color",
    "outline-offset", "position", "z-index", "filter", "transform", "background", "border-top-style",
    "text-shadow", "letter-spacing", "font-weight", "font-family", "list-style-type", "content", "column-count",
    "column-width", "column-gap", "column-rule"};

paint::BoxFixture styled_tree(std::string_view values) {
  paint::BoxFixture f;
  f.root.node = 1;
  f.root.width = 100;
  f.root.height = 80;
  f.root.border[0] = f.root.border[1] = f.root.border[2] = f.root.border[3] = 2;
  for (layout::NodeId n = 2; n <= 4; ++n) {
    layout::LayoutBox child;
    child.node = n == 4 ? 2 : n;  // the last continues the first child's element
    child.x = static_cast<float>(n) * 10;
    child.width = 20;
    child.height = 10;
    if (n == 3) child.text = "run";
    if (n == 2) child.tag = "li", child.list_ordinal = 3;
    f.root.children.push_back(child);
  }
  std::size_t slot = 0;
  while (!values.empty()) {
    const std::size_t end = values.find('\n');
    const std::string_view value = values.substr(0, end);
    const std::string_view property = kFuzzedProperties[slot % std::size(kFuzzedProperties)];
    // The three elements, then the marker of the list item (node 2).
    const std::size_t round = slot / std::size(kFuzzedProperties) % 4;
    const layout::NodeId node = round < 3 ? 1 + round : 2 + css::kPseudoKeyOffset[css::kMarker];
    f.styles[node].props[std::string(property)] = std::string(value);
    ++slot;
    if (end == std::string_view::npos) break;
    values.remove_prefix(end + 1);
  }
  return f;
}

base::Result<layout::BoxBitmap> no_files(const std::string&) { return base::fail("no files here"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  layout::run_on_layout_thread([&] {
    paint::BoxFixture fixture;
    if (data[0] < 128) {
      auto read = paint::read_box_fixture(rest, no_files);
      if (!read) return;
      fixture = std::move(*read);
    } else {
      fixture = styled_tree(rest);
    }
    const paint::DisplayList list = paint::build_display_list(fixture.root, fixture.styles);
    (void)paint::display_list_text(list);
  });
  return 0;
}
