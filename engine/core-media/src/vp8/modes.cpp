// Per-macroblock header: segment, skip flag, intra modes, reference frame and
// motion vectors, RFC 6386 §10, §11, §16 and §19.3.
#include "vp8/frame_decoder.h"
#include "vp8/motion_vectors.h"
#include "vp8/vp8_tables.h"

namespace media::vp8 {
namespace {

enum : std::uint8_t { B_DC = 0, B_TM = 1, B_VE = 2, B_HE = 3 };

// Positive entries are the index of the next pair to read from, and zero or negative ones are
// leaves holding the negated mode. On key frames a first bit of 0 ends at kBPred at once, while
// kYModeTree has kDcPred there.
constexpr std::int8_t kKeyFrameYModeTree[8] = {-kBPred, 2, 4, 6, -kDcPred, -kVPred, -kHPred, -kTmPred};
constexpr std::int8_t kYModeTree[8] = {-kDcPred, 2, 4, 6, -kVPred, -kHPred, -kTmPred, -kBPred};
constexpr std::int8_t kUvModeTree[6] = {-kDcPred, 2, -kVPred, 4, -kHPred, -kTmPred};
constexpr std::int8_t kSubblockModeTree[18] = {-0, 2, -1, 4, -2, 6, 8, 12, -3, 10, -5, -6, -4, 14, -7, 16, -8, -9};
// Index 0 is the root and no branch leads back to it, so -0 can stand for leaf 0. Bits 0 then 1 go
// to index 2 and end at -1, segment 1.
constexpr std::int8_t kSegmentTree[6] = {2, 4, -0, -1, -2, -3};
constexpr std::uint8_t kKeyFrameYModeProbs[4] = {145, 156, 163, 128};
constexpr std::uint8_t kKeyFrameUvModeProbs[3] = {142, 114, 183};
constexpr std::uint8_t kSubblockModeProbs[9] = {120, 90, 79, 133, 87, 85, 80, 111, 151};

// The sub-block mode a whole-macroblock luma mode stands for as a context.
std::uint8_t context_mode(std::uint8_t luma_mode) {
  switch (luma_mode) {
    case kVPred: return B_VE;
    case kHPred: return B_HE;
    case kTmPred: return B_TM;
    default: return B_DC;
  }
}

}  // namespace

// Fields are read in bitstream order, and a conditional one takes no bits when absent, so moving a
// read shifts all that follow. Macroblocks must come in raster order, since the ones above and to
// the left serve as context.
Vp8Result<void> Vp8FrameDecoder::read_macroblock_header(int mbx, int mby, Vp8Macroblock& mb) {
  BoolDecoder& b = header;
  const std::size_t index = static_cast<std::size_t>(mby) * mb_cols + mbx;
  if (segmentation_enabled && update_segment_map)
    state.segment_map[index] = static_cast<std::uint8_t>(b.read_tree(kSegmentTree, segment_tree_probs.data()));
  // When the map is not updated in this frame, the segment number stored earlier for this position
  // still applies.
  mb.segment = segmentation_enabled ? state.segment_map[index] : 0;
  mb.skip = skip_enabled ? b.read_bool(prob_skip_false) : false;

  const Vp8Macroblock* above = mby > 0 ? &macroblocks[index - mb_cols] : nullptr;
  const Vp8Macroblock* left = mbx > 0 ? &macroblocks[index - 1] : nullptr;

  bool intra = frame.keyframe;
  if (!intra) intra = !b.read_bool(prob_intra);

  if (intra) {
    mb.ref_frame = kIntraFrame;
    mb.inter_mode = kIntraMode;
    mb.luma_mode = static_cast<std::uint8_t>(frame.keyframe ? b.read_tree(kKeyFrameYModeTree, kKeyFrameYModeProbs)
                                                            : b.read_tree(kYModeTree, state.ymode_probs.data()));
    if (mb.luma_mode == kBPred) {
      for (int k = 0; k < 16; ++k) {
        const std::uint8_t* probs = kSubblockModeProbs;
        if (frame.keyframe) {
          // Contexts come from the touching edge: sub-block 2 looks at 14, in the bottom row of
          // the macroblock above, and sub-block 4 looks at 7, in the right column of the left one.
          // Outside the frame B_DC is used.
          const int a = k >= 4 ? mb.bmodes[k - 4] : above ? above->bmodes[k + 12] : int{B_DC};
          const int l = (k & 3) ? mb.bmodes[k - 1] : left ? left->bmodes[k + 3] : int{B_DC};
          probs = kKeyFrameSubblockModeProbs[a][l];
        }
        mb.bmodes[k] = static_cast<std::uint8_t>(b.read_tree(kSubblockModeTree, probs));
      }
    } else {
      // Later kBPred neighbours on a key frame read these entries as context, so they must be
      // filled even though this macroblock has one mode.
      mb.bmodes.fill(context_mode(mb.luma_mode));
    }
    mb.chroma_mode = static_cast<std::uint8_t>(frame.keyframe ? b.read_tree(kUvModeTree, kKeyFrameUvModeProbs)
                                                              : b.read_tree(kUvModeTree, state.uvmode_probs.data()));
    // The check follows all the reads, so on an error mb may already hold partly meaningless
    // modes.
    if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
    return {};
  }

  // A first bit of 0 gives reference 1; otherwise the second bit picks 2 or 3.
  mb.ref_frame = static_cast<std::uint8_t>(!b.read_bool(prob_last) ? 1 : 2 + b.read_bool(prob_golden));
  const Vp8Macroblock* above_left = mbx > 0 && mby > 0 ? &macroblocks[index - mb_cols - 1] : nullptr;
  const NearMvs near = find_near_mvs(above, left, above_left, mb.ref_frame, sign_bias, mbx, mby, mb_cols, mb_rows);
  const auto& p = near.mode_probs;
  // Each further bit is read only if the one before was 1, and each has its own probability from
  // the neighbours' vectors.
  if (!b.read_bool(p[0])) {
    mb.inter_mode = kZero;
  } else if (!b.read_bool(p[1])) {
    mb.inter_mode = kNearest;
    mb.mv = near.nearest;
  } else if (!b.read_bool(p[2])) {
    mb.inter_mode = kNear;
    mb.mv = near.near;
  } else if (!b.read_bool(p[3])) {
    mb.inter_mode = kNew;
    // Not clamped: the reference decoder keeps the coded vector, and
    // prediction reads replicated edge pixels however far it points.
    const int row = read_mv_component(b, state.mv_probs.data());
    const int col = read_mv_component(b, state.mv_probs.data() + 19);
    // Coded components are in half the stored precision, hence the doubling. The sum wraps modulo
    // 65536: 32767 + 2 becomes -32767.
    mb.mv = {static_cast<std::int16_t>(static_cast<std::uint16_t>(near.best.row + 2 * row)),
             static_cast<std::int16_t>(static_cast<std::uint16_t>(near.best.col + 2 * col))};
  } else {
    mb.inter_mode = kSplit;
    mb.mvs = read_split_mvs(b, state.mv_probs.data(), near.best, left, above);
    // The last sub-block's vector stands for the whole macroblock when find_near_mvs later looks
    // at it as a neighbour.
    mb.mv = mb.mvs[15];
  }
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

}  // namespace media::vp8
