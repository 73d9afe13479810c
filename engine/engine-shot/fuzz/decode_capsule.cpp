// Decodes arbitrary bytes as a capsule: a bad input must end in an error
// text, and a capsule that decodes must re-encode canonically (encoding the
// decoded capsule, decoding that and encoding again give the same bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shot/capsule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto capsule = shot::decode_capsule(std::span<const uint8_t>(data, size));
  if (!capsule) {
    if (capsule.error().empty()) std::abort();
    return 0;
  }
  auto bytes = shot::encode_capsule(*capsule);
  if (!bytes) std::abort();
  auto again = shot::decode_capsule(*bytes);
  if (!again || again->resources != capsule->resources || again->receipt != capsule->receipt ||
      again->entry_url != capsule->entry_url || again->width != capsule->width ||
      again->fingerprint != capsule->fingerprint)
    std::abort();
  auto twice = shot::encode_capsule(*again);
  if (!twice || *twice != *bytes) std::abort();
  return 0;
}
