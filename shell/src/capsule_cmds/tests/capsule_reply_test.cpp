/*
 * Pins the exact JSON text of the capture and replay replies by comparing whole strings. Key
 * spelling, field order, escaping and integer width all count, so adding or moving a field means
 * changing the expected texts too.
 */
#include <gtest/gtest.h>

#include "capsule_cmds/capsule_reply.h"

namespace {

using capsule_cmds::CapsuleCaptureReply;
using capsule_cmds::CapsuleReplayReply;

TEST(CapsuleReply, CaptureWritesEveryFieldInOrderWithFullU64s) {
  CapsuleCaptureReply r;
  r.receipt_id = std::string(64, 'a');
  r.receipt_text = "receipt v2\nseq\t1\x1f/\x7f\"\\\r\b\f\x01";
  r.capsule_b64 = "QUJD";
  r.png_base64 = "iVBORw0KGgo=";
  r.width = 4294967295u;
  r.height = 0;
  r.entry_url = "https://a.test/\xC3\xA9";
  // This value and the next differ by one. Passing through a double would round both to
  // 18446744073709551616, so the exact digits show that they are written as integers.
  r.resource_count = UINT64_MAX;
  r.byte_len = 18446744073709551614u;
  r.sealed_at = 1700000000;
  r.seq = 0;
  EXPECT_EQ(CapsuleCaptureReply::to_json(r).value(),
            R"({"receiptId":")" + std::string(64, 'a') +
                R"(","receiptText":"receipt v2\nseq\t1\u001f/)"
                "\x7f"
                R"(\"\\\r\b\f\u0001","capsuleB64":"QUJD","pngBase64":"iVBORw0KGgo=","width":4294967295,"height":0,)"
                "\"entryUrl\":\"https://a.test/\xC3\xA9\","
                R"("resourceCount":18446744073709551615,"byteLen":18446744073709551614,"sealedAt":1700000000,"seq":0})");
}

// The three rows cover the three states of the optional receipt result: absent gives null, and a
// present value gives false or true.
TEST(CapsuleReply, ReplayWithoutAReceiptWritesNullAndZeros) {
  struct Case {
    // Rows are filled by position, so reordering the struct's members can shift values between
    // fields of the same type without a compile error.
    CapsuleReplayReply reply;
    std::string want;
  } cases[] = {
      {CapsuleReplayReply{true, std::nullopt, "", "https://a.test/", 0, 0, "", 3, 0, 0},
       R"({"verified":true,"receiptOk":null,"receiptId":"","entryUrl":"https://a.test/","width":0,"height":0,)"
       R"("pngBase64":"","resourceCount":3,"sealedAt":0,"seq":0})"},
      {CapsuleReplayReply{false, false, "ff00", "u", 800, 600, "AA==", UINT64_MAX, UINT64_MAX, 7},
       R"({"verified":false,"receiptOk":false,"receiptId":"ff00","entryUrl":"u","width":800,"height":600,)"
       R"("pngBase64":"AA==","resourceCount":18446744073709551615,"sealedAt":18446744073709551615,"seq":7})"},
      {CapsuleReplayReply{true, true, "ab", "", 1, 1, "", 0, 1, 1},
       R"({"verified":true,"receiptOk":true,"receiptId":"ab","entryUrl":"","width":1,"height":1,)"
       R"("pngBase64":"","resourceCount":0,"sealedAt":1,"seq":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(CapsuleReplayReply::to_json(c.reply).value(), c.want);
}

}  // namespace
