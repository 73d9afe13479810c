/*
 * Formats the two reply records as JSON through one small chained writer. Each call appends a key
 * and its value to a shared string, and the final call closes the object and moves the string out.
 * Key order in the output is the order of the calls.
 */
#include "capsule_cmds/capsule_reply.h"

#include <charconv>
#include <string_view>

#include "base/json.h"

namespace capsule_cmds {

namespace {

// A compact JSON object written key by key; strings escape as RFC 8259 §7
// requires and no more (U+0000–U+001F, quote and backslash).
class CapsuleJsonWriter {
 public:
  CapsuleJsonWriter() { out_.reserve(128); out_ += '{'; }
  CapsuleJsonWriter& text(std::string_view key, std::string_view v) {
    base::append_json_string(start(key), v);
    return *this;
  }
  CapsuleJsonWriter& u64(std::string_view key, uint64_t v) {
    // The largest uint64_t has 20 digits, so 24 characters suffice and the conversion cannot run
    // out of room.
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    start(key).append(digits, end);
    return *this;
  }
  CapsuleJsonWriter& boolean(std::string_view key, bool v) {
    start(key) += v ? "true" : "false";
    return *this;
  }
  CapsuleJsonWriter& optional_boolean(std::string_view key, std::optional<bool> v) {
    if (!v) {
      // An absent value still writes its key, with null, so readers can tell "no receipt" from a
      // receipt that failed.
      start(key) += "null";
      return *this;
    }
    return boolean(key, *v);
  }
  std::string finish() {
    // Moves the buffer out, so this must be the last call on a writer.
    out_ += '}';
    return std::move(out_);
  }

 private:
  std::string& start(std::string_view key) {
    // The buffer holds just the opening brace before the first key, so a length above 1 means a
    // member precedes this one and a comma is due. The returned reference is where the caller
    // appends the value.
    if (out_.size() > 1) out_ += ',';
    base::append_json_string(out_, key);
    out_ += ':';
    return out_;
  }
  std::string out_;
};

}  // namespace

base::Result<std::string> CapsuleCaptureReply::to_json(CapsuleCaptureReply reply) {
  return CapsuleJsonWriter()
      .text("receiptId", reply.receipt_id)
      .text("receiptText", reply.receipt_text)
      .text("capsuleB64", reply.capsule_b64)
      .text("pngBase64", reply.png_base64)
      .u64("width", reply.width)
      .u64("height", reply.height)
      .text("entryUrl", reply.entry_url)
      .u64("resourceCount", reply.resource_count)
      .u64("byteLen", reply.byte_len)
      .u64("sealedAt", reply.sealed_at)
      .u64("seq", reply.seq)
      .finish();
}

base::Result<std::string> CapsuleReplayReply::to_json(CapsuleReplayReply reply) {
  return CapsuleJsonWriter()
      .boolean("verified", reply.verified)
      .optional_boolean("receiptOk", reply.receipt_ok)
      .text("receiptId", reply.receipt_id)
      .text("entryUrl", reply.entry_url)
      .u64("width", reply.width)
      .u64("height", reply.height)
      .text("pngBase64", reply.png_base64)
      .u64("resourceCount", reply.resource_count)
      .u64("sealedAt", reply.sealed_at)
      .u64("seq", reply.seq)
      .finish();
}

}  // namespace capsule_cmds
