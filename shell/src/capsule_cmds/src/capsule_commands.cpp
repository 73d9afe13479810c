/*
 * Captures a page into a sealed capsule, replays a capsule from disk, and stores one from its
 * Base64 text. Capture hands seal_into_chain a closure that does the rendering, so the link it
 * seals with and the row it gives back belong to one locked step; the picture and the decoded
 * capsule leave that closure through a local variable. Replay decodes the file for its descriptive
 * fields and passes the same raw bytes to the engine for the checks. The first failing step ends a
 * command with its error.
 */
#include "capsule_cmds/capsule_commands.h"

#include <span>
#include <vector>

#include "capsule_cmds/capsule_file.h"
#include "capsule_cmds/seal_chain.h"
#include "layout/driver.h"
#include "paint/png.h"
#include "security/digest.h"
#include "shot/capsule.h"
#include "shot/capsule_capture.h"

namespace capsule_cmds {

namespace {

base::Result<std::string> png_base64_of(const paint::Canvas& canvas) {
  auto png = paint::encode_png(canvas.width, canvas.height, canvas.pixels);
  if (!png) return std::unexpected(png.error());
  return security::base64_encode(security::ByteView(png->data(), png->size()));
}

// What the sealer hands back besides the chain row.
struct SealedCapture {
  shot::CaptureResult result;
  shot::Capsule capsule;
};

}  // namespace

shot::FontSet builtin_fonts() {
  shot::FontSet fonts;
  fonts.push_back(shot::builtin_text_font());
  fonts.push_back(shot::builtin_mono_font());
  return fonts;
}

base::Result<CapsuleCaptureReply> capture_capsule(std::string_view url, uint32_t width,
                                                  const std::optional<std::string>& chain_path) {
  // A width of 0 becomes 1 here, before the closure captures it; other widths pass unchanged.
  const uint32_t used_width = width == 0 ? 1 : width;
  std::optional<SealedCapture> sealed;
  auto row = seal_into_chain(chain_path, [&](const shot::ChainLink& link) -> base::Result<ChainRow> {
    // Starting as a failure gives the result a defined value until the closure on the layout
    // thread assigns it. The next lines read it at once, so they rely on that call returning only
    // after the closure has run.
    base::Result<shot::CaptureResult> captured = base::fail("capsule capture task failed");
    layout::run_on_layout_thread([&] { captured = shot::capture_capsule(url, used_width, builtin_fonts(), link); });
    if (!captured) return std::unexpected(captured.error());
    // The row is built from the receipt read back out of the encoded bytes, so the chain records
    // what the capsule itself carries.
    auto capsule = shot::decode_capsule(captured->capsule_bytes);
    if (!capsule) return std::unexpected(capsule.error());
    // An error returned from the sealer makes seal_into_chain skip the append, so a capture
    // without a receipt leaves no row.
    if (!capsule->receipt) return base::fail("capture did not seal a receipt");
    ChainRow r{capsule->receipt->seq, capsule->receipt->id_hex(), capsule->receipt->sealed_at};
    sealed.emplace(SealedCapture{std::move(*captured), std::move(*capsule)});
    return r;
  });
  if (!row) return std::unexpected(row.error());
  // The sealer returns a row only after filling `sealed`, so once `row` has been checked this
  // access has a value. The same holds for the receipt dereferenced below.
  const shot::Capsule& capsule = sealed->capsule;
  const std::vector<uint8_t>& bytes = sealed->result.capsule_bytes;
  auto png = png_base64_of(sealed->result.canvas);
  if (!png) return std::unexpected(png.error());
  CapsuleCaptureReply reply;
  reply.receipt_id = row->receipt_id;
  reply.receipt_text = shot::format_receipt_text(*capsule.receipt);
  reply.capsule_b64 = security::base64_encode(security::ByteView(bytes.data(), bytes.size()));
  reply.png_base64 = std::move(*png);
  reply.width = sealed->result.canvas.width;
  reply.height = sealed->result.canvas.height;
  reply.entry_url = capsule.entry_url;
  reply.resource_count = capsule.resources.size();
  reply.byte_len = bytes.size();
  reply.sealed_at = row->sealed_at;
  reply.seq = row->seq;
  return reply;
}

base::Result<CapsuleReplayReply> replay_capsule_file(const std::string& path) {
  auto bytes = read_whole_file(path, shot::kMaxCapsuleFileBytes);
  if (!bytes) return base::fail("could not read capsule: " + bytes.error());
  auto capsule = shot::decode_capsule(*bytes);
  if (!capsule) return std::unexpected(capsule.error());
  CapsuleReplayReply reply;
  // Without a receipt these three fields keep their defaults: an empty id and zeros.
  if (capsule->receipt) {
    reply.receipt_id = capsule->receipt->id_hex();
    reply.sealed_at = capsule->receipt->sealed_at;
    reply.seq = capsule->receipt->seq;
  }
  base::Result<shot::ReplayResult> replayed = base::fail("capsule replay task failed");
  layout::run_on_layout_thread([&] { replayed = shot::replay_capsule(*bytes, builtin_fonts()); });
  if (!replayed) return std::unexpected(replayed.error());
  auto png = png_base64_of(replayed->canvas);
  if (!png) return std::unexpected(png.error());
  reply.verified = replayed->fingerprint_ok;
  reply.receipt_ok = replayed->receipt_ok;
  reply.entry_url = capsule->entry_url;
  reply.width = replayed->canvas.width;
  reply.height = replayed->canvas.height;
  reply.png_base64 = std::move(*png);
  reply.resource_count = capsule->resources.size();
  return reply;
}

base::Result<void> save_capsule(const std::string& path, std::string_view capsule_b64) {
  // Decoding comes before any file work, so a bad payload leaves whatever is at `path` as it was.
  std::optional<std::vector<uint8_t>> bytes = decode_canonical_base64(capsule_b64);
  if (!bytes) return base::fail("capsule payload was not valid base64");
  if (auto w = write_file_atomically(path, *bytes); !w) return base::fail("could not write capsule: " + w.error());
  return {};
}

}  // namespace capsule_cmds
