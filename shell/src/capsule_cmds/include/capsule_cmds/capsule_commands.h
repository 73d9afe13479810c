#pragma once
// The blocking bodies of the three capsule commands. Capture and replay run
// the whole engine pipeline on the calling thread (a blocking-pool thread),
// with the two built-in faces as their only fonts so that a capsule paints
// the same pixels on every machine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "capsule_cmds/capsule_reply.h"
#include "shot/font_set.h"

namespace capsule_cmds {

// The built-in text face, then the built-in monospace face; a new list each call.
shot::FontSet builtin_fonts();

// Renders `url` at `width` (0 becomes 1) while recording, seals the receipt
// into the chain at `chain_path` (none: the start values, nothing written).
// Errors: the engine's texts; "capture did not seal a receipt"; "seal chain: …".
base::Result<CapsuleCaptureReply> capture_capsule(std::string_view url, uint32_t width,
                                                  const std::optional<std::string>& chain_path);

// Replays the capsule file at `path`. Errors: "could not read capsule: …";
// the engine's decoding and replay texts. Never touches the chain.
base::Result<CapsuleReplayReply> replay_capsule_file(const std::string& path);

// Decodes `capsule_b64` (canonical Base64 only) and writes it to `path`.
// Errors: "capsule payload was not valid base64"; "could not write capsule: …".
base::Result<void> save_capsule(const std::string& path, std::string_view capsule_b64);

}  // namespace capsule_cmds
