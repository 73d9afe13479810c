// Brotli stream decoding, RFC 7932 sections 9 and 10: stream header, the
// meta-block loop and the command loop of compressed meta-blocks. The output
// vector is also the sliding window that back-references read from.
#include <algorithm>
#include <array>
#include <cstring>

#include "brotli/bit_reader.h"
#include "brotli/block_types.h"
#include "brotli/context_map.h"
#include "brotli/errors.h"
#include "brotli/prefix_code.h"
#include "brotli/tables.h"
#include "brotli/transform.h"
#include "media/brotli.h"

namespace media {

namespace {

using namespace brotli_errors;
namespace tables = brotli_tables;

// Per context mode (section 7.1): 256 entries by the last byte, then 256 by
// the byte before it; the context id is the OR of the two.
using ContextLut = std::array<std::array<uint8_t, 512>, 4>;

ContextLut make_context_lut() {
  ContextLut lut{};
  for (unsigned i = 0; i < 256; ++i) {
    lut[0][i] = static_cast<uint8_t>(i & 63);
    lut[1][i] = static_cast<uint8_t>(i >> 2);
    lut[2][i] = tables::kLut0[i];
    lut[2][256 + i] = tables::kLut1[i];
    lut[3][i] = static_cast<uint8_t>(tables::kLut2[i] << 3);
    lut[3][256 + i] = tables::kLut2[i];
  }
  return lut;
}

// Offset of the first dictionary word of each length (Appendix A).
std::array<uint32_t, 25> make_dictionary_offsets() {
  std::array<uint32_t, 25> offsets{};
  uint32_t at = 0;
  for (unsigned len = 4; len <= 24; ++len) {
    offsets[len] = at;
    at += len << tables::kNdbits[len];
  }
  return offsets;
}

// Made on the first decode, not at every process start.
const ContextLut& context_lut() {
  static const ContextLut lut = make_context_lut();
  return lut;
}
const std::array<uint32_t, 25>& dictionary_offsets() {
  static const std::array<uint32_t, 25> offsets = make_dictionary_offsets();
  return offsets;
}

struct MetaBlock {
  BrotliBlockTypes literal_types, command_types, distance_types;
  uint32_t npostfix = 0;
  uint32_t ndirect = 0;
  std::vector<uint8_t> context_modes;
  std::vector<uint8_t> literal_map;
  std::vector<uint8_t> distance_map;
  std::vector<BrotliPrefixCode> literal_codes, command_codes, distance_codes;
  std::vector<const BrotliPrefixCode::Entry*> literal_tables;  // by tree index
  std::vector<const BrotliPrefixCode::Entry*> distance_tables;  // by tree index
  // Per literal block type: its one tree when the context map row names a
  // single tree, so that the literal needs no context; else null.
  std::vector<const BrotliPrefixCode::Entry*> context_free_tables;
};

class Decoder {
 public:
  Decoder(std::span<const uint8_t> input, size_t limit) : br_(input), limit_(limit) {}

  Status run();
  std::vector<uint8_t> take_output() {
    out_.resize(len_);
    // A small output hands back a tight vector. A large one keeps its
    // reserved room: that room was never written, so it holds address space
    // only, and moving the output to shrink it would cost more than the
    // whole decode's page faults.
    if (len_ < kTightOutput && out_.capacity() - len_ > len_ / 4) out_.shrink_to_fit();
    return std::move(out_);
  }

 private:
  // Bytes of room kept past the output for chunked copies that overshoot.
  static constexpr size_t kSlack = 16;
  // Outputs below this are handed back without spare capacity.
  static constexpr size_t kTightOutput = size_t{1} << 20;
  // The first growth reserves this many output bytes per input byte (text
  // compresses 8 to 20 times, at quality 11 too), so a stream of several
  // meta-blocks seldom moves its output; only the part in use is zero-filled.
  static constexpr size_t kReservedExpansion = 32;

  Status read_window_bits();
  Status read_metadata(bool& done, bool is_last);
  Status copy_uncompressed(uint32_t mlen);
  Status read_meta_block_header(MetaBlock& m);
  Status read_codes(uint32_t count, unsigned alphabet, std::vector<BrotliPrefixCode>& codes);
  Status decode_compressed(uint32_t mlen);
  template <bool kRoomMade>
  Status run_commands(MetaBlock& m, uint32_t mlen);

  // Makes room for n more bytes after the first `at` of the output (plus slack).
  void ensure_room(size_t at, size_t n) {
    size_t need = at + n + kSlack;
    if (need <= out_.size()) [[likely]] return;
    grow(need, at, br_.bytes_used());
  }
  // Grows the output for a compressed meta-block of `mlen` bytes (already
  // within the limit) and a dictionary word past them at once, unless the
  // length is far beyond what the rest of the input plausibly expands to;
  // then it grows as bytes come.
  void presize(uint32_t mlen, bool is_last) {
    size_t plausible = std::max<size_t>(size_t{1} << 20, (br_.size() - br_.bytes_used()) * 64);
    if (mlen > plausible) return;
    exact_growth_ = is_last;
    ensure_room(len_, size_t{mlen} + kBrotliMaxTransformedWord);
    exact_growth_ = false;
  }
  // Doubling, or more when the expansion so far (`produced` bytes from
  // `consumed` input bytes) projects a larger output: each growth step
  // zero-fills and moves the whole output, so a large stream should take
  // one or two of them, not a dozen. An eighth more than needed spares the
  // next meta-block a growth of its own when the expansion so far
  // understates the rest. For the last meta-block the final size is known:
  // exactly that much, since doubling there would zero-fill room never used.
  void grow(size_t need, size_t produced, size_t consumed) {
    size_t want = exact_growth_ ? need : std::max({out_.size() * 2, size_t{1} << 16, need + need / 8});
    if (!exact_growth_ && produced != 0 && consumed != 0) {
      const double projected = static_cast<double>(produced) / consumed * br_.size() * 1.0625 + 65536;
      if (projected > static_cast<double>(want)) want = projected >= 0x1p62 ? size_t{1} << 62 : size_t(projected);
    }
    size_t ceiling = limit_ > SIZE_MAX - kSlack ? SIZE_MAX : limit_ + kSlack;
    const size_t size = std::max(need, std::min(want, ceiling));
    if (out_.capacity() == 0) {
      const size_t expected = br_.size() > ceiling / kReservedExpansion ? ceiling : br_.size() * kReservedExpansion;
      out_.reserve(std::max(size, expected));
    }
    // Exactly this much: resize() alone would double the capacity.
    out_.reserve(size);
    out_.resize(size);
  }

  BrotliBitReader br_;
  size_t limit_;
  std::vector<uint8_t> out_;
  size_t len_ = 0;
  size_t max_backward_ = 0;
  bool exact_growth_ = false;  // the growth is for the last meta-block: no headroom
  uint32_t ring_[4] = {16, 15, 11, 4};
  unsigned ring_next_ = 0;
};

Status Decoder::read_window_bits() {
  unsigned wbits;
  if (br_.read(1) == 0) {
    wbits = 16;
  } else if (uint32_t n = br_.read(3); n != 0) {
    wbits = 17 + n;
  } else {
    uint32_t m = br_.read(3);
    if (br_.overrun()) return kEndOfInput;
    if (m == 1) return kReservedWindowBits;
    wbits = m == 0 ? 17 : 8 + m;
  }
  if (br_.overrun()) return kEndOfInput;
  max_backward_ = (size_t{1} << wbits) - 16;
  return nullptr;
}

Status Decoder::read_metadata(bool& done, bool is_last) {
  uint32_t reserved = br_.read(1);
  if (br_.overrun()) return kEndOfInput;
  if (reserved) return kReservedMetadataBit;
  uint32_t skip_bytes = br_.read(2);
  uint32_t skip = 0;
  for (uint32_t i = 0; i < skip_bytes; ++i) skip |= br_.read(8) << (8 * i);
  if (skip_bytes > 0) ++skip;
  if (br_.overrun()) return kEndOfInput;
  size_t at = br_.align_to_byte();
  if (skip > br_.size() - at) return kMetadataPastEnd;
  br_.seek_byte(at + skip);
  done = is_last;
  return nullptr;
}

Status Decoder::copy_uncompressed(uint32_t mlen) {
  size_t at = br_.align_to_byte();
  if (mlen > br_.size() - at) return kUncompressedPastEnd;
  ensure_room(len_, mlen);
  std::memcpy(out_.data() + len_, br_.data() + at, mlen);
  len_ += mlen;
  br_.seek_byte(at + mlen);
  return nullptr;
}

Status Decoder::run() {
  if (Status s = read_window_bits()) return s;
  for (bool done = false; !done;) {
    bool is_last = br_.read(1);
    if (is_last && br_.read(1)) {
      if (br_.overrun()) return kEndOfInput;
      break;
    }
    uint32_t nibbles = br_.read(2);
    if (br_.overrun()) return kEndOfInput;
    if (nibbles == 3) {
      if (Status s = read_metadata(done, is_last)) return s;
      continue;
    }
    uint32_t mlen = br_.read(4 * (nibbles + 4)) + 1;
    if (br_.overrun()) return kEndOfInput;
    if (mlen > limit_ || len_ > limit_ - mlen) return kOutputLimit;
    if (!is_last) {
      uint32_t uncompressed = br_.read(1);
      if (br_.overrun()) return kEndOfInput;
      if (uncompressed) {
        if (Status s = copy_uncompressed(mlen)) return s;
        continue;
      }
    }
    presize(mlen, is_last);
    if (Status s = decode_compressed(mlen)) return s;
    done = is_last;
  }
  if (br_.bytes_used() < br_.size()) return kTrailingGarbage;
  return nullptr;
}

Status Decoder::read_codes(uint32_t count, unsigned alphabet, std::vector<BrotliPrefixCode>& codes) {
  codes.resize(count);
  for (BrotliPrefixCode& code : codes)
    if (Status s = brotli_read_prefix_code(br_, alphabet, code)) return s;
  return nullptr;
}

Status Decoder::read_meta_block_header(MetaBlock& m) {
  if (Status s = brotli_read_block_types(br_, m.literal_types)) return s;
  if (Status s = brotli_read_block_types(br_, m.command_types)) return s;
  if (Status s = brotli_read_block_types(br_, m.distance_types)) return s;
  m.npostfix = br_.read(2);
  m.ndirect = br_.read(4) << m.npostfix;
  m.context_modes.resize(m.literal_types.count);
  for (uint8_t& mode : m.context_modes) mode = static_cast<uint8_t>(br_.read(2));
  uint32_t literal_trees = brotli_read_type_count(br_);
  if (br_.overrun()) return kEndOfInput;
  if (Status s = brotli_read_context_map(br_, m.literal_types.count * 64, literal_trees, m.literal_map)) return s;
  uint32_t distance_trees = brotli_read_type_count(br_);
  if (br_.overrun()) return kEndOfInput;
  if (Status s = brotli_read_context_map(br_, m.distance_types.count * 4, distance_trees, m.distance_map))
    return s;
  if (Status s = read_codes(literal_trees, 256, m.literal_codes)) return s;
  for (const BrotliPrefixCode& code : m.literal_codes) m.literal_tables.push_back(code.table());
  for (uint32_t type = 0; type < m.literal_types.count; ++type) {
    const uint8_t* row = m.literal_map.data() + type * 64;
    bool uniform = std::all_of(row, row + 64, [&](uint8_t t) { return t == row[0]; });
    m.context_free_tables.push_back(uniform ? m.literal_tables[row[0]] : nullptr);
  }
  if (Status s = read_codes(m.command_types.count, 704, m.command_codes)) return s;
  if (Status s = read_codes(distance_trees, 16 + m.ndirect + (48u << m.npostfix), m.distance_codes)) return s;
  for (const BrotliPrefixCode& code : m.distance_codes) m.distance_tables.push_back(code.table());
  return nullptr;
}

Status Decoder::decode_compressed(uint32_t mlen) {
  MetaBlock m;
  if (Status s = read_meta_block_header(m)) return s;
  // Most meta-blocks were presized: their commands then need no room checks.
  if (out_.size() - len_ >= size_t{mlen} + kBrotliMaxTransformedWord + kSlack) return run_commands<true>(m, mlen);
  return run_commands<false>(m, mlen);
}

// The command loop works on local copies of the bit reader, the output
// length and the distance ring buffer: byte stores into the output may alias
// anything reachable from members, which would force those out of registers
// at every byte. The copies meet the members only around the calls below.
// With kRoomMade the output already has room for the whole meta-block, a
// dictionary word at its end and the copies' slack.
template <bool kRoomMade>
Status Decoder::run_commands(MetaBlock& m, uint32_t mlen) {
  BrotliBitReader br = br_;
  size_t len = len_;
  uint8_t* out = out_.data();
  uint32_t ring[4] = {ring_[0], ring_[1], ring_[2], ring_[3]};
  unsigned ring_next = ring_next_;
  const size_t max_backward = max_backward_;
  const uint32_t npostfix = m.npostfix;
  const uint32_t ndirect = m.ndirect;
  // Section 4: each distance code past the direct ones as its extra bit
  // count and the distance its extra bits are added to (shifted by NPOSTFIX).
  struct DistanceCode {
    int64_t base;
    uint32_t extra_bits;
  };
  std::array<DistanceCode, (48u << 3)> distance_codes;
  for (uint32_t x = 0; x < (48u << npostfix); ++x) {
    const unsigned ndistbits = 1 + (x >> (npostfix + 1));
    const int64_t offset = ((int64_t{2} + ((x >> npostfix) & 1)) << ndistbits) - 4;
    distance_codes[x] = {(offset << npostfix) + (x & ((1u << npostfix) - 1)) + ndirect + 1, ndistbits};
  }

  // Block state of the three categories; `*_left` counts down the current block.
  BrotliBlockTypes& lit_types = m.literal_types;
  BrotliBlockTypes& cmd_types = m.command_types;
  BrotliBlockTypes& dist_types = m.distance_types;
  uint32_t lit_left = lit_types.remaining;
  uint32_t cmd_left = cmd_types.remaining;
  uint32_t dist_left = dist_types.remaining;
  // The literal tree of each of the 64 context ids of the current literal
  // block type (its context map row resolved), or its one tree.
  const BrotliPrefixCode::Entry* context_tables[64];
  const uint8_t* lut = nullptr;
  const BrotliPrefixCode::Entry* context_free = nullptr;
  auto set_literal_type = [&](uint32_t type) __attribute__((always_inline)) {
    lut = context_lut()[m.context_modes[type]].data();
    context_free = m.context_free_tables[type];
    if (context_free == nullptr) {
      const uint8_t* row = m.literal_map.data() + type * 64;
      for (unsigned c = 0; c < 64; ++c) context_tables[c] = m.literal_tables[row[c]];
    }
  };
  set_literal_type(0);
  const BrotliPrefixCode::Entry* command_table = m.command_codes[0].table();
  const uint8_t* distance_row = m.distance_map.data();
  const BrotliPrefixCode::Entry* const* distance_trees = m.distance_tables.data();

  // Reads a block switch for `types` through the member reader.
  auto block_switch = [this](BrotliBlockTypes& types, BrotliBitReader& local) __attribute__((always_inline)) {
    br_ = local;
    types.remaining = 0;
    Status s = types.switch_type(br_);
    local = br_;
    return s;
  };
  size_t capacity = out_.size();
  // Makes room for n more bytes after the first `at`; updates `out`.
  auto room = [&](size_t at, size_t n) __attribute__((always_inline)) {
    if (kRoomMade) return;
    if (at + n + kSlack > capacity) [[unlikely]] {
      grow(at + n + kSlack, at, br.bytes_used());
      out = out_.data();
      capacity = out_.size();
    }
  };

  // Past the end of the input the reader feeds zero bits, and commands read
  // from them stay within the meta-block and the room made for it. With the
  // room made, the overrun is checked once after the meta-block (and before
  // any other failure, which it explains); else at each command, so that
  // made-up commands never grow the output.
  constexpr bool kChecksEachCommand = !kRoomMade;
  auto failure = [&](Status s) { return br.overrun() ? kEndOfInput : s; };

  uint32_t remaining = mlen;
  while (remaining > 0) {
    if (cmd_left == 0) [[unlikely]] {
      if (Status s = block_switch(cmd_types, br)) return s;
      cmd_left = cmd_types.remaining;
      command_table = m.command_codes[cmd_types.current].table();
    }
    --cmd_left;
    br.refill();
    // A code over the 704 command symbols decodes to one of them.
    const uint32_t symbol = BrotliPrefixCode::decode(command_table, br);
    const tables::CommandCode& cmd = tables::kCommandCodes[symbol];
    uint32_t insert_len, copy_len;
    // After the refill and a code of at most 15 bits, 41 more bits are buffered.
    if (cmd.extra <= 41) [[likely]] {
      const uint64_t bits = br.take_wide(cmd.extra);
      insert_len = cmd.insert_base + static_cast<uint32_t>(bits & cmd.insert_mask);
      copy_len = cmd.copy_base + static_cast<uint32_t>(bits >> cmd.insert_extra);
    } else {
      insert_len = cmd.insert_base + br.read(cmd.insert_extra);
      copy_len = cmd.copy_base + br.read(cmd.copy_extra);
    }
    if (kChecksEachCommand && br.overrun()) return kEndOfInput;
    if (insert_len > remaining) return failure(kInsertPastMetaBlock);

    if (insert_len > 0) {
      room(len, insert_len);
      for (uint32_t left = insert_len; left > 0;) {
        if (lit_left == 0) [[unlikely]] {
          if (Status s = block_switch(lit_types, br)) return s;
          lit_left = lit_types.remaining;
          set_literal_type(lit_types.current);
        }
        // A run of literals within one block: three codes of at most 15
        // bits per refill. Past the end of the input the codes decode zero
        // bits into bytes within the room made; the overrun is reported below.
        const uint32_t run = std::min(left, lit_left);
        lit_left -= run;
        left -= run;
        uint8_t* dst = out + len;
        uint8_t* const run_end = dst + run;
        const size_t run_at = len;
        len += run;
        if (context_free) {
          for (; run_end - dst >= 3; dst += 3) {
            br.ensure(3 * BrotliPrefixCode::kMaxLength);
            dst[0] = static_cast<uint8_t>(BrotliPrefixCode::decode(context_free, br));
            dst[1] = static_cast<uint8_t>(BrotliPrefixCode::decode(context_free, br));
            dst[2] = static_cast<uint8_t>(BrotliPrefixCode::decode(context_free, br));
          }
          for (; dst < run_end; ++dst) {
            br.ensure(BrotliPrefixCode::kMaxLength);
            *dst = static_cast<uint8_t>(BrotliPrefixCode::decode(context_free, br));
          }
        } else {
          // The two bytes before the run, zero before the stream's start.
          uint8_t p1 = run_at > 0 ? dst[-1] : 0;
          uint8_t p2 = run_at > 1 ? dst[-2] : 0;
          auto literal = [&](uint8_t last, uint8_t before) __attribute__((always_inline)) {
            return static_cast<uint8_t>(BrotliPrefixCode::decode(context_tables[lut[last] | lut[256 + before]], br));
          };
          for (; run_end - dst >= 2; dst += 2) {
            br.ensure(2 * BrotliPrefixCode::kMaxLength);
            const uint8_t first = literal(p1, p2);
            dst[0] = first;
            const uint8_t second = literal(first, p1);
            dst[1] = second;
            p2 = first;
            p1 = second;
          }
          if (dst < run_end) {
            br.ensure(BrotliPrefixCode::kMaxLength);
            *dst = literal(p1, p2);
          }
        }
      }
      if (kChecksEachCommand && br.overrun()) return kEndOfInput;
      remaining -= insert_len;
      if (remaining == 0) break;
    }

    int64_t distance;
    bool push = false;
    if (cmd.implicit_distance) {
      distance = ring[(ring_next + 3) & 3];
    } else {
      if (dist_left == 0) [[unlikely]] {
        if (Status s = block_switch(dist_types, br)) return s;
        dist_left = dist_types.remaining;
        distance_row = m.distance_map.data() + dist_types.current * 4;
      }
      --dist_left;
      unsigned context = copy_len > 4 ? 3 : copy_len - 2;
      br.ensure(BrotliPrefixCode::kMaxLength + 24);  // the code and its extra bits
      uint32_t d = BrotliPrefixCode::decode(distance_trees[distance_row[context]], br);
      if (d < 16) {
        // Short codes (section 4): the last or second-to-last distance with a
        // delta, or one of the four last distances.
        static constexpr uint8_t kBack[16] = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
        static constexpr int8_t kDelta[16] = {0, 0, 0, 0, -1, 1, -2, 2, -3, 3, -1, 1, -2, 2, -3, 3};
        distance = int64_t{ring[(ring_next + 3 - kBack[d]) & 3]} + kDelta[d];
        push = d != 0;
        if (distance < 1) return failure(kNonPositiveDistance);
      } else if (d < 16 + ndirect) {
        distance = d - 15;
        push = true;
      } else {
        // At most 24 extra bits after a 15-bit code.
        const DistanceCode& code = distance_codes[d - ndirect - 16];
        distance = code.base + (int64_t{br.take(code.extra_bits)} << npostfix);
        push = true;
      }
      if (kChecksEachCommand && br.overrun()) return kEndOfInput;
    }

    size_t max_distance = std::min(max_backward, len);
    if (static_cast<uint64_t>(distance) <= max_distance) {
      if (push) {
        ring[ring_next] = static_cast<uint32_t>(distance);
        ring_next = (ring_next + 1) & 3;
      }
      if (copy_len > remaining) return failure(kCopyPastMetaBlock);
      room(len, copy_len);
      uint8_t* dst = out + len;
      const uint8_t* src = dst - distance;
      if (distance >= 16) [[likely]] {
        // Each chunk reads only bytes written before it; the last chunk may
        // run into the slack past the output.
        std::memcpy(dst, src, 16);
        for (size_t i = 16; i < copy_len; i += 16) std::memcpy(dst + i, src + i, 16);
      } else if (distance >= 8) {
        for (size_t i = 0; i < copy_len; i += 8) std::memcpy(dst + i, src + i, 8);
      } else {
        for (size_t i = 0; i < copy_len; ++i) dst[i] = src[i];
      }
      len += copy_len;
      remaining -= copy_len;
    } else {
      if (copy_len < 4 || copy_len > 24) return failure(kBadDictionaryWordLength);
      uint64_t word_id = static_cast<uint64_t>(distance) - max_distance - 1;
      unsigned ndbits = tables::kNdbits[copy_len];
      uint64_t transform = word_id >> ndbits;
      if (transform >= tables::kTransformCount) return failure(kBadDictionaryTransform);
      const uint8_t* word = tables::kDictionary + dictionary_offsets()[copy_len] +
                            (word_id & ((uint64_t{1} << ndbits) - 1)) * copy_len;
      room(len, kBrotliMaxTransformedWord);
      size_t n = brotli_apply_transform(word, copy_len, static_cast<unsigned>(transform), out + len);
      if (n > remaining) return failure(kDictionaryWordPastMetaBlock);
      // Only an empty word can leave a command without output; read from
      // past the input's end, such words could repeat forever.
      if (n == 0 && br.overrun()) return kEndOfInput;
      len += n;
      remaining -= static_cast<uint32_t>(n);
    }
    // The meta-block's length was checked against the limit, and nothing
    // passes its end: the output stays within the limit.
  }
  if (br.overrun()) return kEndOfInput;
  br_ = br;
  len_ = len;
  std::copy(ring, ring + 4, ring_);
  ring_next_ = ring_next;
  return nullptr;
}

}  // namespace

base::Result<std::vector<uint8_t>> brotli_decompress(std::span<const uint8_t> input, size_t limit) {
  Decoder decoder(input, limit);
  if (Status s = decoder.run()) return base::fail(s);
  return decoder.take_output();
}

}  // namespace media
