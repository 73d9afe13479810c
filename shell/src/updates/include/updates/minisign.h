#pragma once
// minisign signatures (Ed25519; "ED" signs the BLAKE2b-512 hash of the file).
#include <string_view>

#include "base/result.h"

namespace updates {

// True when `signature` (a .minisig file's text, or its base64 form) is a
// signature of `data` by `public_key` (a minisign public-key file's text,
// its key line alone, or the base64 form of the file), with a valid global
// signature over the trusted comment. The error names what failed.
base::Result<void> verify_minisign(std::string_view public_key, std::string_view signature, std::string_view data);

}  // namespace updates
