// The drawing state, saved states and path of a 2D-canvas replay (HTML
// §4.12.5.1.2 the canvas state, §4.12.5.1.7 building paths, §4.12.5.1.8
// transformations), apart from the pixels, and the commands that rebuild
// them on a fresh canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/numeric.h"
#include "layout/canvas.h"
#include "layout/css_color.h"

namespace layout {

namespace {

constexpr float kCanvasTwoPi = 6.2831855f;

CanvasCommand command_of(CanvasCommandKind kind) {
  CanvasCommand c;
  c.kind = kind;
  return c;
}

CanvasCommand text_command(CanvasCommandKind kind, std::string text) {
  CanvasCommand c = command_of(kind);
  c.text = std::move(text);
  return c;
}

// The list must not exceed the six operands of a command, as the copy does not check. Operands not
// given keep their defaults.
CanvasCommand number_command(CanvasCommandKind kind, std::initializer_list<float> args) {
  CanvasCommand c = command_of(kind);
  std::copy(args.begin(), args.end(), c.args.begin());
  return c;
}

// The commands that set `s` on a replay whatever its state was.
void append_state_commands(const CanvasState& s, std::vector<CanvasCommand>& out) {
  using K = CanvasCommandKind;
  // Colours travel as text because apply parses them; the eight-digit form carries the alpha too.
  out.push_back(text_command(K::SetFillStyle, canvas_color_command_text(s.fill_color)));
  out.push_back(text_command(K::SetStrokeStyle, canvas_color_command_text(s.stroke_color)));
  out.push_back(number_command(K::SetLineWidth, {s.line_width}));
  out.push_back(number_command(K::SetGlobalAlpha, {s.global_alpha}));
  CanvasCommand font = text_command(K::SetFont, s.font_family);
  // The size travels in the first operand, where SetFont reads it back.
  font.args[0] = s.font_size;
  out.push_back(std::move(font));
  out.push_back(text_command(K::SetTextAlign, s.text_align));
  const Matrix2D& m = s.transform;
  out.push_back(number_command(K::SetTransform, {m.a, m.b, m.c, m.d, m.e, m.f}));
}

}  // namespace

// Keeps finished and closed the same length, as readers pair them by index. point_count stays put,
// since the points only move between lists.
void CanvasPath::finish_current(bool close) {
  finished.push_back(std::move(current));
  closed.push_back(close);
  // A moved-from vector has unspecified contents, so it is emptied explicitly before new points
  // arrive.
  current.clear();
}

// A lone point makes no line, so it is dropped and taken off the count: of two MoveTo calls in a
// row just the second leaves a point.
void CanvasPath::end_open_subpath() {
  if (current.size() >= 2) {
    finish_current(false);
  } else {
    point_count -= current.size();
    current.clear();
  }
}

void CanvasPath::clear() {
  finished.clear();
  closed.clear();
  current.clear();
  point_count = 0;
}

void CanvasPath::add_point(PointF p) {
  current.push_back(p);
  ++point_count;
}

std::string canvas_color_command_text(PackedRgba c) {
  // Nine characters and the terminator. Red sits in the lowest byte and alpha in the highest, so
  // 0x800000ff becomes "#ff000080".
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, c >> 24);
  return text;
}

// Points are mapped when they enter the path, so later transform changes do not move them.
PointF CanvasTrack::to_device(float x, float y) const {
  const Matrix2D& m = state.transform;
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// The new matrix acts on points before the existing one does. After translate(10, 0) and scale(2,
// 2), x = 3 maps to 2 * 3 + 10 = 16. The copy is needed because the assignments overwrite values
// that later ones read.
void CanvasTrack::transform_by(const Matrix2D& n) {
  Matrix2D& m = state.transform;
  const Matrix2D o = m;
  m.a = o.a * n.a + o.c * n.b;
  m.b = o.b * n.a + o.d * n.b;
  m.c = o.a * n.c + o.c * n.d;
  m.d = o.b * n.c + o.d * n.d;
  m.e = o.a * n.e + o.c * n.f + o.e;
  m.f = o.b * n.e + o.d * n.f + o.f;
}

void CanvasTrack::add_arc(const std::array<float, 6>& a, bool anticlockwise) {
  const float x = a[0], y = a[1], r = a[2], start = a[3];
  float sweep = a[4] - start;
  // Gives the sweep the sign of the direction by adding or subtracting one turn. From 0 to a
  // quarter turn (1.57) anticlockwise, the sweep becomes -4.71.
  if (anticlockwise) {
    if (sweep > 0) sweep -= kCanvasTwoPi;
  } else if (sweep < 0) {
    sweep += kCanvasTwoPi;
  }
  // About one step per unit of arc length, measured before the transform: a full circle of radius
  // 10 takes 62 steps, one of radius 50 is held at 240.
  const int64_t n = std::clamp<int64_t>(base::saturating_cast<int64_t>(std::max(r * std::fabs(sweep), 6.0f)), 6, 240);
  // Both ends are included, giving n + 1 points. The first extends the open subpath, if there is
  // one, and so joins it to the arc by a line.
  for (int64_t i = 0; i <= n; ++i) {
    const float phi = start + sweep * static_cast<float>(i) / static_cast<float>(n);
    path.add_point(to_device(x + r * std::cos(phi), y + r * std::sin(phi)));
  }
}

void CanvasTrack::add_quadratic(const std::array<float, 6>& a) {
  const PointF p1 = to_device(a[0], a[1]), p2 = to_device(a[2], a[3]);
  // The start is the last path point, already in device coordinates, which is why the other points
  // are mapped before mixing. With no open subpath the control point serves as the start.
  const PointF p0 = path.current.empty() ? p1 : path.current.back();
  // Starts at 1 because the start point is already in the path; step 16 gives s = 1 and lands on
  // the end point.
  for (int i = 1; i <= 16; ++i) {
    const float s = static_cast<float>(i) * 0.0625f, u = 1 - s;
    path.add_point({u * u * p0.x + 2 * u * s * p1.x + s * s * p2.x, u * u * p0.y + 2 * u * s * p1.y + s * s * p2.y});
  }
}

void CanvasTrack::add_cubic(const std::array<float, 6>& a) {
  const PointF p1 = to_device(a[0], a[1]), p2 = to_device(a[2], a[3]), p3 = to_device(a[4], a[5]);
  const PointF p0 = path.current.empty() ? p1 : path.current.back();
  for (int i = 1; i <= 24; ++i) {
    const float s = static_cast<float>(i) / 24.0f, u = 1 - s;
    // The four weights sum to 1; halfway along they are 0.125, 0.375, 0.375 and 0.125.
    const float k0 = u * u * u, k1 = 3 * u * u * s, k2 = 3 * u * s * s, k3 = s * s * s;
    path.add_point({k0 * p0.x + k1 * p1.x + k2 * p2.x + k3 * p3.x, k0 * p0.y + k1 * p1.y + k2 * p2.y + k3 * p3.y});
  }
}

// Returns true when the command is used up here, even if it changed nothing, and false when it is
// left for the caller to paint.
bool CanvasTrack::apply(const CanvasCommand& c) {
  const auto& a = c.args;
  using K = CanvasCommandKind;
  switch (c.kind) {
    case K::SetFillStyle:
      // An unreadable colour leaves the previous one in force.
      if (auto col = parse_css_color(c.text)) state.fill_color = *col;
      return true;
    case K::SetStrokeStyle:
      if (auto col = parse_css_color(c.text)) state.stroke_color = *col;
      return true;
    case K::SetLineWidth: state.line_width = a[0]; return true;
    case K::SetGlobalAlpha: state.global_alpha = a[0]; return true;
    case K::SetFont:
      state.font_family = c.text;
      state.font_size = a[0];
      return true;
    case K::SetTextAlign: state.text_align = c.text; return true;
    case K::Save: {
      // A rebuilt list gives the saves past the limit as one Save counting
      // them in its first operand.
      const uint64_t count = a[0] > 1 ? base::saturating_cast<uint64_t>(a[0]) : 1;
      uint64_t rest = count;
      // One state at most is stored per command and the rest are counted. Once some are counted,
      // later saves must be counted too, because Restore works off the count before it pops a
      // state.
      if (saved.size() < kMaxCanvasSaveDepth && unsaved_depth == 0) saved.push_back(state), --rest;
      unsaved_depth += rest;
      return true;
    }
    case K::Restore:
      if (unsaved_depth > 0) {
        --unsaved_depth;
      } else if (!saved.empty()) {
        state = std::move(saved.back());
        saved.pop_back();
      }
      return true;
    case K::Translate: transform_by({1, 0, 0, 1, a[0], a[1]}); return true;
    case K::Scale: transform_by({a[0], 0, 0, a[1], 0, 0}); return true;
    case K::Rotate: {
      const float s = std::sin(a[0]), k = std::cos(a[0]);
      transform_by({k, s, -s, k, 0, 0});
      return true;
    }
    case K::Transform: transform_by({a[0], a[1], a[2], a[3], a[4], a[5]}); return true;
    case K::SetTransform: state.transform = {a[0], a[1], a[2], a[3], a[4], a[5]}; return true;
    case K::BeginPath: path.clear(); return true;
    case K::ClosePath:
      // HTML §4.12.5.1.7: the closed subpath is followed by a new one that
      // starts at its first point.
      if (!path.current.empty()) {
        // Copied before finish_current moves the points away.
        const PointF first = path.current.front();
        path.finish_current(true);
        path.add_point(first);
      }
      return true;
    case K::MoveTo:
      path.end_open_subpath();
      path.add_point(to_device(a[0], a[1]));
      return true;
    // With no open subpath this point starts one, just as MoveTo would.
    case K::LineTo: path.add_point(to_device(a[0], a[1])); return true;
    case K::AddRect: {
      path.end_open_subpath();
      const PointF r[4] = {to_device(a[0], a[1]), to_device(a[0] + a[2], a[1]), to_device(a[0] + a[2], a[1] + a[3]),
                           to_device(a[0], a[1] + a[3])};
      // The rectangle goes straight to the finished list without add_point, so its flag and its
      // four points are recorded by hand.
      path.finished.emplace_back(std::begin(r), std::end(r));
      path.closed.push_back(true);
      path.point_count += 4;
      return true;
    }
    case K::Arc: add_arc(a, c.anticlockwise); return true;
    case K::QuadraticCurveTo: add_quadratic(a); return true;
    case K::BezierCurveTo: add_cubic(a); return true;
    default: return false;
  }
}

// Lists commands that rebuild this track on a fresh canvas, with the path cut to the point budget.
std::vector<CanvasCommand> CanvasTrack::prefix_commands(size_t max_path_points) const {
  using K = CanvasCommandKind;
  std::vector<CanvasCommand> out;
  // Oldest first: each stored state is set and then saved, so later restores pop them in the
  // original order.
  for (const CanvasState& level : saved) {
    append_state_commands(level, out);
    out.push_back(command_of(K::Save));
  }
  // Saves past the limit store nothing; their restores must still pop
  // nothing, so they are recorded again, as one counting Save.
  if (unsaved_depth > 0) out.push_back(number_command(K::Save, {static_cast<float>(unsaved_depth)}));
  // The path is kept in device coordinates: it is rebuilt under the
  // identity transform, the state's own transform set after.
  out.push_back(number_command(K::SetTransform, {1, 0, 0, 1, 0, 0}));
  out.push_back(command_of(K::BeginPath));
  auto add_subpath = [&](const std::vector<PointF>& pts, bool closed) {
    for (size_t i = 0; i < pts.size(); ++i)
      out.push_back(number_command(i == 0 ? K::MoveTo : K::LineTo, {pts[i].x, pts[i].y}));
    if (closed) out.push_back(command_of(K::ClosePath));
  };
  // The newest subpaths that fit within the point budget.
  size_t budget = max_path_points;
  // The open subpath has first claim on the budget and, if too long, keeps its newest points.
  const size_t current_kept = std::min(path.current.size(), budget);
  budget -= current_kept;
  // Walks back from the newest finished subpath, taking whole ones until one does not fit. With
  // budget 10, an open subpath of 3 and finished sizes 5, 4 and 2, it takes the 2 and the 4, and
  // stops at the 5 with 1 left.
  size_t first = path.finished.size();
  while (first > 0 && path.finished[first - 1].size() <= budget) budget -= path.finished[--first].size();
  for (size_t i = first; i < path.finished.size(); ++i) {
    // A closed subpath's follower starting at its first point is made again
    // by ClosePath itself.
    add_subpath(path.finished[i], path.closed[i]);
  }
  // Holds just when the closed subpath is itself rebuilt. If it fell outside the budget, its lone
  // follower is written as a MoveTo, provided a point was left for it.
  const bool follower = !path.finished.empty() && first < path.finished.size() && path.closed.back() &&
                        path.current.size() == 1 && path.current.front() == path.finished.back().front();
  if (!follower)
    add_subpath(std::vector<PointF>(path.current.end() - static_cast<std::ptrdiff_t>(current_kept), path.current.end()), false);
  // Comes last so that its SetTransform replaces the identity used for the path.
  append_state_commands(state, out);
  return out;
}

}  // namespace layout
