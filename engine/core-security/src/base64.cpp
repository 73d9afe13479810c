// Base64 (RFC 4648 §4): padded encoding; lenient decoding that skips white
// space, stops at the first "=" and drops leftover bits.
#include <array>
#include <cstring>

#include "security/digest.h"

namespace security {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value.
constexpr auto kPairs = [] {
  std::array<std::array<char, 2>, 4096> t{};
  for (size_t v = 0; v < t.size(); ++v) t[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
  return t;
}();

}  // namespace

int base64_digit_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string base64_encode(ByteView bytes) {
  std::string out;
  base64_append(out, bytes);
  return out;
}

void base64_append(std::string& out, ByteView bytes) {
  const size_t start = out.size();
  // (Not resize_and_overwrite: GCC 12's library sets a wrong length with it.)
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  {
    char* p = out.data() + start;
    size_t i = 0;
    // Three bytes at a time, as two 12-bit halves looked up in the pair table.
    for (; i + 3 <= bytes.size(); i += 3) {
      const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
      std::memcpy(p, kPairs[v >> 12].data(), 2);
      std::memcpy(p + 2, kPairs[v & 4095].data(), 2);
      p += 4;
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
      const uint32_t v = uint32_t{bytes[i]} << 16;
      p[0] = kAlphabet[v >> 18];
      p[1] = kAlphabet[(v >> 12) & 63];
      p[2] = p[3] = '=';
    } else if (rest == 2) {
      const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8;
      p[0] = kAlphabet[v >> 18];
      p[1] = kAlphabet[(v >> 12) & 63];
      p[2] = kAlphabet[(v >> 6) & 63];
      p[3] = '=';
    }
  }
}

std::optional<Bytes> base64_decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t accumulator = 0;
  int pending = 0;
  for (char c : text) {
    if (c == '=') break;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    int v = base64_digit_value(c);
    if (v < 0) return std::nullopt;
    accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<uint8_t>(accumulator >> pending));
      accumulator &= (1u << pending) - 1;
    }
  }
  return out;
}

}  // namespace security
