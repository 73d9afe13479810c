#pragma once
// Capsules: the self-contained byte record of one rendered page (entry URL,
// width, pixel fingerprint, every response of the render and, from version 2
// on, its sealed receipt). Integers little-endian, strings UTF-8 with a 32-bit
// length, entries in ascending byte order of their request keys.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/capsule.h"
#include "shot/receipt.h"

namespace shot {

inline constexpr std::string_view kCapsuleMagic = "OMBRIXCAP";
inline constexpr uint8_t kCapsuleVersion = 2;
// The most headers one response may have, and the longest string or body.
inline constexpr size_t kMaxCapsuleHeaders = 65535;
inline constexpr uint64_t kMaxCapsuleField = 0xFFFFFFFFull;
// Capsule files are read up to this size.
inline constexpr uint64_t kMaxCapsuleFileBytes = uint64_t{1} << 30;

// One recorded response: status, headers as received (no Set-Cookie), body
// after content decoding.
using CapsuleResource = net::CapsuleResponse;

struct Capsule {
  std::optional<Receipt> receipt;
  std::string entry_url;
  // Request key ("GET " and the serialised URL) to response.
  net::CapsuleMap resources;
  uint64_t fingerprint = 0;
  uint32_t width = 0;
};

// FNV-1a, 64-bit, over the bytes (the output fingerprint of RGBA8 pixels).
uint64_t capsule_fingerprint(std::span<const uint8_t> bytes);
// The FNV-1a offset basis, and the hash `h` of earlier bytes carried on over
// `bytes`: pieces fed in order give the fingerprint of the whole.
inline constexpr uint64_t kCapsuleFingerprintStart = 0xcbf29ce484222325ull;
uint64_t capsule_fingerprint_continue(uint64_t h, std::span<const uint8_t> bytes);

// The version-2 byte form. Error: "capsule: too large" for a response with
// more than 65,535 headers, or a string, body or count of 2^32 or more.
base::Result<std::vector<uint8_t>> encode_capsule(const Capsule& capsule);
// The same in two steps, for a writer that knows the fingerprint and the
// receipt only after the entries: every field up to the receipt flag, then
// the fingerprint stored in place and the flag and receipt appended.
base::Result<std::vector<uint8_t>> encode_capsule_entries(const Capsule& capsule);
// The first step over the entries of a map, in any order; the capsule's
// other fields are the entry URL and the width.
base::Result<std::vector<uint8_t>> encode_capsule_entries_of(std::string_view entry_url, uint32_t width,
                                                             std::vector<const net::CapsuleMap::value_type*> entries);
void end_capsule_bytes(std::vector<uint8_t>& bytes, uint64_t fingerprint, const std::optional<Receipt>& receipt);

// Errors: "capsule truncated", "not a Ombrix capsule", "capsule: bad utf8",
// "capsule: bad receipt flag", "capsule: sealed receipt does not bind its
// fields". Entries may come in any order; a repeated key replaces the earlier
// entry; bytes after the last field are ignored.
base::Result<Capsule> decode_capsule(std::span<const uint8_t> bytes);

// The reading steps over a cursor, each advancing it.
struct CapsuleCursor {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};
// The next n bytes; "capsule truncated" past the end.
base::Result<std::span<const uint8_t>> capsule_take(CapsuleCursor& cursor, size_t n);
// A 32-bit length, then that many bytes, copied.
base::Result<std::vector<uint8_t>> capsule_read_blob(CapsuleCursor& cursor);
// A blob that must be UTF-8 ("capsule: bad utf8").
base::Result<std::string> capsule_read_string(CapsuleCursor& cursor);

// A capsule file's bytes. Errors: the file's read error; "capsule: file
// larger than 1 GiB".
base::Result<std::vector<uint8_t>> read_capsule_file(const std::string& path);

}  // namespace shot
