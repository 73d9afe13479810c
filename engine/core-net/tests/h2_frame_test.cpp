// The HTTP/2 frame codec.
#include <gtest/gtest.h>

#include "hex_bytes.h"
#include "net/h2_frame.h"

namespace {

using net::h2::Bytes;
using net::h2::H2Frame;

TEST(H2Frame, ParseIncompleteAndLimits) {
  // A complete frame without a payload: length 0, kind 4, flags 1, stream 0.
  const Bytes head = hex("00 00 00 04 01 00 00 00 00");
  // Fewer than nine bytes is not an error. The result succeeds but holds no frame, which tells the
  // caller to read more.
  for (size_t n = 0; n <= 8; ++n) {
    auto r = net::h2::parse_frame(std::span(head).first(n), 262144);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r) << n;
  }
  auto empty = net::h2::parse_frame(head, 262144);
  ASSERT_TRUE(empty && *empty);
  EXPECT_EQ((*empty)->consumed, 9u);
  EXPECT_TRUE((*empty)->frame.payload.empty());
  EXPECT_EQ((*empty)->frame.kind, 4);
  EXPECT_EQ((*empty)->frame.flags, 1);

  // The length is refused from the head alone.
  auto big = net::h2::parse_frame(hex("04 00 01 00 00 00 00 00 01"), 262144);
  // The length 04 00 01 is 4 * 65536 + 1 = 262145, one past the limit. Waiting for the payload
  // first would mean buffering what is going to be refused anyway.
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(), "h2 frame length 262145 exceeds max 262144");
  auto at_max = net::h2::parse_frame(hex("04 00 00 00 00 00 00 00 01"), 262144);
  ASSERT_TRUE(at_max);
  EXPECT_FALSE(*at_max);  // allowed, but the payload has not arrived

  // A partial payload waits; the reserved bit of the stream is dropped;
  // bytes after the frame are left to the caller.
  const Bytes frame = hex("00 00 03 00 09 80 00 00 05 61 62 63 ff ff");
  EXPECT_FALSE(*net::h2::parse_frame(std::span(frame).first(11), 262144));
  auto parsed = net::h2::parse_frame(frame, 262144);
  ASSERT_TRUE(parsed && *parsed);
  // Nine bytes of head and three of payload; the two trailing ff bytes are not counted, so the
  // caller can go on parsing from offset 12.
  EXPECT_EQ((*parsed)->consumed, 12u);
  EXPECT_EQ((*parsed)->frame.stream_id, 5u);
  EXPECT_EQ((*parsed)->frame.flags, 9);
  EXPECT_EQ((*parsed)->frame.payload, hex("61 62 63"));
}

TEST(H2Frame, EncodeRoundTripAndRefusal) {
  // The stream id has its reserved top bit set on purpose. The encoder clears it, so 0x80000007
  // goes out as 00 00 00 07.
  const H2Frame frame{hex("01 02 03"), 0x80000007, net::h2::kHeaders, net::h2::kEndHeaders};
  auto wire = net::h2::encode_frame(frame);
  ASSERT_TRUE(wire);
  EXPECT_EQ(*wire, hex("00 00 03 01 04 00 00 00 07 01 02 03"));
  auto back = net::h2::parse_frame(*wire, 262144);
  ASSERT_TRUE(back && *back);
  EXPECT_EQ((*back)->frame.stream_id, 7u);
  EXPECT_EQ((*back)->frame.payload, frame.payload);

  // 0xFFFFFF is the largest length that 24 bits can hold. With one byte more the field would wrap
  // to 0, so the encoder has to refuse instead of writing a wrong head.
  H2Frame largest{Bytes(0xFFFFFF, 7), 1, net::h2::kData, 0};
  auto max_wire = net::h2::encode_frame(largest);
  ASSERT_TRUE(max_wire);
  EXPECT_EQ(max_wire->size(), 9u + 0xFFFFFF);
  EXPECT_EQ(Bytes(max_wire->begin(), max_wire->begin() + 3), hex("ff ff ff"));
  largest.payload.push_back(0);
  auto refused = net::h2::encode_frame(largest);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "frame payload exceeds 24-bit length");
}

TEST(H2Frame, StripPadding) {
  using namespace net::h2;
  struct Case {
    uint8_t kind, flags;
    const char* payload;
    const char* data;   // nullptr: fails with `error`
    const char* error;
  };
  // Padding comes off both ends: a length byte in front and that many bytes at the back. In "01 80
  // 00 00 03 10 82 00" the 01 is the pad length, the next five bytes are the priority block, 82 is
  // the data and 00 the pad. With 02 in front and one byte left after the priority block, it
  // fails. On DATA the priority flag means nothing, so its payload stays whole.
  const Case cases[] = {
      {kData, 0, "61 62", "61 62", nullptr},
      {kData, kPadded, "", nullptr, "h2 padded frame empty"},
      {kData, kPadded, "02 61 00 00", "61", nullptr},
      {kData, kPadded, "02 00 00", "", nullptr},
      {kData, kPadded, "03 00 00", nullptr, "h2 padding longer than payload"},
      {kData, kPriorityFlag, "01 02 03 04", "01 02 03 04", nullptr},
      {kHeaders, kPriorityFlag, "01 02 03 04", nullptr, "h2 HEADERS priority block truncated"},
      {kHeaders, kPriorityFlag | kPadded, "00 01 02 03 04", nullptr, "h2 HEADERS priority block truncated"},
      {kHeaders, kPriorityFlag, "80 00 00 03 10 82 84", "82 84", nullptr},
      {kHeaders, kPriorityFlag | kPadded, "01 80 00 00 03 10 82 00", "82", nullptr},
      {kHeaders, kPriorityFlag | kPadded, "02 80 00 00 03 10 00", nullptr, "h2 padding longer than payload"},
      {kHeaders, kPadded, "00", "", nullptr},
  };
  for (const Case& c : cases) {
    auto r = strip_padding(H2Frame{hex(c.payload), 1, c.kind, c.flags});
    if (c.data) {
      ASSERT_TRUE(r) << c.payload << ": " << r.error();
      EXPECT_EQ(*r, hex(c.data)) << c.payload;
    } else {
      ASSERT_FALSE(r) << c.payload;
      EXPECT_EQ(r.error(), c.error) << c.payload;
    }
  }
}

TEST(H2Frame, Settings) {
  // A setting takes six bytes, two of identifier and four of value, so 24 bytes hold four; an
  // empty payload is valid and holds none.
  for (size_t n : {0u, 6u, 24u}) {
    auto r = net::h2::parse_settings(Bytes(n, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), n / 6);
  }
  auto odd = net::h2::parse_settings(Bytes(7, 0));
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error(), "h2 SETTINGS payload not a multiple of 6");

  const auto settings = net::h2::client_settings();
  const H2Frame frame = net::h2::settings_frame(settings);
  EXPECT_EQ(frame.kind, net::h2::kSettings);
  EXPECT_EQ(frame.stream_id, 0u);
  EXPECT_EQ(net::h2::parse_settings(frame.payload).value(), settings);
  // An unknown identifier is passed on instead of refused, and the value keeps all 32 bits.
  EXPECT_EQ(net::h2::parse_settings(hex("ff fe 80 00 00 01")).value(),
            (std::vector<net::h2::H2Setting>{{0xfffe, 0x80000001}}));
}

TEST(H2Frame, OpeningSequence) {
  Bytes expected(std::string_view("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n").begin(),
                 std::string_view("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n").end());
  // The first part announces 0x18 = 24 bytes, the four settings of the next two. The last is a
  // WINDOW_UPDATE for the whole connection: 0x7fff0000 added to the default window of 65,535 gives
  // 0x7fffffff, the largest window allowed.
  for (const char* part : {"00 00 18 04 00 00 00 00 00", "00 02 00 00 00 00 00 04 7f ff ff ff",
                           "00 05 00 04 00 00 00 01 00 00 10 00", "00 00 04 08 00 00 00 00 00 7f ff 00 00"}) {
    const Bytes b = hex(part);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  // 24 bytes of preface, 9 + 24 of SETTINGS and 13 of WINDOW_UPDATE.
  ASSERT_EQ(expected.size(), 70u);
  EXPECT_EQ(net::h2::opening_sequence(), expected);
  // The increment has 31 bits, so the top bit never reaches the wire.
  EXPECT_EQ(net::h2::window_update(3, 0xffffffff).payload, hex("7f ff ff ff"));
}

}  // namespace
