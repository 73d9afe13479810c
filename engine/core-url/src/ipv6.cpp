// IPv6 address parsing and serialisation (WHATWG URL §3.5 IPv6 parser, §3.6
// IPv6 serializer with the first longest zero run compressed).
#include <string>

#include "base/ascii.h"
#include "base/utf8.h"
#include "url/host.h"

namespace url {

namespace {

// Works on whole code points and returns -1 for anything but a hex digit, including the end marker
// that parse_ipv6 reads past its input.
int hex_value(char32_t c) {
  if (base::is_ascii_digit(c)) return static_cast<int>(c - '0');
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return static_cast<int>((c | 0x20) - 'a' + 10);
  return -1;
}

}  // namespace

// Takes the text between the brackets. Pieces are filled from the left, and `compress` records
// where "::" stood so that the pieces after it can be moved to the right end afterwards.
std::optional<std::array<uint16_t, 8>> parse_ipv6(std::string_view text) {
  const std::u32string input = base::utf8_to_utf32(text);
  const size_t n = input.size();
  auto at = [&](size_t i) -> char32_t { return i < n ? input[i] : 0xFFFFFFFF; };
  std::array<uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  size_t pointer = 0;

  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    piece_index = 1;
    compress = 1;
  }
  while (pointer < n) {
    // Eight pieces are already stored, so any further input is an error; this also keeps the index
    // inside the array.
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == ':') {
      if (compress >= 0) return std::nullopt;
      ++pointer;
      // "::" uses up one piece itself, and `compress` is the index just after it. A second "::"
      // finds it set and fails.
      compress = ++piece_index;
      continue;
    }
    uint32_t value = 0;
    size_t length = 0;
    while (length < 4 && hex_value(at(pointer)) >= 0) {
      value = value * 16 + static_cast<uint32_t>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal; go back and read them again as decimal.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (pointer < n) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) ++pointer;
          else return std::nullopt;
        }
        if (!base::is_ascii_digit(at(pointer))) return std::nullopt;
        while (base::is_ascii_digit(at(pointer))) {
          int number = static_cast<int>(at(pointer) - '0');
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0) return std::nullopt;
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share a piece: 192.168 gives 192 * 256 + 168 = 0xC0A8.
        address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single colon may not end the address. In "1::" the second colon is still ahead here, and
      // the next round takes it as the compression.
      if (pointer >= n) return std::nullopt;
    } else if (pointer < n) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<uint16_t>(value);
    ++piece_index;
  }
  if (compress >= 0) {
    // For "1::2", compress is 2 and piece_index 3, so one swap exchanges address[7] with
    // address[2], giving 1:0:0:0:0:0:0:2.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<uint16_t, 8>& pieces) {
  // The first longest run of two or more zero pieces.
  int best_start = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    // Strictly greater, so the first of equal runs wins, and a lone zero never beats the initial
    // length 1.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best_start) {
      // After an earlier piece its own ":" is already written, so one more completes "::".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    uint16_t p = pieces[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (p >> shift) & 15;
      if (d || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

}  // namespace url
