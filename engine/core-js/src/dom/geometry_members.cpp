// CSSOM View §6 (Window scroll members) and §7 (Element geometry): sizes and
// offsets read from the layout snapshot, whose boxes are border boxes in page
// coordinates, and the computed border widths of the page's styles.
#include "builtins/native_names.h"
#include "dom/geometry_members.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/computed_style.h"
#include "dom/element_queries.h"
#include "dom/page_styles.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/input_delivery.h"
#include "js/observers.h"
#include "js/vm.h"

namespace js {

namespace {

// Element scroll offsets by node, written by scrollTop/scrollLeft and the
// element scroll natives.
thread_local std::unordered_map<size_t, ScrollOffset>& t_element_scroll = vm_thread_state().SCROLL_OFFSETS;

const css::ComputedStyle* computed_style_of(const css::StyleTable& table, size_t node) {
  auto it = table.find(node);
  return it == table.end() ? nullptr : &it->second;
}

bool is_html_element_of(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// CSS Backgrounds §4.3: a side's used border width; 0 when its style is none
// or hidden. The keywords are the widths this engine paints.
double border_width(const css::ComputedStyle* style, std::string_view side) {
  if (!style) return 0;
  const std::string prefix = "border-" + std::string(side);
  const std::string line = base::to_ascii_lower(base::trim_ascii_space(style->get(prefix + "-style").value_or("none")));
  if (line == "none" || line == "hidden" || line.empty()) return 0;
  std::string_view text = base::trim_ascii_space(style->get(prefix + "-width").value_or("medium"));
  if (text == "thin") return 1;
  if (text == "medium") return 3;
  if (text == "thick") return 5;
  if (text.ends_with("px")) text = base::trim_ascii_space(text.substr(0, text.size() - 2));
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) && v > 0 ? v : 0;
}

// A padding side in px, from px, em (the element's font size) or rem (the
// initial 16px); other units and bad text count 0.
double padding_width(const css::ComputedStyle* style, std::string_view side) {
  if (!style) return 0;
  const std::string_view text = base::trim_ascii_space(style->get("padding-" + std::string(side)).value_or("0"));
  std::optional<double> v = number_with_unit(text, "px");
  if (!v)
    if (std::optional<double> rem = number_with_unit(text, "rem")) v = *rem * 16;
  if (!v)
    if (std::optional<double> em = number_with_unit(text, "em")) {
      const std::optional<double> font = number_with_unit(base::trim_ascii_space(style->get("font-size").value_or("16px")), "px");
      v = *em * font.value_or(16);
    }
  if (!v && text == "0") v = 0;
  return v && *v > 0 ? *v : 0;
}

std::string_view display_of(const css::ComputedStyle* style) { return style ? style->display() : "inline"; }

std::string position_of(const css::ComputedStyle* style) {
  return base::to_ascii_lower(base::trim_ascii_space(style ? style->get("position").value_or("static") : "static"));
}

std::optional<NodeBox> box_of(size_t node) {
  (void)ensure_layout(node);
  auto boxes = NODE_BOXES.borrow();
  auto it = boxes->find(node);
  if (it == boxes->end()) return std::nullopt;
  return it->second;
}

// CSSOM View §7: the element whose scroll offset is the viewport's: the
// root element, or the body in quirks mode (and the document itself).
bool scrolls_the_viewport(const dom::Document& doc, size_t node) {
  if (node == doc.root()) return true;
  if (is_html_element_of(doc, node, "html")) return !doc.parent(node) || *doc.parent(node) == doc.root();
  return doc.quirks_mode() && is_html_element_of(doc, node, "body");
}

struct Extent {
  double width = 0, height = 0;
};

// The padding box size: border excluded, 0 for inline boxes and nodes
// without a box; the root element's is the viewport's.
Extent client_size(const dom::Document& doc, const css::StyleTable& table, size_t node) {
  if (is_html_element_of(doc, node, "html") || node == doc.root()) {
    const ViewportSize view = viewport_size();
    return {view.width, view.height};
  }
  std::optional<NodeBox> box = box_of(node);
  const css::ComputedStyle* style = computed_style_of(table, node);
  if (!box || display_of(style) == "inline") return {};
  const double w = double(box->width) - border_width(style, "left") - border_width(style, "right");
  const double h = double(box->height) - border_width(style, "top") - border_width(style, "bottom");
  return {std::max(0.0, w), std::max(0.0, h)};
}

// CSSOM View §7 scrollWidth/scrollHeight: the padding box grown to every
// descendant box, measured from the padding edge.
Extent scroll_size(const dom::Document& doc, const css::StyleTable& table, size_t node) {
  (void)ensure_layout(node);
  Extent extent = client_size(doc, table, node);
  double x0 = 0, y0 = 0;
  if (!is_html_element_of(doc, node, "html") && node != doc.root()) {
    std::optional<NodeBox> box = box_of(node);
    if (!box) return extent;
    const css::ComputedStyle* style = computed_style_of(table, node);
    x0 = double(box->x) + border_width(style, "left");
    y0 = double(box->y) + border_width(style, "top");
  }
  std::vector<size_t> below;
  elements_in_tree_order(doc, node, below);
  auto boxes = NODE_BOXES.borrow();
  for (size_t n : below) {
    if (n == node) continue;
    auto it = boxes->find(n);
    if (it == boxes->end()) continue;
    const NodeBox& b = it->second;
    const double right = double(b.x) + b.width - x0, bottom = double(b.y) + b.height - y0;
    if (!std::isnan(right)) extent.width = std::max(extent.width, right);
    if (!std::isnan(bottom)) extent.height = std::max(extent.height, bottom);
  }
  return extent;
}

double rounded(double v) { return std::isfinite(v) ? std::round(v) : 0; }

// CSSOM View §7 offsetParent, as decided for this engine: null for nodes
// without a box, for the root and body elements and for fixed boxes;
// else the nearest positioned ancestor, a td/th/table above a static box,
// or the body.
std::optional<size_t> offset_parent_of(const dom::Document& doc, const css::StyleTable& table, size_t node) {
  if (!doc.contains(node) || !doc.node(node).is_element()) return std::nullopt;
  if (is_html_element_of(doc, node, "html") || is_html_element_of(doc, node, "body")) return std::nullopt;
  if (!box_of(node)) return std::nullopt;
  const css::ComputedStyle* own = computed_style_of(table, node);
  if (display_of(own) == "none") return std::nullopt;
  const std::string own_position = position_of(own);
  if (own_position == "fixed") return std::nullopt;
  std::optional<size_t> p = doc.parent(node);
  for (size_t steps = 0; p && steps <= kMaxDocumentNodes; ++steps, p = doc.parent(*p)) {
    if (!doc.node(*p).is_element()) return std::nullopt;
    if (position_of(computed_style_of(table, *p)) != "static") return p;
    if (is_html_element_of(doc, *p, "body")) return p;
    if (own_position == "static" &&
        (is_html_element_of(doc, *p, "td") || is_html_element_of(doc, *p, "th") || is_html_element_of(doc, *p, "table")))
      return p;
  }
  return std::nullopt;
}

// offsetLeft/offsetTop: from the offset parent's padding edge, or from the
// page origin when the parent is null or the body.
double offset_position(const dom::Document& doc, const css::StyleTable& table, size_t node, bool left) {
  std::optional<NodeBox> box = box_of(node);
  if (!box) return 0;
  double v = left ? box->x : box->y;
  std::optional<size_t> parent = offset_parent_of(doc, table, node);
  if (parent && !is_html_element_of(doc, *parent, "body"))
    if (std::optional<NodeBox> pb = box_of(*parent))
      v -= (left ? double(pb->x) : double(pb->y)) + border_width(computed_style_of(table, *parent), left ? "left" : "top");
  return v;
}

ScrollOffset scroll_of(const dom::Document& doc, size_t node) {
  if (scrolls_the_viewport(doc, node)) return scroll_offset();
  auto it = t_element_scroll.find(node);
  return it == t_element_scroll.end() ? ScrollOffset{} : it->second;
}

std::optional<size_t> root_element_of(const dom::Document& doc) {
  for (size_t c : doc.children(doc.root()))
    if (doc.node(c).is_element()) return c;
  return std::nullopt;
}

// Scrolls the node (the viewport for the viewport's element) to (x, y),
// each clamped to [0, scroll size - client size]; NaN counts as 0.
void scroll_node_to(const dom::SharedDocument& handle, size_t node, std::optional<double> x, std::optional<double> y) {
  auto d = handle->borrow();
  const dom::Document& doc = *d;
  if (!doc.contains(node)) return;
  const css::StyleTable& table = page_style_table(handle, doc);
  const bool viewport = scrolls_the_viewport(doc, node);
  const std::optional<size_t> target = viewport ? root_element_of(doc) : std::optional<size_t>(node);
  if (!target) return;
  if (!viewport && display_of(computed_style_of(table, node)) == "inline") return;
  const Extent scroll = scroll_size(doc, table, *target), client = client_size(doc, table, *target);
  ScrollOffset now = scroll_of(doc, node);
  auto clamp = [](double v, double most) {
    if (std::isnan(v)) v = 0;
    return float(std::clamp(v, 0.0, std::max(0.0, most)));
  };
  const ScrollOffset before = now;
  if (x) now.x = clamp(*x, scroll.width - client.width);
  if (y) now.y = clamp(*y, scroll.height - client.height);
  if (viewport) set_scroll_offset(now);
  else t_element_scroll[node] = now;
  // CSSOM View §13.1: a position that changed fires "scroll" in a later
  // task, at the document for the viewport (whose wrapper is also the
  // window), else at the element.
  if (now.x != before.x || now.y != before.y) queue_media_event(viewport ? doc.root() : node, "scroll");
}

std::optional<double> number_member(const Value& options, std::string_view name) {
  Value v = get_member(options, name);
  if (v.is_undefined()) return std::nullopt;
  return v.to_number();
}

// scroll/scrollTo (absolute) and scrollBy (relative): (x, y) or an options
// object with left and top; on an element wrapper the element scrolls, else
// the window.
Completion scroll_with(const Value& self, const Value* args, size_t argc, bool relative) {
  std::optional<dom::SharedDocument> handle;
  size_t node = 0;
  if (is_node_wrapper(self)) {
    handle = self.dom_document();
    node = self.dom_node();
  } else if (Vm* vm = current_vm()) {
    auto it = vm->globals.find("document");
    if (it == vm->globals.end() || !is_node_wrapper(it->second)) return Completion::normal(Value());
    handle = it->second.dom_document();
    node = it->second.dom_node();
  }
  if (!handle) return Completion::normal(Value());
  std::optional<double> x, y;
  if (argc >= 1 && args[0].is_object()) {
    x = number_member(args[0], "left");
    y = number_member(args[0], "top");
  } else if (argc >= 2) {
    x = args[0].to_number();
    y = args[1].to_number();
  } else {
    return Completion::normal(Value());
  }
  if (relative) {
    ScrollOffset now;
    {
      auto d = (*handle)->borrow();
      now = scroll_of(*d, node);
    }
    if (x) *x = std::isfinite(*x) ? *x + now.x : now.x;
    if (y) *y = std::isfinite(*y) ? *y + now.y : now.y;
  } else {
    if (x && !std::isfinite(*x)) x = 0;
    if (y && !std::isfinite(*y)) y = 0;
  }
  scroll_node_to(*handle, node, x, y);
  return Completion::normal(Value());
}

Completion scroll_to_native(const Value& self, const Value* args, size_t argc) {
  return scroll_with(self, args, argc, false);
}

Completion scroll_by_native(const Value& self, const Value* args, size_t argc) {
  return scroll_with(self, args, argc, true);
}

// getBoundingClientRect: the border box in viewport coordinates.
Value client_rect_of(size_t node) {
  std::optional<NodeBox> box = box_of(node);
  if (!box) return make_dom_rect(0, 0, 0, 0);
  const ScrollOffset s = scroll_offset();
  return make_dom_rect(double(box->x) - s.x, double(box->y) - s.y, box->width, box->height);
}

Completion bounding_client_rect_native(const Value& self, const Value*, size_t) {
  if (!is_node_wrapper(self)) return Completion::normal(make_dom_rect(0, 0, 0, 0));
  return Completion::normal(client_rect_of(self.dom_node()));
}

Completion client_rects_native(const Value& self, const Value*, size_t) {
  std::vector<Value> rects;
  if (is_node_wrapper(self) && box_of(self.dom_node())) rects.push_back(client_rect_of(self.dom_node()));
  return Completion::normal(Value::new_array(std::move(rects)));
}

}  // namespace

Value window_scroll_native(std::string_view name) {
  if (name == "scroll" || name == "scrollTo") return shared_native(scroll_to_native);
  if (name == "scrollBy") return shared_native(scroll_by_native);
  return Value();
}

namespace {

// CSSOM View §6.1 checkVisibility(): false for an element that is not
// connected or has no box (display: none on it or an ancestor), true
// otherwise; without a layout to ask, a connected element is visible.
Completion check_visibility_native(const Value& self, const Value*, size_t) {
  if (!self.is_heap_kind(HeapKind::Dom) || self.is_window()) return throw_error("TypeError: Illegal invocation");
  const size_t node = self.dom_node();
  bool connected = false;
  {
    auto d = self.dom_document()->borrow();
    if (!d->contains(node) || !d->node(node).is_element()) return Completion::normal(Value::boolean(false));
    std::optional<size_t> at = node;
    for (size_t steps = 0; at && steps < kMaxDocumentNodes; ++steps) {
      if (*at == d->root()) connected = true;
      at = d->parent(*at);
    }
  }
  if (!connected) return Completion::normal(Value::boolean(false));
  if (!vm_thread_state().RELAYOUT_CALLBACK.callback) return Completion::normal(Value::boolean(true));
  return Completion::normal(Value::boolean(box_of(node).has_value()));
}

}  // namespace

Value read_geometry_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                           std::string_view name) {
  if (name == "checkVisibility" && doc.contains(node) && doc.node(node).is_element())
    return shared_named_native(check_visibility_native, "checkVisibility", 0);
  if (!doc.contains(node) || name.size() < 6 || name.size() > 21) return Value();
  // Every name below starts so: one test turns the others away.
  if (!name.starts_with("scroll") && !name.starts_with("offset") && !name.starts_with("client") &&
      !name.starts_with("getB") && !name.starts_with("getC"))
    return Value();
  const bool element = doc.node(node).is_element();
  if (name == "scrollTop" || name == "scrollLeft") {
    if (!element && node != doc.root()) return Value();
    const ScrollOffset s = scroll_of(doc, node);
    return Value::number(name == "scrollTop" ? s.y : s.x);
  }
  if (node == doc.root())
    if (Value v = window_scroll_native(name); !v.is_undefined()) return v;
  if (!element) return Value();
  if (name == "offsetWidth" || name == "offsetHeight") {
    const NodeBox box = ensure_layout(node);
    return Value::number(name == "offsetWidth" ? box.width : box.height);
  }
  if (name == "getBoundingClientRect") return shared_native(bounding_client_rect_native);
  if (name == "getClientRects") return shared_native(client_rects_native);
  if (name == "scrollBy") return shared_native(scroll_by_native);
  if (name == "scroll" || name == "scrollTo") return shared_native(scroll_to_native);
  static constexpr std::string_view kStyled[] = {"offsetLeft", "offsetTop",   "offsetParent", "clientTop",
                                                 "clientLeft", "clientWidth", "clientHeight", "scrollWidth",
                                                 "scrollHeight"};
  if (std::find(std::begin(kStyled), std::end(kStyled), name) == std::end(kStyled)) return Value();
  (void)ensure_layout(node);
  const css::StyleTable& table = page_style_table(handle, doc);
  if (name == "offsetLeft" || name == "offsetTop") return Value::number(offset_position(doc, table, node, name == "offsetLeft"));
  if (name == "offsetParent") {
    std::optional<size_t> p = offset_parent_of(doc, table, node);
    return p ? Value::new_dom_node(handle, *p) : Value::null();
  }
  if (name == "clientTop" || name == "clientLeft") {
    const css::ComputedStyle* style = computed_style_of(table, node);
    if (!box_of(node) || display_of(style) == "inline") return Value::number(0);
    return Value::number(border_width(style, name == "clientTop" ? "top" : "left"));
  }
  if (name == "clientWidth") return Value::number(rounded(client_size(doc, table, node).width));
  if (name == "clientHeight") return Value::number(rounded(client_size(doc, table, node).height));
  if (name == "scrollWidth") return Value::number(rounded(scroll_size(doc, table, node).width));
  if (name == "scrollHeight") return Value::number(rounded(scroll_size(doc, table, node).height));
  return Value();
}

std::optional<Completion> write_scroll_member(const dom::SharedDocument& handle, size_t node, std::string_view name,
                                              const Value& v) {
  if (name != "scrollTop" && name != "scrollLeft") return std::nullopt;
  {
    auto d = handle->borrow();
    if (!d->contains(node) || (!d->node(node).is_element() && node != d->root())) return std::nullopt;
  }
  double n = v.to_number();
  if (!std::isfinite(n)) n = 0;
  if (name == "scrollTop") scroll_node_to(handle, node, std::nullopt, n);
  else scroll_node_to(handle, node, n, std::nullopt);
  return Completion::normal(Value());
}

void reset_element_scroll_offsets() { t_element_scroll.clear(); }

std::optional<ContentBox> content_box_of(const dom::SharedDocument& handle, size_t node) {
  std::optional<NodeBox> box = box_of(node);
  if (!box) return std::nullopt;
  auto d = handle->borrow();
  const css::ComputedStyle* style = computed_style_of(page_style_table(handle, *d), node);
  ContentBox out;
  out.border_width = box->width;
  out.border_height = box->height;
  out.left = padding_width(style, "left");
  out.top = padding_width(style, "top");
  out.width = std::max(0.0, double(box->width) - border_width(style, "left") - border_width(style, "right") - out.left -
                                padding_width(style, "right"));
  out.height = std::max(0.0, double(box->height) - border_width(style, "top") - border_width(style, "bottom") -
                                 out.top - padding_width(style, "bottom"));
  return out;
}

}  // namespace js
