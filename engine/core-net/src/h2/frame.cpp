// The HTTP/2 frame codec (RFC 9113 §4.1 frame layout, §6 frame payloads).
#include <cstring>
#include <string>
#include <string_view>

#include "net/h2_frame.h"

namespace net::h2 {
namespace {

constexpr std::string_view kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";  // §3.4
constexpr uint32_t kStreamIdMask = 0x7fffffff;                                  // the reserved bit off
// Raises the connection's receive window from the default 65,535 to 2^31 - 1.
constexpr uint32_t kConnectionWindowIncrement = 0x7fff0000;

void append_u32(Bytes& out, uint32_t v) {
  out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                         static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}
uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

base::Result<Bytes> encode_frame(const H2Frame& frame) {
  const size_t length = frame.payload.size();
  if (length > kMaxEncodablePayload) return base::fail("frame payload exceeds 24-bit length");
  Bytes out;
  out.reserve(kFrameHeadSize + length);
  out.insert(out.end(), {static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length), frame.kind, frame.flags});
  append_u32(out, frame.stream_id & kStreamIdMask);
  out.insert(out.end(), frame.payload.begin(), frame.payload.end());
  return out;
}

base::Result<std::optional<ParsedFrame>> parse_frame(std::span<const uint8_t> buffer, uint64_t max_payload) {
  if (buffer.size() < kFrameHeadSize) return std::optional<ParsedFrame>();
  const uint64_t length = uint64_t{buffer[0]} << 16 | uint64_t{buffer[1]} << 8 | buffer[2];
  if (length > max_payload) {
    return base::fail("h2 frame length " + std::to_string(length) + " exceeds max " + std::to_string(max_payload));
  }
  if (buffer.size() - kFrameHeadSize < length) return std::optional<ParsedFrame>();
  ParsedFrame parsed;
  parsed.frame.kind = buffer[3];
  parsed.frame.flags = buffer[4];
  parsed.frame.stream_id = read_u32(&buffer[5]) & kStreamIdMask;
  const auto payload = buffer.subspan(kFrameHeadSize, static_cast<size_t>(length));
  parsed.frame.payload.assign(payload.begin(), payload.end());
  parsed.consumed = kFrameHeadSize + length;
  return std::optional<ParsedFrame>(std::move(parsed));
}

base::Result<Bytes> strip_padding(const H2Frame& frame) {
  std::span<const uint8_t> rest(frame.payload);
  size_t pad_length = 0;
  if (frame.flags & kPadded) {
    if (rest.empty()) return base::fail("h2 padded frame empty");
    pad_length = rest[0];
    rest = rest.subspan(1);
  }
  if ((frame.flags & kPriorityFlag) && frame.kind == kHeaders) {
    if (rest.size() < 5) return base::fail("h2 HEADERS priority block truncated");
    rest = rest.subspan(5);  // stream dependency and weight, not used
  }
  if (rest.size() < pad_length) return base::fail("h2 padding longer than payload");
  rest = rest.first(rest.size() - pad_length);
  return Bytes(rest.begin(), rest.end());
}

H2Frame window_update(uint32_t stream_id, uint32_t increment) {
  H2Frame frame{{}, stream_id, kWindowUpdate, 0};
  append_u32(frame.payload, increment & kStreamIdMask);
  return frame;
}

H2Frame settings_frame(std::span<const H2Setting> settings) {
  H2Frame frame{{}, 0, kSettings, 0};
  frame.payload.reserve(settings.size() * 6);
  for (const H2Setting& s : settings) {
    frame.payload.push_back(static_cast<uint8_t>(s.id >> 8));
    frame.payload.push_back(static_cast<uint8_t>(s.id));
    append_u32(frame.payload, s.value);
  }
  return frame;
}

base::Result<std::vector<H2Setting>> parse_settings(std::span<const uint8_t> payload) {
  if (payload.size() % 6 != 0) return base::fail("h2 SETTINGS payload not a multiple of 6");
  std::vector<H2Setting> settings;
  settings.reserve(payload.size() / 6);
  for (size_t at = 0; at < payload.size(); at += 6) {
    settings.push_back({static_cast<uint16_t>(payload[at] << 8 | payload[at + 1]), read_u32(&payload[at + 2])});
  }
  return settings;
}

H2Frame goaway_frame(uint32_t last_stream_id, uint32_t error_code) {
  H2Frame frame{{}, 0, kGoaway, 0};
  for (uint32_t word : {last_stream_id & 0x7fffffff, error_code})
    for (int shift = 24; shift >= 0; shift -= 8) frame.payload.push_back(static_cast<uint8_t>(word >> shift));
  return frame;
}

base::Result<H2Goaway> parse_goaway(const H2Frame& frame) {
  if (frame.stream_id != 0 || frame.payload.size() < 8) return base::fail("h2 mux: bad GOAWAY");
  return H2Goaway{read_u32(&frame.payload[0]) & 0x7fffffff, read_u32(&frame.payload[4])};
}

std::vector<H2Setting> client_settings() {
  return {{kEnablePush, 0},
          {kInitialWindowSize, 0x7fffffff},
          {kMaxFrameSize, static_cast<uint32_t>(kClientMaxFrameSize)},
          {kHeaderTableSize, 4096}};
}

Bytes opening_sequence() {
  Bytes out(kClientPreface.begin(), kClientPreface.end());
  const auto settings = client_settings();
  // Both frames are a few bytes long: encoding cannot refuse them.
  const Bytes s = *encode_frame(settings_frame(settings));
  const Bytes w = *encode_frame(window_update(0, kConnectionWindowIncrement));
  out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), w.begin(), w.end());
  return out;
}

}  // namespace net::h2
