#pragma once
// HTTP/2 framing (RFC 9113 §4, §6): the frame record, its encoding and
// incremental parsing, padding and priority removal, SETTINGS and
// WINDOW_UPDATE payloads, and the client's opening sequence. No I/O, no state.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"

namespace net::h2 {

using Bytes = std::vector<uint8_t>;

struct H2Frame {
  Bytes payload;           // exactly as on the wire, padding included
  uint32_t stream_id = 0;  // 31 significant bits; 0 for the connection
  uint8_t kind = 0;        // frame type
  uint8_t flags = 0;
};

enum FrameType : uint8_t {
  kData = 0, kHeaders = 1, kPriority = 2, kRstStream = 3, kSettings = 4,
  kPushPromise = 5, kPing = 6, kGoaway = 7, kWindowUpdate = 8, kContinuation = 9,
};
enum FrameFlag : uint8_t {
  kEndStream = 0x01, kAck = 0x01, kEndHeaders = 0x04, kPadded = 0x08, kPriorityFlag = 0x20,
};

// Error codes of RST_STREAM and GOAWAY (RFC 9113 §7).
enum ErrorCode : uint32_t {
  kNoError = 0, kProtocolError = 1, kRefusedStream = 7, kCancelCode = 8, kCompressionError = 9,
};

struct H2Setting {
  uint16_t id = 0;
  uint32_t value = 0;
  bool operator==(const H2Setting&) const = default;
};
enum SettingId : uint16_t {
  kHeaderTableSize = 1, kEnablePush = 2, kMaxConcurrentStreams = 3, kInitialWindowSize = 4, kMaxFrameSize = 5,
};

inline constexpr size_t kFrameHeadSize = 9;
inline constexpr size_t kMaxEncodablePayload = 0xFFFFFF;  // the 24-bit length field
inline constexpr uint64_t kClientMaxFrameSize = 262144;   // the client's MAX_FRAME_SIZE

// One buffer of head and payload; refuses a payload above 16,777,215 bytes
// with "frame payload exceeds 24-bit length".
base::Result<Bytes> encode_frame(const H2Frame& frame);

struct ParsedFrame {
  H2Frame frame;
  uint64_t consumed = 0;  // 9 + payload length
};
// The frame at the start of `buffer`; nothing while it is incomplete (nothing
// is copied then). Fails with "h2 frame length N exceeds max M" from the head alone.
base::Result<std::optional<ParsedFrame>> parse_frame(std::span<const uint8_t> buffer, uint64_t max_payload);

// The data of a DATA frame or the header-block fragment of a HEADERS frame,
// without pad length, priority fields and padding.
base::Result<Bytes> strip_padding(const H2Frame& frame);

H2Frame window_update(uint32_t stream_id, uint32_t increment);
H2Frame settings_frame(std::span<const H2Setting> settings);
base::Result<std::vector<H2Setting>> parse_settings(std::span<const uint8_t> payload);

// GOAWAY (RFC 9113 §6.8): the last stream the sender processed and why it
// closes. Its payload is at least 8 bytes, debug data after them ignored.
struct H2Goaway {
  uint32_t last_stream_id = 0;
  uint32_t error_code = 0;
};
H2Frame goaway_frame(uint32_t last_stream_id, uint32_t error_code);
base::Result<H2Goaway> parse_goaway(const H2Frame& frame);

// The settings the client sends once at start, in their order.
std::vector<H2Setting> client_settings();
// The 70 bytes a client writes on a fresh connection: preface, SETTINGS and
// the connection-level WINDOW_UPDATE.
Bytes opening_sequence();

}  // namespace net::h2
