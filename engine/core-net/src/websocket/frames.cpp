// WebSocket frames, RFC 6455 §5.2, and the handshake's accept value (§4.2.2).
#include <openssl/sha.h>

#include "net/websocket.h"
#include "security/digest.h"

namespace net::ws {

// Cuts frames out of a byte buffer and builds the masked frames a client sends. `take_frame`
// removes one whole frame from the front and changes neither buffer nor output before it is
// complete, so a caller appends more bytes and calls again. `accept_value` serves the opening
// handshake instead.
TakeResult take_frame(std::vector<uint8_t>& buffer, Frame& out) {
  if (buffer.size() < 2) return TakeResult::Incomplete;
  const bool masked = (buffer[1] & 0x80) != 0;
  uint64_t length = buffer[1] & 0x7F;
  size_t head = 2;
  if (length == 126) {
    if (buffer.size() < 4) return TakeResult::Incomplete;
    // Lengths are big-endian: the bytes 01 2C mean 300.
    length = static_cast<uint64_t>(buffer[2]) << 8 | buffer[3];
    head = 4;
  } else if (length == 127) {
    if (buffer.size() < 10) return TakeResult::Incomplete;
    length = 0;
    for (size_t i = 2; i < 10; ++i) length = length << 8 | buffer[i];
    head = 10;
  }
  // §5.2: the most significant bit of a 64-bit length must be 0; and a frame
  // beyond the bound is never buffered, so the sum below cannot wrap.
  if (length > kMaxWebSocketFrame) return TakeResult::Oversized;
  // The masking key lies between the length and the payload, so its position is kept before `head`
  // moves past it.
  const size_t key_at = head;
  if (masked) head += 4;
  const size_t total = head + static_cast<size_t>(length);
  if (buffer.size() < total) return TakeResult::Incomplete;
  out.opcode = buffer[0] & 0x0F;
  out.payload.assign(buffer.begin() + static_cast<ptrdiff_t>(head), buffer.begin() + static_cast<ptrdiff_t>(total));
  if (masked) {
    for (size_t i = 0; i < out.payload.size(); ++i) out.payload[i] ^= buffer[key_at + (i & 3)];
  }
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(total));
  return TakeResult::Frame;
}

std::vector<uint8_t> text_frame(std::string_view text, const uint8_t (&mask)[4]) { return masked_frame(1, text, mask); }

std::vector<uint8_t> masked_frame(uint8_t opcode, std::string_view text, const uint8_t (&mask)[4]) {
  std::vector<uint8_t> frame = {static_cast<uint8_t>(0x80 | (opcode & 0x0F))};
  const uint64_t length = text.size();
  if (length <= 125) {
    frame.push_back(static_cast<uint8_t>(0x80 | length));
  } else if (length <= 0xFFFF) {
    // 0xFE is the mask bit plus the marker 126, so 300 bytes give FE 01 2C.
    frame.insert(frame.end(), {0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  } else {
    frame.push_back(0xFF);
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(length >> shift));
  }
  frame.insert(frame.end(), mask, mask + 4);
  const size_t start = frame.size();
  frame.resize(start + text.size());
  // The four key bytes repeat over the payload, counted from its first byte, which is how
  // `take_frame` undoes them.
  for (size_t i = 0; i < text.size(); ++i) frame[start + i] = static_cast<uint8_t>(text[i]) ^ mask[i & 3];
  return frame;
}

// Hashes the key's base64 text as sent, without decoding it. The 20 digest bytes become 28
// characters.
std::string accept_value(std::string_view key) {
  const std::string input = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  uint8_t digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  return security::base64_encode(security::ByteView(digest, sizeof digest));
}

}  // namespace net::ws
