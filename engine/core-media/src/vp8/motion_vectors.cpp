/*
 * Predicts motion vectors from neighbouring macroblocks and reads the coded differences.
 * find_near_mvs ranks the neighbours' vectors and derives from their scores the probabilities for
 * reading the inter mode. Its best vector is then the base to which a new vector's difference is
 * added, for a whole macroblock or inside read_split_mvs. Neighbours must be fully decoded first,
 * and nothing is kept between calls.
 */
#include "vp8/motion_vectors.h"

#include <algorithm>

#include "vp8/vp8_tables.h"

namespace media::vp8 {
namespace {

// Short-magnitude tree, RFC 6386 §17.1.
constexpr std::int8_t kSmallMvTree[14] = {2, 8, 4, 6, -0, -1, -2, -3, 10, 12, -4, -5, -6, -7};
// Split partitioning tree: 16 single blocks, quarters, top/bottom, left/right.
constexpr std::int8_t kSplitMvTree[6] = {-3, 2, -2, 4, -0, -1};
constexpr std::uint8_t kSplitMvProbs[3] = {110, 111, 150};

std::int16_t wrap16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

Vp8MotionVector read_new_mv(BoolDecoder& b, const std::uint8_t* mv_probs, Vp8MotionVector best) {
  const int row = read_mv_component(b, mv_probs);
  const int col = read_mv_component(b, mv_probs + 19);
  return {wrap16(best.row + 2 * row), wrap16(best.col + 2 * col)};
}

// The vector of sub-block `k` of a neighbour, as seen from across its edge.
Vp8MotionVector neighbour_mv(const Vp8Macroblock* mb, int k) {
  // Only a split macroblock has its own vector per sub-block; otherwise mv stands for all 16.
  if (!mb) return {};
  return mb->inter_mode == kSplit ? mb->mvs[k] : mb->mv;
}

}  // namespace

Vp8MotionVector clamp_mv(Vp8MotionVector mv, int mbx, int mby, int mb_cols, int mb_rows) {
  // For mbx 2 of 10 columns, col is held to -384 through 1024.
  const int row = std::clamp<int>(mv.row, -(mby + 1) * 128, (mb_rows - mby) * 128);
  const int col = std::clamp<int>(mv.col, -(mbx + 1) * 128, (mb_cols - mbx) * 128);
  return {wrap16(row), wrap16(col)};
}

NearMvs find_near_mvs(const Vp8Macroblock* above, const Vp8Macroblock* left, const Vp8Macroblock* above_left,
                      std::uint8_t ref_frame, const std::array<bool, 4>& sign_bias, int mbx, int mby,
                      int mb_cols, int mb_rows) {
  // Slot 0 is the zero vector, and slots 1 to 3 take non-zero vectors in the order found. The
  // first non-zero one differs from slot 0 and so opens slot 1.
  Vp8MotionVector cand[4] = {};
  int count[4] = {};
  int i = 0;
  const Vp8Macroblock* neighbours[3] = {above, left, above_left};
  const int weights[3] = {2, 2, 1};
  for (int n = 0; n < 3; ++n) {
    const Vp8Macroblock* mb = neighbours[n];
    if (!mb || mb->ref_frame == kIntraFrame) continue;
    if (mb->mv.is_zero()) {
      count[0] += weights[n];
      continue;
    }
    Vp8MotionVector mv = mb->mv;
    // References with opposite sign bias count as lying in opposite directions, so the vector is
    // negated before it is compared.
    if (sign_bias[mb->ref_frame] != sign_bias[ref_frame]) mv = {wrap16(-mv.row), wrap16(-mv.col)};
    if (!(mv == cand[i])) cand[++i] = mv;
    count[i] += weights[n];
  }
  // The loop compares only with the newest slot. Vectors A, B, A thus fill three slots scoring 2,
  // 2, 1, and this raises A to 3.
  if (count[3] && cand[3] == cand[1]) count[1] += 1;

  const int split_count = 2 * ((above && above->inter_mode == kSplit) + (left && left->inter_mode == kSplit)) +
                          (above_left && above_left->inter_mode == kSplit);
  if (count[2] > count[1]) {
    std::swap(count[1], count[2]);
    std::swap(cand[1], cand[2]);
  }
  NearMvs out;
  // Must follow the swap, because the scores pick the table rows.
  for (int k = 0; k < 3; ++k) out.mode_probs[k] = kModeContexts[count[k]][k];
  out.mode_probs[3] = kModeContexts[split_count][3];
  // With a zero vector above (2) and a non-zero one only above left (1), best is zero while
  // nearest is still the non-zero vector.
  out.best = clamp_mv(count[1] >= count[0] ? cand[1] : Vp8MotionVector{}, mbx, mby, mb_cols, mb_rows);
  out.nearest = clamp_mv(cand[1], mbx, mby, mb_cols, mb_rows);
  out.near = clamp_mv(cand[2], mbx, mby, mb_cols, mb_rows);
  return out;
}

int read_mv_component(BoolDecoder& b, const std::uint8_t* p) {
  int x = 0;
  if (b.read_bool(p[0])) {
    // The long form sends bits 0 to 2, then 9 down to 4, and bit 3 last. If no bit above 3 is set,
    // bit 3 is implied, as smaller values use the short tree: low bits 5 give 13 with no further
    // read.
    for (int i = 0; i < 3; ++i) x += b.read_bool(p[9 + i]) << i;
    for (int i = 9; i > 3; --i) x += b.read_bool(p[9 + i]) << i;
    if (!(x & 0xfff0) || b.read_bool(p[9 + 3])) x += 8;
  } else {
    x = b.read_tree(kSmallMvTree, p + 2);
  }
  // Zero has no sign bit.
  if (x && b.read_bool(p[1])) x = -x;
  return x;
}

std::array<Vp8MotionVector, 16> read_split_mvs(BoolDecoder& b, const std::uint8_t* mv_probs, Vp8MotionVector best,
                                            const Vp8Macroblock* left, const Vp8Macroblock* above) {
  const int type = b.read_tree(kSplitMvTree, kSplitMvProbs);
  const std::uint8_t* map = kMvPartitions[type];
  // Must match the number of partitions in the map, since the search for j below has no end check.
  const int parts = type == 3 ? 16 : type == 2 ? 4 : 2;
  std::array<Vp8MotionVector, 16> mvs{};
  for (int j = 0; j < parts; ++j) {
    int k = 0;
    while (map[k] != j) ++k;
    // k is the partition's first sub-block in raster order, so any neighbour inside this
    // macroblock already has its vector.
    const Vp8MotionVector l = (k & 3) ? mvs[k - 1] : neighbour_mv(left, k + 3);
    const Vp8MotionVector a = k >= 4 ? mvs[k - 4] : neighbour_mv(above, k + 12);
    // Equality is tested first: two zero vectors give 4, not 2.
    int context;
    if (l == a)
      context = a.is_zero() ? 4 : 3;
    else if (a.is_zero())
      context = 2;
    else if (l.is_zero())
      context = 1;
    else
      context = 0;
    const std::uint8_t* p = kSubMvRefProbs[context];
    Vp8MotionVector mv;
    if (!b.read_bool(p[0]))
      mv = l;
    else if (!b.read_bool(p[1]))
      mv = a;
    else if (!b.read_bool(p[2]))
      mv = {};
    else
      mv = read_new_mv(b, mv_probs, best);
    // Fills the whole partition, because later ones read these entries as left and above
    // neighbours.
    for (int n = k; n < 16; ++n)
      if (map[n] == j) mvs[n] = mv;
  }
  return mvs;
}

}  // namespace media::vp8
