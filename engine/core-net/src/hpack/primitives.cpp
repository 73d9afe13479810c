// HPACK primitive representations: prefixed integers (RFC 7541 §5.1) and
// string literals (§5.2).
#include <limits>

#include "net/hpack.h"

namespace net::hpack {

// A value below 2^prefix_bits - 1 fits in the first byte beside the pattern. The all-ones prefix
// announces continuation octets, which carry the remainder seven bits at a time, lowest group
// first. With a 5-bit prefix and pattern 0, 1337 becomes 0x1f, then the remaining 1306 becomes
// 0x9a 0x0a.
void encode_int(Bytes& out, int prefix_bits, uint8_t first_byte_pattern, uint64_t value) {
  const uint64_t max_prefix = (uint64_t{1} << prefix_bits) - 1;
  if (value < max_prefix) {
    out.push_back(static_cast<uint8_t>(first_byte_pattern | value));
    return;
  }
  out.push_back(static_cast<uint8_t>(first_byte_pattern | max_prefix));
  value -= max_prefix;
  while (value >= 128) {
    out.push_back(static_cast<uint8_t>(0x80 | (value & 0x7f)));
    value >>= 7;
  }
  // Written even when the remainder is 0, since decode_int reads on after every full prefix: 127
  // in 7 bits is 0x7f 0x00.
  out.push_back(static_cast<uint8_t>(value));
}

base::Result<uint64_t> decode_int(std::span<const uint8_t> block, size_t& pos, int prefix_bits) {
  if (pos >= block.size()) return base::fail("hpack int: eof");
  const uint64_t max_prefix = (uint64_t{1} << prefix_bits) - 1;
  uint64_t value = block[pos++] & max_prefix;
  if (value < max_prefix) return value;
  for (int k = 0; k < kMaxContinuationOctets; ++k) {
    if (pos >= block.size()) return base::fail("hpack int: eof in continuation");
    const uint8_t octet = block[pos++];
    value += uint64_t{octet & 0x7fu} << (7 * k);
    if (!(octet & 0x80)) return value;
  }
  if (pos < block.size()) return base::fail("hpack int: too many continuation octets");
  return base::fail("hpack int: eof in continuation");
}

void encode_string(Bytes& out, std::string_view bytes) {
  const HuffmanTables& t = huffman_tables();
  bool printable = true;
  uint64_t bits = 0;
  for (unsigned char c : bytes) {
    printable = printable && c >= 32 && c <= 126;
    bits += t.encode[c].length;
  }
  const uint64_t coded_length = (bits + 7) / 8;
  // Huffman coding is used only when it is strictly shorter, so the empty string becomes the
  // single byte 0x00.
  if (!printable || coded_length >= bytes.size()) {
    encode_int(out, 7, 0x00, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return;
  }
  encode_int(out, 7, 0x80, coded_length);
  uint64_t pending = 0;  // bits not yet written, right-aligned
  int pending_bits = 0;
  for (unsigned char c : bytes) {
    pending = pending << t.encode[c].length | t.encode[c].code;
    pending_bits += t.encode[c].length;
    // At most seven bits carry over to the next character. Bits already written stay above them in
    // pending, and the cast cuts them off.
    while (pending_bits >= 8) {
      pending_bits -= 8;
      out.push_back(static_cast<uint8_t>(pending >> pending_bits));
    }
  }
  // The last byte is filled with 1 bits, a prefix of EOS.
  if (pending_bits > 0) {
    // With 101 pending, the byte is 10111111.
    out.push_back(static_cast<uint8_t>(pending << (8 - pending_bits) | (0xffu >> pending_bits)));
  }
}

base::Result<std::string> decode_string(std::span<const uint8_t> block, size_t& pos) {
  if (pos >= block.size()) return base::fail("hpack str: eof");
  // Read before decode_int, which moves pos past this byte and masks the flag out of the length.
  const bool huffman = block[pos] & 0x80;
  auto length = decode_int(block, pos, 7);
  if (!length) return base::fail(length.error());
  if (*length > std::numeric_limits<size_t>::max() - pos) return base::fail("hpack str: overflow");
  // Subtracting avoids overflow in pos + length; decode_int leaves pos at or before the end of the
  // block.
  if (*length > block.size() - pos) return base::fail("hpack str: truncated");
  const auto data = block.subspan(pos, static_cast<size_t>(*length));
  pos += data.size();
  std::string out;
  if (!huffman) {
    out.assign(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
  }
  if (auto decoded = huffman_decode(data, out); !decoded) return base::fail(decoded.error());
  return out;
}

}  // namespace net::hpack
