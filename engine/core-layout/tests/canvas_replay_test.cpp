/*
 * Replays short lists of canvas commands into a pixel buffer and checks single pixels or whole
 * buffers. The op helpers build the commands, render runs layout::render_canvas on them, and
 * Rendered reads a pixel back by its coordinates. Commands act in order on a shared drawing state,
 * so a style or transform has to stand before the shape it is meant for. Text goes through a
 * painter instead, and the text test records those calls to check them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "drawing_test_util.h"
#include "layout/canvas.h"

namespace canvas_replay_test {

using layout::CanvasCommand;
using K = layout::CanvasCommandKind;

// Operands not given are zero, so a command can list only the leading ones it uses.
CanvasCommand op(K kind, std::array<float, 6> args = {}) {
  CanvasCommand c;
  c.kind = kind;
  c.args = args;
  return c;
}
CanvasCommand op_text(K kind, std::string text, std::array<float, 6> args = {}) {
  CanvasCommand c = op(kind, args);
  c.text = std::move(text);
  return c;
}

using drawing_test::RecordingPainter;

// Pixels are stored row by row, four bytes each: with w = 10, at(2, 3) starts at byte (2 + 3 * 10)
// * 4 = 128. x has to stay below w, or the index runs into the next row.
struct Rendered {
  std::vector<uint8_t> rgba;
  uint32_t w;
  std::array<uint8_t, 4> at(uint32_t x, uint32_t y) const {
    const size_t i = (x + y * w) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

Rendered render(const std::vector<CanvasCommand>& cmds, uint32_t w = 10, uint32_t h = 10,
                layout::TextPainter* painter = nullptr, const layout::ImageSourceResolver& resolver = {}) {
  layout::NullTextPainter none;
  return {layout::render_canvas(cmds, w, h, painter ? *painter : none, resolver), w};
}

const CanvasCommand kRedFill = op_text(K::SetFillStyle, "red");

TEST(CanvasReplay, EmptyListAndSizes) {
  EXPECT_EQ(render({}).rgba, std::vector<uint8_t>(400, 0));
  // A canvas of size 0 by 0 still gives four bytes, one pixel.
  EXPECT_EQ(render({}, 0, 0).rgba.size(), 4u);
  EXPECT_EQ(layout::canvas_default_state().font_size, 10);
  EXPECT_EQ(layout::canvas_default_state().text_align, "start");
}

TEST(CanvasReplay, RectangleEdgesAverageFourSamples) {
  const auto full = render({kRedFill, op(K::FillRect, {0, 0, 10, 10})});
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x) ASSERT_EQ(full.at(x, y), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  const auto inset = render({kRedFill, op(K::FillRect, {0.5f, 0.5f, 9, 9})});
  // The rectangle starts at 0.5, so one of the corner pixel's four samples is covered and 255 / 4
  // rounds down to 63; at the edge two are, giving 127. Red falls together with alpha, so the
  // buffer holds premultiplied colour.
  EXPECT_EQ(inset.at(0, 0), (std::array<uint8_t, 4>{63, 0, 0, 63}));
  EXPECT_EQ(inset.at(5, 0), (std::array<uint8_t, 4>{127, 0, 0, 127}));
  EXPECT_EQ(inset.at(5, 5), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST(CanvasReplay, GlobalAlphaClampsForShapes) {
  struct Case {
    float alpha;
    uint8_t want;
  };
  // Values outside 0 to 1 are clamped to the nearer end. Half of 255 is 127.5 and rounds up to
  // 128.
  for (const Case c : {Case{2, 255}, Case{-1, 0}, Case{0.5f, 128}}) {
    const auto r = render({kRedFill, op(K::SetGlobalAlpha, {c.alpha}), op(K::FillRect, {0, 0, 10, 10})});
    EXPECT_EQ(r.at(3, 3)[3], c.want) << c.alpha;
  }
  // A colour that does not parse keeps the previous one.
  const auto kept = render({kRedFill, op_text(K::SetFillStyle, "nonsense"), op(K::FillRect, {0, 0, 10, 10})});
  EXPECT_EQ(kept.at(1, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST(CanvasReplay, StrokeDrawsClosingEdgesOfClosedSubpaths) {
  const auto rect = render({op(K::AddRect, {2, 2, 6, 6}), op(K::Stroke)});
  // A line one pixel wide at x = 2 covers 1.5 to 2.5, only part of each pixel it touches, so the
  // checks ask for some alpha and not for 255.
  for (auto [x, y] : {std::pair{2u, 5u}, {7u, 5u}, {5u, 2u}, {5u, 7u}}) EXPECT_GT(rect.at(x, y)[3], 0) << x << "," << y;
  EXPECT_EQ(rect.at(5, 5)[3], 0);
  // strokeRect joins its sides with miters: the outer corners are covered
  // too, and the sides and the inside are as the path's stroke has them.
  const auto stroked = render({op(K::StrokeRect, {2, 2, 6, 6})});
  for (auto [x, y] : {std::pair{1u, 1u}, {8u, 1u}, {1u, 8u}, {8u, 8u}}) EXPECT_GT(stroked.at(x, y)[3], 0) << x << "," << y;
  for (auto [x, y] : {std::pair{2u, 5u}, {7u, 5u}, {5u, 2u}, {5u, 7u}, {5u, 5u}})
    EXPECT_EQ(stroked.at(x, y), rect.at(x, y)) << x << "," << y;
  // closePath starts the next subpath at the closed one's first point.
  const auto after_close = render({op(K::MoveTo, {0, 0}), op(K::ClosePath), op(K::LineTo, {9, 9}), op(K::Stroke)});
  EXPECT_GT(after_close.at(5, 5)[3], 0);
  EXPECT_GT(after_close.at(1, 1)[3], 0);
  // A triangle closed by closePath strokes three sides.
  const auto tri = render({op(K::MoveTo, {1, 1}), op(K::LineTo, {9, 1}), op(K::LineTo, {9, 9}), op(K::ClosePath),
                           op(K::Stroke)});
  // The side added by closePath runs from (9, 9) back to (1, 1) and passes through this pixel.
  EXPECT_GT(tri.at(5, 5)[3], 0);
  // Without closePath the open path leaves the diagonal out.
  const auto open = render({op(K::MoveTo, {1, 1}), op(K::LineTo, {9, 1}), op(K::LineTo, {9, 9}), op(K::Stroke)});
  EXPECT_EQ(open.at(5, 5)[3], 0);
}

TEST(CanvasReplay, PathsArcsAndCurvesFill) {
  // The last operand is a full turn in radians. With radius 6 around (10, 10) the circle spans 4
  // to 16, so row 3 lies outside and column 15 is just inside.
  const auto circle = render({kRedFill, op(K::Arc, {10, 10, 6, 0, 6.2831855f}), op(K::Fill)}, 20, 20);
  EXPECT_EQ(circle.at(10, 10)[3], 255);
  EXPECT_EQ(circle.at(10, 3)[3], 0);
  EXPECT_EQ(circle.at(15, 10)[3], 255);
  // A curve bulges towards its control point.
  const auto curve = render({kRedFill, op(K::MoveTo, {0, 10}), op(K::QuadraticCurveTo, {10, -10, 20, 10}), op(K::Fill)},
                            20, 12);
  // At its middle the curve reaches y = 0.25 * 10 + 0.5 * -10 + 0.25 * 10 = 0, so row 1 is filled
  // there. Fill closes the open path along y = 10.
  EXPECT_EQ(curve.at(10, 1)[3], 255);
  EXPECT_EQ(curve.at(1, 1)[3], 0);
  const auto cubic = render(
      {kRedFill, op(K::MoveTo, {0, 10}), op(K::BezierCurveTo, {0, -3, 20, -3, 20, 10}), op(K::Fill)}, 20, 12);
  EXPECT_EQ(cubic.at(10, 2)[3], 255);
  // beginPath drops what came before.
  EXPECT_EQ(render({op(K::AddRect, {0, 0, 10, 10}), op(K::BeginPath), op(K::Fill)}).rgba, render({}).rgba);
  // Hostile operands end without harm.
  const float nan = std::nanf(""), inf = INFINITY;
  // No pixel is checked: the test passes once the call returns with NaN, infinite and huge
  // operands.
  render({op(K::Arc, {nan, 5, inf, 0, 1e30f}), op(K::Arc, {5, 5, 1e30f, -inf, inf}), op(K::LineTo, {1e30f, -1e30f}),
          op(K::Fill), op(K::Stroke), op(K::SetLineWidth, {nan}), op(K::Stroke), op(K::ClearRect, {nan, -inf, inf, 3}),
          op(K::Scale, {inf, 0}), op(K::FillRect, {0, 0, 5, 5})});
}

TEST(CanvasReplay, TransformsAndTheSaveStack) {
  // Points keep the transform in force when they were added.
  const auto moved = render({kRedFill, op(K::Save), op(K::Translate, {5, 0}), op(K::MoveTo, {0, 0}),
                             op(K::LineTo, {5, 0}), op(K::Restore), op(K::LineTo, {5, 5}), op(K::LineTo, {0, 5}),
                             op(K::Fill)});
  // The first two points land at (5, 0) and (10, 0) and the later two at (5, 5) and (0, 5), a
  // slanted shape that covers this pixel. Had restore moved the earlier points back, the shape
  // would end at x = 5.
  EXPECT_EQ(moved.at(7, 1)[3], 255);
  EXPECT_EQ(moved.at(1, 4)[3], 255);
  const auto scaled = render({kRedFill, op(K::Scale, {2, 2}), op(K::FillRect, {0, 0, 2, 2})});
  EXPECT_EQ(scaled.at(3, 3)[3], 255);
  EXPECT_EQ(scaled.at(4, 4)[3], 0);
  const auto reset = render({kRedFill, op(K::Scale, {5, 5}), op(K::SetTransform, {1, 0, 0, 1, 0, 0}),
                             op(K::FillRect, {0, 0, 2, 2})});
  // setTransform replaces the scale instead of multiplying with it, so the rectangle covers only 2
  // by 2 pixels.
  EXPECT_EQ(reset.at(3, 3)[3], 0);
  // restore with nothing saved changes nothing.
  EXPECT_EQ(render({op(K::Restore), kRedFill, op(K::FillRect, {0, 0, 10, 10})}).at(0, 0)[3], 255);
}

TEST(CanvasReplay, ClearRectClearsTheBoundingBox) {
  const auto r = render({kRedFill, op(K::FillRect, {0, 0, 10, 10}), op(K::Rotate, {0.5f}),
                         op(K::ClearRect, {2, 0, 4, 4})});
  // Turned by 0.5 radians, the rectangle's corners span about -0.2 to 5.3 across and 1.0 to 6.4
  // down. This pixel lies within that box, and row 9 lies below it.
  EXPECT_EQ(r.at(2, 3)[3], 0);
  EXPECT_EQ(r.at(0, 9)[3], 255);
}

TEST(CanvasReplay, TextIsDrawnLastWithItsState) {
  RecordingPainter painter;
  auto font = op_text(K::SetFont, "serif", {20});
  const auto r = render({op(K::Scale, {2, 2}), font, op_text(K::SetTextAlign, "center"),
                         op_text(K::SetFillStyle, "blue"), op(K::SetGlobalAlpha, {0.5f}), op_text(K::FillText, "hi", {1, 2}),
                         kRedFill, op(K::SetGlobalAlpha, {1}), op(K::FillRect, {0, 0, 10, 10})},
                        10, 10, &painter);
  ASSERT_EQ(painter.calls.size(), 1u);
  const auto& c = painter.calls[0];
  EXPECT_EQ(c.text, "hi");
  EXPECT_EQ(c.align, "center");
  EXPECT_EQ(c.family, "serif");
  // Position and size reach the painter already scaled by 2: (1, 2) becomes (2, 4) and size 20
  // becomes 40. The colour is the blue at half alpha that was set when fillText came, not the
  // later red.
  EXPECT_EQ(c.x, 2);
  EXPECT_EQ(c.y, 4);
  EXPECT_EQ(c.size, 40);
  EXPECT_EQ(c.color, layout::pack_rgba(0, 0, 255, 128));
  // The red fill leaves green at 0, so this value can only come from the painter.
  EXPECT_EQ(r.at(2, 4)[1], 77) << "the text lies above the later rectangle";
}

TEST(CanvasReplay, ImagesFromPixelsAndElements) {
  auto pixels = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{0, 255, 0, 255});
  CanvasCommand draw = op(K::DrawImagePixels);
  draw.image.pixels = pixels;
  draw.image.width = draw.image.height = 1;
  draw.image.dx = 2;
  draw.image.dy = 3;
  draw.image.dw = 4.0f;
  draw.image.dh = 2.0f;
  // The single green pixel is stretched to 4 by 2 from (2, 3), so it covers columns 2 to 5 and
  // rows 3 to 4.
  const auto r = render({draw});
  EXPECT_EQ(r.at(2, 3), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(r.at(5, 4), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(r.at(6, 4)[3], 0);
  CanvasCommand element = draw;
  element.kind = K::DrawImageElement;
  // Without pixels of its own the command can get the image only through the resolver, which knows
  // id 7 alone.
  element.image.pixels = nullptr;
  element.image.element = 7;
  layout::ImageSourceResolver resolver = [&](uint64_t id) -> std::optional<layout::ResolvedImage> {
    if (id != 7) return std::nullopt;
    return layout::ResolvedImage{1, 1, pixels};
  };
  EXPECT_EQ(render({element}, 10, 10, nullptr, resolver).rgba, r.rgba);
  element.image.element = 8;
  // An id that the resolver does not know draws nothing and leaves the canvas blank.
  EXPECT_EQ(render({element}, 10, 10, nullptr, resolver).rgba, render({}).rgba);
  EXPECT_EQ(render({element}).rgba, render({}).rgba) << "no resolver";
}

}  // namespace canvas_replay_test
