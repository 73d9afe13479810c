// Input delivered to a live session: hit tests on a fresh layout (click,
// form text) or on the painted geometry (hover), selection over the painted
// text, and the script engine's part of each request.
#include <cmath>
#include <utility>

#include "css/pseudo_class.h"
#include "js/debugger_engine.h"
#include "js/input_delivery.h"
#include "layout/hit_test.h"
#include "layout/links.h"
#include "session/script_calls.h"
#include "session/session_state.h"
#include "shot/engine_thread_state.h"
#include "shot/page_scripts.h"

namespace shot {

namespace {

struct FreshHit {
  std::optional<dom::NodeId> node;
  std::optional<std::string> href;  // as written
};

// The page laid out afresh at the moment of the input (the painted state
// may be older than the document), the point hit-tested on it; with
// `snapshot`, the new geometry handed to the script engine.
FreshHit fresh_layout_hit(SessionState& s, float x, float y, bool snapshot) {
  FreshHit hit;
  const std::string style_text = session_style_text(s);
  LentMeasurer measurer(s);
  base::Result<layout::StyledLayout> laid = lay_out_session_page(s, measurer.get(), style_text, false);
  if (!laid) return hit;
  if (snapshot) {
    layout::GeometryQuads quads;
    const layout::GeometryMap geometry = layout::collect_geometry(laid->root, laid->styles, &quads);
    js::set_layout_snapshot(script_boxes(geometry, quads));
  }
  hit.node = layout::hit_test(laid->root, x, y);
  auto doc = s.document->borrow();
  hit.href = layout::element_href_at(laid->root, *doc, x, y);
  return hit;
}

// The node with the smallest rectangle holding the point (left and top
// edges inclusive); on equal areas the first met.
std::optional<dom::NodeId> geometry_hit(const layout::GeometryMap& geometry, float x, float y) {
  std::optional<dom::NodeId> best;
  float best_area = 0;
  for (const auto& [node, r] : geometry) {
    if (!(r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height)) continue;
    const float area = r.width * r.height;
    if (!best || area < best_area) {
      best = node;
      best_area = area;
    }
  }
  return best;
}

std::vector<dom::NodeId> ancestor_chain(const dom::Document& doc, std::optional<dom::NodeId> node) {
  std::vector<dom::NodeId> chain;
  for (std::optional<dom::NodeId> at = node; at && chain.size() <= doc.size(); at = doc.parent(*at)) chain.push_back(*at);
  return chain;
}

bool chain_matches(const dom::Document& doc, const std::vector<dom::NodeId>& chain, const PaintState& paint) {
  for (dom::NodeId n : chain)
    if (hover_rules_match(doc, n, paint.hover_rules)) return true;
  return false;
}

}  // namespace

std::optional<std::string> Session::click(float x, float y) {
  SessionState& s = *s_;
  const FreshHit hit = fresh_layout_hit(s, x, y, true);
  std::optional<std::string> target;
  if (hit.href) {
    if (!s.page_url) {
      target = hit.href;
    } else if (std::optional<url::Url> u = url::parse(*hit.href, &*s.page_url)) {
      target = u->serialize();
    }
  }
  if (hit.node) {
    std::optional<dom::NodeId> focused_before = s.document->borrow()->focused();
    // A cancelled click follows no link; a click that asked for another
    // navigation (a submitted form, a script's location) goes there. The
    // point is the page's; the events carry it in viewport coordinates.
    const js::ScrollOffset scroll = js::scroll_offset();
    if (!script_calls::deliver_click(*s.vm, s.document, *hit.node, js::ClickPoint{x - scroll.x, y - scroll.y}))
      target.reset();
    std::vector<std::string> asked = js::take_navigation_requests();
    if (!target && !asked.empty()) target = std::move(asked.back());
    // A focus change restyles (:focus) without a document change.
    if (s.document->borrow()->focused() != focused_before) s.dirty = true;
  }
  reload_sheets();
  return target;
}

bool Session::hover(float x, float y) {
  refresh();
  SessionState& s = *s_;
  if (!s.paint || !s.paint->has_hover_rules) return false;
  std::vector<dom::NodeId> chain;
  bool matters = s.paint->complex_hover;
  {
    auto doc = s.document->borrow();
    chain = ancestor_chain(*doc, geometry_hit(s.paint->geometry, x, y));
    if (chain == s.hover_chain) return false;
    if (!matters) matters = chain_matches(*doc, s.hover_chain, *s.paint) || chain_matches(*doc, chain, *s.paint);
  }
  s.hover_chain = std::move(chain);
  css::set_hovered_nodes(s.hover_chain);
  if (matters) s.dirty = true;
  return matters;
}

SelectionText Session::select_text(float x0, float y0, float x1, float y1) {
  refresh();
  if (!s_->paint) return {};
  return select_runs(collect_text_runs(s_->paint->display_list), x0, y0, x1, y1);
}

void Session::input_text(float x, float y, std::string_view text) {
  SessionState& s = *s_;
  const FreshHit hit = fresh_layout_hit(s, x, y, false);
  if (hit.node) script_calls::set_control_value(*s.vm, s.document, *hit.node, text);
}

std::optional<std::string> Session::take_navigation() {
  std::vector<std::string> asked = js::take_navigation_requests();
  if (asked.empty()) return std::nullopt;
  return std::move(asked.back());
}

void Session::key(std::string_view key_text) {
  refresh();
  hand_layout_to_scripts(*s_);
  script_calls::deliver_key(*s_->vm, s_->document, key_text);
}

void Session::scroll(float y) {
  refresh();
  hand_layout_to_scripts(*s_);
  script_calls::dispatch_scroll(*s_->vm, s_->document, y);
}

void Session::resize(uint32_t width, uint32_t height) {
  SessionState& s = *s_;
  s.width = width == 0 ? 1 : width;
  // Geometry that scripts read lays out at the new width too.
  set_current_page(s.document, s.author_css, s.width);
  refresh();
  hand_layout_to_scripts(s);
  script_calls::dispatch_resize(*s.vm, s.document, static_cast<float>(s.width), static_cast<float>(height));
}

bool Session::tick(double time_ms) {
  SessionState& s = *s_;
  if (s.videos.empty()) return false;
  bool changed = false;
  for (size_t i = 0; i < s.videos.size(); ++i) {
    const VideoTrack& track = s.videos[i];
    if (track.decoder.frame_count() == 0) continue;
    const uint64_t index = track.decoder.frame_index_at_time(time_ms);
    if (index == s.shown_frames[i]) continue;
    std::optional<video::DecodedFrame> frame = track.decoder.frame_at(index);
    if (!frame) continue;
    s.images[track.node] = SessionImage{frame->width, frame->height, std::move(frame->rgba)};
    s.shown_frames[i] = index;
    changed = true;
  }
  // Only a frame that changed repaints: the same frames give the same page.
  if (changed) s.dirty = true;
  return true;
}

void Session::pump() {
  refresh();
  hand_layout_to_scripts(*s_);
  script_calls::pump_event_loop(*s_->vm, s_->document);
  reload_sheets();
}

base::Result<std::string> Session::eval(std::string_view source) {
  return script_calls::evaluate_to_string(*s_->vm, source);
}

std::string Session::eval_in_paused_frame(std::string_view source) {
  return js::debugger_eval_in_frame(*s_->vm, source).text;
}

}  // namespace shot
