#pragma once
// The per-frame decoding context shared by the header, mode, token,
// reconstruction and loop-filter steps (RFC 6386 §9-§19).
#include <array>
#include <memory>
#include <cstdint>
#include <span>
#include <vector>

#include "media/vp8.h"
#include "vp8/bool_decoder.h"

namespace media::vp8 {

// Reference frame numbers.
enum : std::uint8_t { kIntraFrame = 0, kLastFrame = 1, kGoldenFrame = 2, kAltrefFrame = 3 };
// Luma modes (16x16 and per-sub-block) and chroma modes.
enum : std::uint8_t { kDcPred = 0, kVPred = 1, kHPred = 2, kTmPred = 3, kBPred = 4 };
// Inter modes; kIntraMode marks an intra macroblock.
enum : std::uint8_t { kNearest = 0, kNear = 1, kZero = 2, kNew = 3, kSplit = 4, kIntraMode = 255 };

// In eighths of a luma pixel; luma vectors are always even.
struct Vp8MotionVector {
  std::int16_t row = 0, col = 0;
  bool is_zero() const { return row == 0 && col == 0; }
  friend bool operator==(Vp8MotionVector, Vp8MotionVector) = default;
};

struct Vp8Macroblock {
  std::array<Vp8MotionVector, 16> mvs{};  // split macroblocks only
  Vp8MotionVector mv{};                   // sub-block 15's for a split macroblock
  std::array<std::uint8_t, 16> bmodes{};
  std::uint8_t segment = 0;
  std::uint8_t inter_mode = kIntraMode;
  std::uint8_t luma_mode = kDcPred;
  std::uint8_t chroma_mode = kDcPred;
  std::uint8_t ref_frame = kIntraFrame;
  bool skip = false;
  bool has_coefficients = false;
};

// Bit k per block k (Y 0-15, U 16-19, V 20-23): `residual` marks blocks with a
// residual to add; `dc_only` those among them whose residual is constant.
struct ResidualMasks {
  std::uint32_t residual = 0, dc_only = 0;
};

// Non-zero flags of the blocks along one macroblock edge: Y2, luma 0-3, U 0-1, V 0-1.
using NonzeroContext = std::array<std::uint8_t, 9>;

struct Vp8FrameDecoder {
  std::span<const std::uint8_t> data;
  const Vp8References* refs = nullptr;

  BoolDecoder header;
  std::array<BoolDecoder, 8> partitions;
  int partition_count = 1;

  Vp8Frame frame;
  int mb_cols = 0, mb_rows = 0;

  bool segmentation_enabled = false, update_segment_map = false;
  std::array<std::uint8_t, 3> segment_tree_probs{255, 255, 255};
  bool lf_adjustments_enabled = false;

  std::array<bool, 4> sign_bias{};
  bool refresh_entropy_probs = true;

  bool skip_enabled = false;
  std::uint8_t prob_skip_false = 0, prob_intra = 0, prob_last = 0, prob_golden = 0;

  Vp8EntropyState state;     // current probabilities and carried records
  Vp8EntropyState snapshot;  // probabilities before this frame's updates

  Vp8FrameResult result;     // reference-update fields filled by the header

  std::vector<Vp8Macroblock> macroblocks;  // raster order, whole frame
  std::vector<NonzeroContext> above_nonzero;
  NonzeroContext left_nonzero{};

  // Frame steps, in the order Vp8FrameDecoder::decode runs them.
  Vp8Result<void> read_frame_header(const Vp8EntropyState* carried);
  Vp8Result<void> read_segment_header();
  Vp8Result<void> read_filter_deltas();
  Vp8Result<void> read_token_partitions(int count, std::size_t pos);
  Vp8Result<void> read_quantisers();
  Vp8Result<void> read_token_probability_updates();
  Vp8Result<void> read_mv_probability_updates();
  Vp8Result<void> read_macroblock_header(int mbx, int mby, Vp8Macroblock& mb);
  // Reads the macroblock's tokens into 25 dequantised blocks (Y 0-15, U 16-19,
  // V 20-23, Y2 24) and inverse-transforms them into residuals, except
  // DC-only blocks, whose residual is (coefficient 0 + 4) >> 3. The blocks
  // must be all zero on entry; clear_residuals restores that afterwards.
  Vp8Result<void> read_residual(BoolDecoder& partition, int mbx, Vp8Macroblock& mb, std::int16_t* coeffs,
                                ResidualMasks& masks);
  void reconstruct_intra(int mbx, int mby, const Vp8Macroblock& mb, const std::int16_t* coeffs, ResidualMasks masks);
  void reconstruct_inter(int mbx, int mby, const Vp8Macroblock& mb, const std::int16_t* coeffs, ResidualMasks masks);
  // Filters one macroblock row. Intra prediction reads the unfiltered
  // pixels above, so a row is filtered once the row below it is decoded.
  void loop_filter_row(int mby);
  void loop_filter_macroblock(int mbx, int mby, const Vp8Macroblock& mb);

  Vp8Result<Vp8FrameResult> decode(const Vp8EntropyState* carried);
};

}  // namespace media::vp8

namespace media {

struct Vp8Scratch {
  std::vector<vp8::Vp8Macroblock> macroblocks;
  std::vector<vp8::NonzeroContext> above_nonzero;
  // Frames dropped from the references; reusable once nothing else holds them.
  std::vector<std::shared_ptr<const Vp8Frame>> retired;
};

}  // namespace media

namespace media::vp8 {

// Default probabilities of a key frame (RFC 6386 §13.5, §16.2, §17.2).
void reset_to_default_probabilities(Vp8EntropyState& state);

}  // namespace media::vp8
