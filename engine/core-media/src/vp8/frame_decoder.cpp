// One frame's decode: header, then per macroblock its modes, tokens and
// reconstruction in raster order, with the loop filter one row behind (RFC 6386 §5).
#include "vp8/frame_decoder.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace media::vp8 {
namespace {

// Zeroes the blocks a macroblock's residual step wrote.
void clear_residuals(std::int16_t* coeffs, ResidualMasks masks) {
  for (std::uint32_t left = masks.residual; left != 0; left &= left - 1) {
    const int k = std::countr_zero(left);
    if (masks.dc_only >> k & 1)
      coeffs[16 * k] = 0;
    else
      std::memset(coeffs + 16 * k, 0, 16 * sizeof(std::int16_t));
  }
}

// Copied over each record before its header is read: a copy of a constant
// is a few vector moves, where value-initialising a temporary costs a
// string store.
constexpr Vp8Macroblock kBlankMacroblock{};

}  // namespace

Vp8Result<Vp8FrameResult> Vp8FrameDecoder::decode(const Vp8EntropyState* carried) {
  if (auto r = read_frame_header(carried); !r) return std::unexpected(r.error());

  const std::size_t mb_count = static_cast<std::size_t>(mb_cols) * mb_rows;
  // Every sample of the planes is written by its macroblock, so reused
  // planes need no clearing.
  frame.y.resize(mb_count * 256);
  frame.u.resize(mb_count * 64);
  frame.v.resize(mb_count * 64);
  macroblocks.resize(mb_count);
  above_nonzero.assign(mb_cols, NonzeroContext{});

  alignas(16) std::int16_t coeffs[25 * 16] = {};
  for (int mby = 0; mby < mb_rows; ++mby) {
    BoolDecoder& partition = partitions[mby & (partition_count - 1)];
    left_nonzero = {};
    for (int mbx = 0; mbx < mb_cols; ++mbx) {
      Vp8Macroblock& mb = macroblocks[static_cast<std::size_t>(mby) * mb_cols + mbx];
      mb = kBlankMacroblock;
      if (auto r = read_macroblock_header(mbx, mby, mb); !r) return std::unexpected(r.error());
      ResidualMasks mask;
      if (auto r = read_residual(partition, mbx, mb, coeffs, mask); !r) return std::unexpected(r.error());
      if (mb.ref_frame == kIntraFrame)
        reconstruct_intra(mbx, mby, mb, coeffs, mask);
      else
        reconstruct_inter(mbx, mby, mb, coeffs, mask);
      clear_residuals(coeffs, mask);
      if (mb.inter_mode == kSplit) ++frame.split_mv_count;
    }
    // Filtering a row changes it and the bottom of the row above it, while
    // its pixels are still in cache; the row below has read them unfiltered.
    if (mby > 0) loop_filter_row(mby - 1);
  }
  // A frame of zero height has no rows, whatever its width.
  if (mb_rows > 0) loop_filter_row(mb_rows - 1);

  Vp8FrameResult out = std::move(result);
  out.frame = std::move(frame);
  out.entropy = std::move(state);
  if (!refresh_entropy_probs) {
    out.entropy.coeff_probs = snapshot.coeff_probs;
    out.entropy.ymode_probs = snapshot.ymode_probs;
    out.entropy.uvmode_probs = snapshot.uvmode_probs;
    out.entropy.mv_probs = snapshot.mv_probs;
  }
  return out;
}

}  // namespace media::vp8

namespace media {

Vp8Result<Vp8FrameResult> vp8_decode_frame_with(std::span<const std::uint8_t> data, const Vp8References* references,
                                                const Vp8EntropyState* carried, Vp8Scratch* scratch) {
  if (data.size() >= 1 && (data[0] & 1) && (!references || !references->last))
    return std::unexpected(Vp8Error::unsupported("interframe before a keyframe"));
  // Golden and altref stand in for themselves only when present and of the
  // last frame's size (which the decoder object always ensures).
  Vp8References refs;
  if (references) {
    refs = *references;
    auto usable = [&](const Vp8Frame* f) {
      return f && f->width == refs.last->width && f->height == refs.last->height;
    };
    if (!usable(refs.golden)) refs.golden = refs.last;
    if (!usable(refs.altref)) refs.altref = refs.last;
  }
  vp8::Vp8FrameDecoder decoder;
  decoder.data = data;
  decoder.refs = &refs;
  if (!scratch) return decoder.decode(carried);

  decoder.macroblocks.swap(scratch->macroblocks);
  decoder.above_nonzero.swap(scratch->above_nonzero);
  for (auto& old : scratch->retired) {
    if (old && old.use_count() == 1) {
      // Sole owner of a frame that was created mutable: its planes are free.
      // The fence orders this frame's writes after the last reads of whoever
      // dropped it, perhaps on another thread.
      std::atomic_thread_fence(std::memory_order_acquire);
      auto& planes = const_cast<Vp8Frame&>(*old);
      decoder.frame.y.swap(planes.y);
      decoder.frame.u.swap(planes.u);
      decoder.frame.v.swap(planes.v);
      old.reset();
      break;
    }
  }
  auto result = decoder.decode(carried);
  scratch->macroblocks.swap(decoder.macroblocks);
  scratch->above_nonzero.swap(decoder.above_nonzero);
  return result;
}

}  // namespace media
