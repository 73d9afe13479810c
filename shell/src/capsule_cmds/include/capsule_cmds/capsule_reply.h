#pragma once
// The JSON answers of the capsule capture and replay commands. The commands
// fill the records from plain values; the writers only format them.
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace capsule_cmds {

struct CapsuleCaptureReply {
  std::string receipt_id;    // lower-case hex id digest of the sealed receipt
  std::string receipt_text;  // the receipt's multi-line text form
  std::string capsule_b64;
  std::string png_base64;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string entry_url;
  uint64_t resource_count = 0;
  uint64_t byte_len = 0;  // capsule length before Base64
  uint64_t sealed_at = 0;  // Unix seconds
  uint64_t seq = 0;

  // {"receiptId":…,"receiptText":…,"capsuleB64":…,"pngBase64":…,"width":…,"height":…,
  //  "entryUrl":…,"resourceCount":…,"byteLen":…,"sealedAt":…,"seq":…}
  static base::Result<std::string> to_json(CapsuleCaptureReply reply);
};

struct CapsuleReplayReply {
  bool verified = false;
  std::optional<bool> receipt_ok;  // absent when the capsule carries no receipt
  std::string receipt_id;          // empty without a receipt
  std::string entry_url;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string png_base64;
  uint64_t resource_count = 0;
  uint64_t sealed_at = 0;  // 0 without a receipt
  uint64_t seq = 0;        // 0 without a receipt

  // {"verified":…,"receiptOk":…,"receiptId":…,"entryUrl":…,"width":…,"height":…,
  //  "pngBase64":…,"resourceCount":…,"sealedAt":…,"seq":…}
  static base::Result<std::string> to_json(CapsuleReplayReply reply);
};

}  // namespace capsule_cmds
