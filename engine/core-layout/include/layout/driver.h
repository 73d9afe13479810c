#pragma once
// The entry of styling and layout: a parsed document, its CSS text, a
// viewport width and a text measurer to the style table and the laid-out box
// tree. Every store layout reads is per thread and reset here per layout.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/result.h"
#include "css/cascade.h"
#include "dom/document.h"
#include "layout/layout_box.h"
#include "layout/text_measure.h"

namespace layout {

struct StyledLayout {
  css::StyleTable styles;
  LayoutBox root;
};

// Cascade, then layout; a second pass when "@container" rules meet size containers.
// The only error is a layout stopped by the runaway guard.
base::Result<StyledLayout> style_and_layout(const dom::Document& doc, std::string_view css_text,
                                            float viewport_width, const TextMeasure& measure);
base::Result<LayoutBox> style_and_layout_box(const dom::Document& doc, std::string_view css_text,
                                             float viewport_width, const TextMeasure& measure);
// The layout half, over a style table already made.
base::Result<LayoutBox> layout_document(const dom::Document& doc, const css::StyleTable& styles,
                                        float viewport_width, const TextMeasure& measure);

using ContainerSizeMap = std::unordered_map<NodeId, std::pair<float, float>>;
// Adds one entry per size container of the tree (content-box width, height).
void measure_containers(const LayoutBox& root, const css::StyleTable& styles, ContainerSizeMap& sizes);

using ImageSizeMap = std::unordered_map<NodeId, std::pair<float, float>>;
// Replaces this thread's natural image sizes.
void set_image_sizes(ImageSizeMap sizes);
std::optional<std::pair<float, float>> image_size(NodeId node);
// The parent of a node as the last layout_document on this thread saw it.
std::optional<NodeId> layout_parent(NodeId node);

// Layout statistics (totals over the thread's life).
void record_layout_call(std::uint32_t box_id);
void record_collect_words_call();
// "[layout-stats] layout_block calls=... collect_words=... boxes=... redundant-relayouts=... max-per-box=...\n"
std::string layout_stats_line();
bool layout_stats_enabled();

// The stack a layout thread gets: enough for the deepest box tree box generation allows.
inline constexpr std::size_t kLayoutThreadStack = std::size_t{512} << 20;
// Runs `body` on a new thread with kLayoutThreadStack of stack and waits.
void run_on_layout_thread(const std::function<void()>& body);

}  // namespace layout
