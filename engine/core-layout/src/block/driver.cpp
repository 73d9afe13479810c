// The style-and-layout driver: the order of the steps, the second pass for
// container queries and the per-layout resets of the per-thread stores.
#include "layout/driver.h"

#include <cstdio>
#include <vector>

#include "base/ascii.h"
#include "base/thread.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "block/containing_blocks.h"
#include "block/style_lookup.h"
#include "inline/width_memo.h"
#include "css/char_widths.h"
#include "css/container_query.h"
#include "css/style_document.h"
#include "layout/inline_extents.h"
#include "layout/block_layout.h"
#include "layout/box_tree.h"
#include "layout/font_faces.h"
#include "layout/layout_state.h"
#include "layout/length.h"
#include "layout/text_measure.h"
#include "lib/layout_switches.h"
#include "lib/scrollbar_gutter.h"

namespace layout {

namespace {

// The parent of each node by id, kNoParent where the walk from the root did
// not reach it: one slot a node of the document, no hashing.
constexpr NodeId kNoParent = ~NodeId{0};
thread_local base::ThreadCell<std::vector<NodeId>> parent_map_cell;
thread_local base::ThreadCell<ImageSizeMap> image_sizes_cell;

// How many nodes ahead the parent walk asks for a node's record.
constexpr std::size_t kNodeFetchAhead = 4;

void build_parent_map(const dom::Document& doc) {
  auto map = parent_map_cell.borrow_mut();
  map->assign(doc.size(), kNoParent);
  std::vector<dom::NodeId> stack{doc.root()};
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    for (dom::NodeId child : doc.node(id).children) {
      // A child listed twice keeps its first parent, as the walk met it first.
      if (child >= map->size() || (*map)[child] != kNoParent) continue;
      (*map)[child] = id;
      stack.push_back(child);
    }
    // The nodes come off the stack from its top, each read for its child
    // list: the one a few pops away is asked for while this one is read.
    if (stack.size() > kNodeFetchAhead) __builtin_prefetch(&doc.node(stack[stack.size() - 1 - kNodeFetchAhead]).children);
  }
}

float document_root_font_size(const dom::Document& doc, const css::StyleTable& styles) {
  for (dom::NodeId child : doc.node(doc.root()).children) {
    if (!base::equals_ignore_ascii_case(doc.tag(child), "html")) continue;
    auto it = styles.find(child);
    if (it == styles.end()) return 16;
    auto fs = it->second.get(css::PropertyId::kFontSize);
    return fs ? length_px(fs, 16) : 16;
  }
  return 16;
}

// The container type of a style: "container-type", else the part of
// "container" after its "/".
std::optional<std::string> container_type(const css::ComputedStyle& style) {
  if (auto t = style.get(css::PropertyId::kContainerType)) return base::to_ascii_lower(base::trim_white_space(*t));
  if (auto c = style.get(css::PropertyId::kContainer)) {
    std::string_view v = base::trim_white_space(*c);
    size_t slash = v.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return base::to_ascii_lower(base::trim_white_space(v.substr(slash + 1)));
  }
  return std::nullopt;
}

class ContainerSizesReset {
 public:
  ContainerSizesReset() = default;
  ContainerSizesReset(const ContainerSizesReset&) = delete;
  ContainerSizesReset& operator=(const ContainerSizesReset&) = delete;
  ~ContainerSizesReset() { css::set_container_sizes({}); }
};

}  // namespace

namespace {

// The cascade converts text field sizes with the fonts layout measures with.
css::CharWidths measured_char_widths(const TextMeasure& measure, std::string_view families, float size) {
  const FontMetrics m = measure.font_metrics(size, resolve_face_regular(families).family);
  return {m.average_char_width, m.glyph_box_width};
}

}  // namespace

base::Result<StyledLayout> style_and_layout(const dom::Document& doc, std::string_view css_text,
                                            float viewport_width, const TextMeasure& measure) {
  const css::CharWidthScope char_widths(
      [&measure](std::string_view families, float size) { return measured_char_widths(measure, families, size); });
  set_viewport(viewport_width);
  css::set_container_sizes({});
  css::StyleTable styles = css::style_document(doc, css_text, viewport_width);
  auto root = layout_document(doc, styles, viewport_width, measure);
  if (!root) return base::fail(root.error());
  if (css_text.find("@container") != std::string_view::npos) {
    ContainerSizeMap sizes;
    measure_containers(*root, styles, sizes);
    if (!sizes.empty()) {
      css::ContainerSizes installed;
      for (const auto& [node, size] : sizes) installed[node] = css::ContainerSize{size.first, size.second};
      css::set_container_sizes(std::move(installed));
      // The measured sizes hold for this document only: gone however the
      // second pass ends.
      const ContainerSizesReset reset;
      css::StyleTable second_styles = css::style_document(doc, css_text, viewport_width);
      auto second_root = layout_document(doc, second_styles, viewport_width, measure);
      if (!second_root) return base::fail(second_root.error());
      return StyledLayout{std::move(second_styles), std::move(*second_root)};
    }
  }
  return StyledLayout{std::move(styles), std::move(*root)};
}

base::Result<LayoutBox> style_and_layout_box(const dom::Document& doc, std::string_view css_text,
                                             float viewport_width, const TextMeasure& measure) {
  auto both = style_and_layout(doc, css_text, viewport_width, measure);
  if (!both) return base::fail(both.error());
  return std::move(both->root);
}

base::Result<LayoutBox> layout_document(const dom::Document& doc, const css::StyleTable& styles,
                                        float viewport_width, const TextMeasure& measure) {
  set_viewport(viewport_width);
  {
    auto [vw, vh] = viewport_size();
    set_initial_containing_block(Rect{0, 0, vw, vh});
  }
  reset_layout_state();
  set_quirks_line_rules(doc.quirks_mode() || doc.limited_quirks_mode());
  reset_guard_count();
  clear_inline_extents();
  const WidthMemoScope widths;
  build_parent_map(doc);
  const StyleIndexScope style_index(styles);
  set_root_font_size(document_root_font_size(doc, styles));
  const ChMeasureScope ch_fonts(measure);
  LayoutBox root = build_box_tree(doc, styles);
  root.x = 0;
  root.y = 0;
  root.width = viewport_width;
  root.height = 0;
  try {
    layout_block(root, 0, 0, viewport_width, 16, styles, measure, std::nullopt, {});
  } catch (const LayoutAborted& aborted) {
    reset_layout_state();
    return base::fail(aborted.what());
  }
  move_scrollbars_into_padding(root, styles);
  if (layout_stats_enabled()) {
    std::string line = layout_stats_line();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return root;
}

void measure_containers(const LayoutBox& root, const css::StyleTable& styles, ContainerSizeMap& sizes) {
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->node) {
      if (auto it = styles.find(*b->node); it != styles.end()) {
        auto type = container_type(it->second);
        if (type && (*type == "size" || *type == "inline-size")) sizes[*b->node] = {b->width, b->height};
      }
    }
    // Children in reverse so that they are visited in order.
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
}

void set_image_sizes(ImageSizeMap sizes) { *image_sizes_cell.borrow_mut() = std::move(sizes); }

std::optional<std::pair<float, float>> image_size(NodeId node) {
  auto sizes = image_sizes_cell.borrow();
  auto it = sizes->find(node);
  if (it == sizes->end()) return std::nullopt;
  return it->second;
}

std::optional<NodeId> layout_parent(NodeId node) {
  auto map = parent_map_cell.borrow();
  if (node >= map->size() || (*map)[node] == kNoParent) return std::nullopt;
  return (*map)[node];
}

void run_on_layout_thread(const std::function<void()>& body) { base::run_with_stack(kLayoutThreadStack, body); }

}  // namespace layout
