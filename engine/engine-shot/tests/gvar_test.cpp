#include <gtest/gtest.h>

#include <optional>

#include "shot/gvar.h"

namespace shot {
namespace {

void be16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void be32(std::vector<uint8_t>& out, uint32_t v) {
  be16(out, static_cast<uint16_t>(v >> 16));
  be16(out, static_cast<uint16_t>(v));
}
uint16_t f2dot14(float v) { return static_cast<uint16_t>(static_cast<int16_t>(v * 16384)); }

struct TupleSpec {
  std::vector<float> peak;
  std::optional<std::pair<std::vector<float>, std::vector<float>>> region;  // start, end
  bool private_points = false;
  std::vector<uint8_t> data;  // [private points] x deltas, y deltas
};

// A one-axis-per-peak-value 'gvar' table of one glyph with embedded peaks.
std::vector<uint8_t> make_gvar(uint16_t axes, const std::vector<TupleSpec>& tuples,
                               const std::vector<uint8_t>& shared_points = {}) {
  std::vector<uint8_t> glyph;
  std::vector<uint8_t> headers, serialized = shared_points;
  for (const TupleSpec& t : tuples) {
    be16(headers, static_cast<uint16_t>(t.data.size()));
    be16(headers, static_cast<uint16_t>(0x8000 | (t.region ? 0x4000 : 0) | (t.private_points ? 0x2000 : 0)));
    for (float p : t.peak) be16(headers, f2dot14(p));
    if (t.region) {
      for (float v : t.region->first) be16(headers, f2dot14(v));
      for (float v : t.region->second) be16(headers, f2dot14(v));
    }
    serialized.insert(serialized.end(), t.data.begin(), t.data.end());
  }
  be16(glyph, static_cast<uint16_t>(tuples.size() | (shared_points.empty() ? 0 : 0x8000)));
  be16(glyph, static_cast<uint16_t>(4 + headers.size()));
  glyph.insert(glyph.end(), headers.begin(), headers.end());
  glyph.insert(glyph.end(), serialized.begin(), serialized.end());
  std::vector<uint8_t> table;
  be16(table, 1);
  be16(table, 0);
  be16(table, axes);
  be16(table, 0);   // shared tuples
  be32(table, 28);  // their offset
  be16(table, 1);   // glyph count
  be16(table, 1);   // long offsets
  be32(table, 28);  // data array
  be32(table, 0);
  be32(table, static_cast<uint32_t>(glyph.size()));
  table.insert(table.end(), glyph.begin(), glyph.end());
  return table;
}

// A square contour of 4 points and a second contour of 3.
SimpleGlyph two_contours() {
  SimpleGlyph g;
  g.contour_ends = {3, 6};
  g.points = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true},
              {200, 0, true}, {300, 50, false}, {200, 100, true}};
  return g;
}

// Packed deltas of all 11 points (7 + 4 phantom): x all `x`, y all 0.
std::vector<uint8_t> uniform_x_deltas(int8_t x) {
  std::vector<uint8_t> d = {10};  // 11 bytes follow
  for (int i = 0; i < 11; ++i) d.push_back(static_cast<uint8_t>(x));
  d.push_back(0x80 | 10);  // 11 zeros
  return d;
}

TEST(GvarHeader, RefusesShortTablesAndOtherVersions) {
  auto table = make_gvar(1, {});
  EXPECT_TRUE(parse_gvar_header(table));
  EXPECT_FALSE(parse_gvar_header(std::span(table.data(), 19)));
  table[1] = 2;
  EXPECT_FALSE(parse_gvar_header(table));
  table[0] = 0;
  table[1] = 1;
  table[3] = 7;  // minor version ignored
  EXPECT_TRUE(parse_gvar_header(table));
}

TEST(PackedPoints, ReadsCountsRunsAndAllPoints) {
  const uint8_t all[] = {0x00, 0xff};
  auto every = read_packed_points(all, 0, 24);
  ASSERT_TRUE(every);
  EXPECT_EQ(every->first.size(), 24u);  // 20 points and 4 phantom points
  EXPECT_EQ(every->first.back(), 23);
  EXPECT_EQ(every->second, 1u);
  // Count 3 in the two-byte form; a byte run of 2 and a word run cut at the count.
  const uint8_t runs[] = {0x80, 0x03, 0x01, 5, 2, 0x81, 0x01, 0x00, 0xAA, 0xBB};
  auto read = read_packed_points(runs, 0, 1000);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, (std::vector<uint16_t>{5, 7, 263}));
  EXPECT_EQ(read->second, 8u);
  const uint8_t wraps[] = {2, 0x81, 0xff, 0xff, 0x00, 0x02};
  EXPECT_EQ(read_packed_points(wraps, 0, 10)->first, (std::vector<uint16_t>{0xffff, 1}));
  const uint8_t short_run[] = {4, 0x03, 1, 2};
  EXPECT_FALSE(read_packed_points(short_run, 0, 10));
  EXPECT_FALSE(read_packed_points(short_run, 4, 10));
}

TEST(PackedDeltas, ReadsZeroByteAndWordRuns) {
  const uint8_t zeros[] = {0xC3, 0x7f};
  auto z = read_packed_deltas(zeros, 0, 4);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->first, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(z->second, 1u);
  const uint8_t mixed[] = {0x01, 0xff, 0x05, 0x40, 0x80, 0x00, 0x80, 0x02};
  auto m = read_packed_deltas(mixed, 0, 4);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, (std::vector<int32_t>{-1, 5, -32768, 0}));
  EXPECT_EQ(m->second, 7u);
  EXPECT_FALSE(read_packed_deltas(mixed, 0, 5));
  EXPECT_TRUE(read_packed_deltas(mixed, 0, 0));
}

TEST(ApplyGvar, ScalesByPeakRegion) {
  const auto table = make_gvar(1, {{{1.0f}, std::nullopt, false, uniform_x_deltas(20)}});
  auto header = parse_gvar_header(table);
  ASSERT_TRUE(header);
  const SimpleGlyph glyph = two_contours();
  const std::pair<float, float> cases[] = {{1.0f, 20}, {0.5f, 10}, {0.0f, 0}, {-0.2f, 0}, {0.25f, 5}};
  for (auto [coord, want] : cases) {
    auto deltas = apply_gvar(*header, 0, std::vector<float>{coord}, glyph);
    ASSERT_TRUE(deltas) << coord;
    ASSERT_EQ(deltas->size(), 11u);
    for (const auto& d : *deltas) {
      EXPECT_FLOAT_EQ(d.first, want) << coord;
      EXPECT_EQ(d.second, 0.0f);
    }
  }
  // A missing coordinate counts as 0.
  EXPECT_EQ(apply_gvar(*header, 0, {}, glyph)->front().first, 0.0f);
  // Glyph ids from the glyph count on give none.
  EXPECT_FALSE(apply_gvar(*header, 1, std::vector<float>{1.0f}, glyph));
}

TEST(ApplyGvar, ScalesByIntermediateRegion) {
  const auto table =
      make_gvar(1, {{{1.0f}, std::make_pair(std::vector<float>{0.5f}, std::vector<float>{1.0f}), false,
                     uniform_x_deltas(40)}});
  auto header = parse_gvar_header(table);
  const std::pair<float, float> cases[] = {{1.0f, 40}, {0.75f, 20}, {0.5f, 0}, {0.25f, 0}};
  for (auto [coord, want] : cases)
    EXPECT_FLOAT_EQ(apply_gvar(*header, 0, std::vector<float>{coord}, two_contours())->at(3).first, want) << coord;
}

TEST(ApplyGvar, StopsWhenTheWorkBudgetRunsOut) {
  const auto table = make_gvar(1, {{{1.0f}, std::nullopt, false, uniform_x_deltas(20)},
                                   {{-1.0f}, std::nullopt, false, uniform_x_deltas(5)}});
  auto header = parse_gvar_header(table);
  // Two tuple headers and one applied tuple of 11 points.
  uint64_t enough = 13;
  EXPECT_TRUE(apply_gvar(*header, 0, std::vector<float>{1.0f}, two_contours(), &enough));
  EXPECT_EQ(enough, 0u);
  uint64_t short_budget = 12;
  EXPECT_FALSE(apply_gvar(*header, 0, std::vector<float>{1.0f}, two_contours(), &short_budget));
  EXPECT_EQ(short_budget, 0u);
}

TEST(ApplyGvar, NoDataOrTruncatedDataGivesNone) {
  auto table = make_gvar(1, {{{1.0f}, std::nullopt, false, uniform_x_deltas(20)}});
  // Equal offsets: no variation data.
  auto empty = table;
  empty[24] = empty[25] = empty[26] = empty[27] = 0;
  EXPECT_FALSE(apply_gvar(*parse_gvar_header(empty), 0, std::vector<float>{1.0f}, two_contours()));
  // Every cut of the glyph's data is refused or reads inside it.
  for (size_t cut = 28; cut < table.size(); ++cut) {
    std::vector<uint8_t> part(table.begin(), table.begin() + cut);
    auto header = parse_gvar_header(part);
    ASSERT_TRUE(header);
    EXPECT_FALSE(apply_gvar(*header, 0, std::vector<float>{1.0f}, two_contours())) << cut;
  }
  // A tuple without data at all gives all zeros.
  auto none = make_gvar(1, {});
  auto zeros = apply_gvar(*parse_gvar_header(none), 0, std::vector<float>{1.0f}, two_contours());
  ASSERT_TRUE(zeros);
  EXPECT_EQ(zeros->size(), 11u);
}

TEST(ApplyGvar, InfersUntouchedPointsAndIgnoresOutsideNumbers) {
  // Private points 2 and 300 (outside the glyph) and 5: x deltas 10, 99, 30.
  // A byte run (2), then a word run: 2 + 298 = 300, and 300 + 0xFED9 wraps to 5.
  const std::vector<uint8_t> data = {3, 0x00, 2, 0x81, 0x01, 0x2a, 0xFE, 0xD9,  // points 2, 300, 5
                                     0x02, 10, 99, 30,                         // x
                                     0x82};                                    // y: zeros
  const auto table = make_gvar(1, {{{1.0f}, std::nullopt, true, data}});
  auto deltas = apply_gvar(*parse_gvar_header(table), 0, std::vector<float>{1.0f}, two_contours());
  ASSERT_TRUE(deltas);
  // Contour 0 has one touched point (2): it moves rigidly.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*deltas)[i].first, 10) << i;
  // Contour 1 has one touched point (5).
  for (int i = 4; i < 7; ++i) EXPECT_FLOAT_EQ((*deltas)[i].first, 30) << i;
  for (int i = 7; i < 11; ++i) EXPECT_EQ((*deltas)[i].first, 0.0f) << i;
}

TEST(InferUntouchedDeltas, InterpolatesBetweenAndClampsBeyondReferences) {
  SimpleGlyph line;
  line.contour_ends = {4};
  line.points = {{0, 0, true}, {50, 0, true}, {100, 0, true}, {150, 0, true}, {-20, 0, true}};
  GlyphDeltas deltas(9, {0.0f, 0.0f});
  std::vector<bool> touched(9, false);
  deltas[0] = {10, 4};
  deltas[2] = {30, -4};
  touched[0] = touched[2] = true;
  line.infer_untouched_deltas(deltas, touched);
  EXPECT_FLOAT_EQ(deltas[1].first, 20);  // halfway
  EXPECT_FLOAT_EQ(deltas[3].first, 30);  // beyond the higher reference
  EXPECT_FLOAT_EQ(deltas[4].first, 10);  // beyond the lower one
  EXPECT_EQ(deltas[1].second, 0.0f);  // one y for both references, two deltas
  EXPECT_EQ(infer_axis_delta(5, {5, 1}, {5, 1}), 1.0f);
  // One coordinate, two deltas: no delta, wherever the point lies.
  EXPECT_EQ(infer_axis_delta(5, {5, 1}, {5, 2}), 0.0f);
  EXPECT_EQ(infer_axis_delta(90, {5, 1}, {5, 2}), 0.0f);
  EXPECT_FLOAT_EQ(infer_axis_delta(75, {100, 8}, {50, 4}), 6.0f);
  // A contour end out of order stops the inference there.
  SimpleGlyph broken = line;
  broken.contour_ends = {9};
  GlyphDeltas untouched(9, {0.0f, 0.0f});
  broken.infer_untouched_deltas(untouched, touched);
  EXPECT_EQ(untouched[1].first, 0.0f);
}

TEST(SimpleGlyphRecord, ParsesFlagsRepeatsAndCoordinates) {
  // Two contours (ends 1, 2), 2 instruction bytes, flags: on-curve short
  // positive x/y, repeated once, then an off-curve point with long x and same y.
  std::vector<uint8_t> record;
  be16(record, 2);
  for (int i = 0; i < 4; ++i) be16(record, 0);
  be16(record, 1);
  be16(record, 2);
  be16(record, 2);
  record.push_back(0xAA);
  record.push_back(0xBB);
  record.push_back(0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x08);
  record.push_back(1);     // repeat once
  record.push_back(0x20);  // x long, y same
  record.push_back(10);
  record.push_back(5);
  be16(record, static_cast<uint16_t>(-100));
  record.push_back(7);
  record.push_back(8);
  auto glyph = parse_simple_glyph(record);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->contour_ends, (std::vector<uint16_t>{1, 2}));
  ASSERT_EQ(glyph->points.size(), 3u);
  EXPECT_EQ(glyph->points[0].x, 10);
  EXPECT_EQ(glyph->points[1].x, 15);
  EXPECT_EQ(glyph->points[2].x, -85);
  EXPECT_EQ(glyph->points[0].y, 7);
  EXPECT_EQ(glyph->points[1].y, 15);
  EXPECT_EQ(glyph->points[2].y, 15);
  EXPECT_TRUE(glyph->points[1].on_curve);
  EXPECT_FALSE(glyph->points[2].on_curve);
  for (size_t cut = 0; cut < record.size(); ++cut)
    EXPECT_FALSE(parse_simple_glyph(std::span(record.data(), cut))) << cut;
  std::vector<uint8_t> composite = record;
  composite[0] = 0xff;
  composite[1] = 0xff;
  EXPECT_FALSE(parse_simple_glyph(composite));
}

}  // namespace
}  // namespace shot
