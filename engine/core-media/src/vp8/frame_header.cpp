// Frame tag, key-frame header and the first-partition frame header,
// RFC 6386 §9 and §19.2, read in the bitstream's order.
#include <algorithm>
#include <cstring>

#include "vp8/frame_decoder.h"
#include "vp8/vp8_tables.h"

namespace media::vp8 {
namespace {

// A base index of 0..127 plus a delta of -15..15 spans -15..142, so each sum is clamped before it
// indexes a table.
int clamp_q(int q) { return std::clamp(q, 0, 127); }

// Dequantisation factors of one segment from its base index, RFC 6386 §14.1.
void set_segment_factors(Vp8Segment& s, int base, const int (&delta)[5]) {
  s.y_dc = static_cast<std::int16_t>(kDcQuant[clamp_q(base + delta[0])]);
  s.y_ac = static_cast<std::int16_t>(kAcQuant[clamp_q(base)]);
  s.y2_dc = static_cast<std::int16_t>(2 * kDcQuant[clamp_q(base + delta[1])]);
  // Integer arithmetic with a floor of 8: a table factor of 4 gives 620 / 100 = 6, which is raised
  // to 8.
  s.y2_ac = static_cast<std::int16_t>(std::max(kAcQuant[clamp_q(base + delta[2])] * 155 / 100, 8));
  // Tests the index before clamping: base 120 with delta -2 gives 118, so the factor is 132. A
  // negative index still goes through clamp_q.
  s.uv_dc = static_cast<std::int16_t>(base + delta[3] > 117 ? 132 : kDcQuant[clamp_q(base + delta[3])]);
  s.uv_ac = static_cast<std::int16_t>(kAcQuant[clamp_q(base + delta[4])]);
}

// Least significant byte first: 01 02 03 reads as 0x030201. The caller must have checked that
// three bytes are there.
std::uint32_t read_le24(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }

}  // namespace

// Sets the four probability tables only. Segments, loop-filter deltas and the segment map are left
// alone, so read_frame_header value-initialises the state first.
void reset_to_default_probabilities(Vp8EntropyState& state) {
  std::memcpy(state.coeff_probs.data(), kDefaultCoeffProbs, sizeof kDefaultCoeffProbs);
  std::memcpy(state.mv_probs.data(), kDefaultMvProbs, sizeof kDefaultMvProbs);
  state.ymode_probs = {112, 86, 140, 37};
  state.uvmode_probs = {162, 101, 204};
}

Vp8Result<void> Vp8FrameDecoder::read_frame_header(const Vp8EntropyState* carried) {
  if (data.size() < 3) return std::unexpected(Vp8Error::io_unexpected_end());
  const std::uint32_t tag = read_le24(data.data());
  // Bit 0 clear means key frame, bits 1-3 are the version, bit 4 is the show flag and the upper 19
  // bits are the first partition's size. Bytes 50 01 00 give tag 336: a shown key frame of version
  // 0 with a 10-byte first partition.
  frame.keyframe = (tag & 1) == 0;
  frame.version = static_cast<std::uint8_t>((tag >> 1) & 7);
  frame.show_frame = (tag >> 4) & 1;
  const std::size_t first_size = tag >> 5;
  std::size_t pos = 3;

  if (frame.keyframe) {
    // Three tag bytes, three start-code bytes and two 16-bit dimensions.
    if (data.size() < 10) return std::unexpected(Vp8Error::io_unexpected_end());
    if (data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a) {
      Vp8Error e;
      e.kind = Vp8Error::Kind::InvalidMagic;
      e.magic = {data[3], data[4], data[5]};
      return std::unexpected(e);
    }
    // The low 14 bits are the size; the top two, a scaling hint, are dropped. Zero is accepted
    // here.
    frame.width = static_cast<std::uint16_t>((data[6] | data[7] << 8) & 0x3fff);
    frame.height = static_cast<std::uint16_t>((data[8] | data[9] << 8) & 0x3fff);
    pos = 10;
  } else {
    // An interframe carries no size of its own. refs->last is non-null here because
    // vp8_decode_frame_with rejects an interframe without it.
    frame.width = refs->last->width;
    frame.height = refs->last->height;
  }
  mb_cols = frame.mb_cols();
  mb_rows = frame.mb_rows();

  // The checks above keep pos within data.size(), so the unsigned subtraction cannot wrap.
  if (data.size() - pos < first_size) return std::unexpected(Vp8Error::io_unexpected_end());
  header.init(data.data() + pos, first_size);
  pos += first_size;

  // Carried records; a key frame starts from defaults (RFC 6386 §9.3, §9.4, §9.11).
  const std::size_t mb_count = static_cast<std::size_t>(mb_cols) * mb_rows;
  if (carried && !frame.keyframe) {
    state = *carried;
  } else {
    // Value-initialising the whole state also drops carried segments, filter deltas and the
    // segment map. An interframe with no carried state starts the same way.
    state = Vp8EntropyState{};
    reset_to_default_probabilities(state);
  }
  // A map of the right size is kept, so segment ids persist across frames; a map of another size
  // restarts with every macroblock in segment 0.
  if (state.segment_map.size() != mb_count) state.segment_map.assign(mb_count, 0);

  BoolDecoder& b = header;
  if (frame.keyframe) {
    const int color_space = b.read_literal(1);
    frame.clamping_type = static_cast<std::uint8_t>(b.read_literal(1));
    if (color_space != 0) {
      Vp8Error e;
      e.kind = Vp8Error::Kind::InvalidColorSpace;
      e.value = color_space;
      return std::unexpected(e);
    }
  }

  segmentation_enabled = b.read_flag();
  if (segmentation_enabled)
    if (auto r = read_segment_header(); !r) return r;

  frame.filter_type = b.read_flag();
  frame.filter_level = static_cast<std::uint8_t>(b.read_literal(6));
  frame.sharpness = static_cast<std::uint8_t>(b.read_literal(3));
  lf_adjustments_enabled = b.read_flag();
  if (lf_adjustments_enabled)
    if (auto r = read_filter_deltas(); !r) return r;

  // Two bits give 1, 2, 4 or 8 partitions, which fits the array of eight. A power of two is also
  // what lets decode pick a row's partition with mby & (partition_count - 1).
  const int log2_count = b.read_literal(2);
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  partition_count = 1 << log2_count;
  // The partition sizes are plain bytes after the first partition, so reading them does not
  // disturb the position of the header's bool decoder.
  if (auto r = read_token_partitions(partition_count, pos); !r) return r;
  if (auto r = read_quantisers(); !r) return r;

  // Reference updates, RFC 6386 §9.7-§9.8.
  if (!frame.keyframe) {
    // Both refresh flags precede both copy codes, and a copy code is present only when its buffer
    // is not refreshed. Changing the order of these reads would misread everything after them.
    result.refresh_golden = b.read_flag();
    result.refresh_altref = b.read_flag();
    const int copy_golden = result.refresh_golden ? 0 : b.read_literal(2);
    const int copy_altref = result.refresh_altref ? 0 : b.read_literal(2);
    sign_bias[kGoldenFrame] = b.read_flag();
    sign_bias[kAltrefFrame] = b.read_flag();
    if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
    // Translates stream codes into reference frame numbers, which decode_frame tests. Code 1 is
    // the last frame for both; code 2 means altref (3) for golden but golden (2) for altref. Code
    // 3 becomes 0, no copy.
    result.copy_to_golden = copy_golden == 1 ? 1 : copy_golden == 2 ? 3 : 0;
    result.copy_to_altref = copy_altref == 1 ? 1 : copy_altref == 2 ? 2 : 0;
  }
  refresh_entropy_probs = b.read_flag();
  if (!frame.keyframe) result.refresh_last = b.read_flag();
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());

  // Probabilities as they were before this frame's updates, restored after
  // the frame when refresh_entropy_probs is 0.
  snapshot = state;
  // Must come after the snapshot. Segment and filter-delta changes made earlier persist
  // regardless, since decode puts back only the four probability tables.
  if (auto r = read_token_probability_updates(); !r) return r;

  skip_enabled = b.read_flag();
  prob_skip_false = static_cast<std::uint8_t>(skip_enabled ? b.read_literal(8) : 0);
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());

  if (!frame.keyframe) {
    prob_intra = static_cast<std::uint8_t>(b.read_literal(8));
    prob_last = static_cast<std::uint8_t>(b.read_literal(8));
    prob_golden = static_cast<std::uint8_t>(b.read_literal(8));
    if (b.read_flag())
      for (auto& p : state.ymode_probs) p = static_cast<std::uint8_t>(b.read_literal(8));
    if (b.read_flag())
      for (auto& p : state.uvmode_probs) p = static_cast<std::uint8_t>(b.read_literal(8));
    if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
    // Comes last in the header: an update here changes state.mv_probs, after the snapshot, so it
    // lasts beyond this frame only if refresh_entropy_probs is set.
    if (auto r = read_mv_probability_updates(); !r) return r;
  }
  return {};
}

// Segment header, RFC 6386 §9.3; records not updated keep their values.
Vp8Result<void> Vp8FrameDecoder::read_segment_header() {
  BoolDecoder& b = header;
  update_segment_map = b.read_flag();
  const bool update_data = b.read_flag();
  if (update_data) {
    const bool absolute = b.read_flag();
    // The stream's flag means absolute values, so it is stored inverted.
    for (auto& s : state.segments) s.delta_mode = !absolute;
    // All four quantiser levels precede the four filter levels, so these loops cannot be merged.
    // An entry whose flag is clear becomes 0 rather than keeping its old value. Seven magnitude
    // bits give -127..127, which fits int8_t.
    for (auto& s : state.segments) s.quantiser_level = static_cast<std::int8_t>(b.read_optional_signed(7));
    for (auto& s : state.segments) s.filter_level = static_cast<std::int8_t>(b.read_optional_signed(6));
  }
  if (update_segment_map)
    for (auto& p : segment_tree_probs) p = static_cast<std::uint8_t>(b.read_flag() ? b.read_literal(8) : 255);
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

// Loop-filter level deltas by reference frame and by mode, RFC 6386 §9.4
// and §19.2: each delta has its own update flag, and a delta whose flag is
// clear keeps the value it had (a key frame starts them all from 0).
Vp8Result<void> Vp8FrameDecoder::read_filter_deltas() {
  BoolDecoder& b = header;
  if (!b.read_flag()) return {};
  // Not read_optional_signed, which returns 0 for a clear flag and would wipe the delta to be
  // kept.
  auto update = [&b](std::int32_t& delta) {
    if (!b.read_flag()) return;
    const int magnitude = b.read_literal(6);
    delta = b.read_flag() ? -magnitude : magnitude;
  };
  for (auto& d : state.ref_lf_deltas) update(d);
  for (auto& d : state.mode_lf_deltas) update(d);
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

// The sizes of all partitions but the last, which takes the rest of the
// frame, then the partitions themselves (RFC 6386 §9.5).
Vp8Result<void> Vp8FrameDecoder::read_token_partitions(int count, std::size_t pos) {
  // Each size takes three bytes and the last partition has none: eight partitions need 21 bytes,
  // one needs 0.
  const std::size_t sizes_len = 3 * static_cast<std::size_t>(count - 1);
  if (data.size() - pos < sizes_len) return std::unexpected(Vp8Error::io_unexpected_end());
  const std::uint8_t* sizes = data.data() + pos;
  pos += sizes_len;
  for (int i = 0; i < count; ++i) {
    // With two partitions and 100 bytes left after the size table, a declared 60 gives partitions
    // of 60 and 40 bytes. A declared size above what is left fails, so pos stays within the data.
    std::size_t size = data.size() - pos;
    if (i < count - 1) {
      const std::size_t declared = read_le24(sizes + 3 * i);
      if (declared > size) return std::unexpected(Vp8Error::io_unexpected_end());
      size = declared;
    }
    partitions[i].init(data.data() + pos, size);
    pos += size;
  }
  return {};
}

// Quantiser indices and each segment's dequantisation factors, RFC 6386 §9.6.
Vp8Result<void> Vp8FrameDecoder::read_quantisers() {
  BoolDecoder& b = header;
  const int q = b.read_literal(7);
  // Stream order, as set_segment_factors indexes it: luma DC, Y2 DC, Y2 AC, chroma DC, chroma AC.
  // Luma AC has no delta.
  int delta[5];
  for (int& d : delta) d = b.read_optional_signed(4);
  // For example, a base of 100 with a segment delta of 40 gives 140, limited to 127; a later delta
  // of -5 then yields 122, not 127.
  if (segmentation_enabled) {
    // The segment's index is limited to the table before the deltas apply, as
    // the reference decoder does.
    for (auto& s : state.segments)
      set_segment_factors(s, clamp_q(s.delta_mode ? s.quantiser_level + q : s.quantiser_level), delta);
  } else {
    // Only segment 0 gets factors here. Seven bits keep q within 0..127, so it needs no clamp.
    set_segment_factors(state.segments[0], q, delta);
  }
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

// Coefficient probability updates, RFC 6386 §13.4.
Vp8Result<void> Vp8FrameDecoder::read_token_probability_updates() {
  BoolDecoder& b = header;
  // Walks the four-dimensional table as 1056 consecutive entries, in the same order as the flat
  // coeff_probs. An update flag is read for each entry, with its own fixed probability.
  for (int i = 0; i < 4 * 8 * 3 * 11; ++i)
    if (b.read_bool((&kCoeffUpdateProbs[0][0][0][0])[i]))
      state.coeff_probs[i] = static_cast<std::uint8_t>(b.read_literal(8));
  // One check after the loop is enough: reads past the end return 0, meaning no update, so the
  // loop still finishes.
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

// Motion vector probability updates, RFC 6386 §17.2.
Vp8Result<void> Vp8FrameDecoder::read_mv_probability_updates() {
  BoolDecoder& b = header;
  for (int i = 0; i < 2 * 19; ++i)
    if (b.read_bool((&kMvUpdateProbs[0][0])[i])) {
      // Seven bits are stored doubled, with 0 mapped to 1 so that the probability is not zero: 127
      // becomes 254, 0 becomes 1.
      const int x = b.read_literal(7);
      state.mv_probs[i] = static_cast<std::uint8_t>(x ? x << 1 : 1);
    }
  if (b.is_past_end()) return std::unexpected(Vp8Error::corrupt());
  return {};
}

}  // namespace media::vp8
