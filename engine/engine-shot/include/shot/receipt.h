#pragma once
// Sealed receipts: four SHA-256 digests over tagged, length-prefixed inputs
// that state which entry URL, width and responses made which raster, as one
// link of a chain. The 156-byte sealed form travels inside capsules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/capsule.h"
#include "security/hasher.h"

namespace shot {

using Digest = std::array<uint8_t, 32>;

inline constexpr uint32_t kReceiptVersion = 2;
inline constexpr size_t kSealedReceiptSize = 156;
using SealedReceipt = std::array<uint8_t, kSealedReceiptSize>;

// The digest tags, each hashed with one zero byte after it.
inline constexpr std::string_view kReceiptContentTag = "ombrix-receipt/content/1";
inline constexpr std::string_view kReceiptInputTag = "ombrix-receipt/input/1";
inline constexpr std::string_view kReceiptRasterTag = "ombrix-receipt/raster/1";
inline constexpr std::string_view kReceiptIdTag = "ombrix-receipt/id/1";

struct Receipt {
  uint32_t version = kReceiptVersion;
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t sealed_at = 0;  // Unix seconds
  uint64_t seq = 0;        // position in the chain, from 0
  Digest prev{};           // the previous receipt's id; zeros for the first
  Digest input{};
  Digest raster{};
  Digest id{};
  // Two lower-case hex digits per byte of `id`.
  std::string id_hex() const;
  bool operator==(const Receipt&) const = default;
};

// Two lower-case hex digits per byte, bytes in order.
std::string hex_lower(const Digest& digest);

// Over the resources in ascending byte order of their keys: count, then each
// key, status, headers and body with 32-bit lengths and counts.
Digest receipt_content_digest(const net::CapsuleMap& resources);
// The same over the entries of a map, in any order.
Digest receipt_content_digest_of_entries(std::vector<const net::CapsuleMap::value_type*> entries);
Digest receipt_input_digest(std::string_view entry_url, uint32_t width, const Digest& content);
// Over width, height and the RGBA8 pixel bytes (no length prefix).
Digest receipt_raster_digest(uint32_t width, uint32_t height, std::span<const uint8_t> pixels);
// The same digest fed the pixel bytes in pieces, in order; a copy goes on
// from where the original stood.
class RasterDigester {
 public:
  RasterDigester(uint32_t width, uint32_t height);
  void update(std::span<const uint8_t> pixels);
  // As update, with `beside` handed the same bytes in the same pass
  // (security::Hasher::update_beside).
  template <class Beside>
  void update_beside(std::span<const uint8_t> pixels, Beside& beside);
  // The digest; the digester is spent afterwards.
  Digest finish();

 private:
  security::Hasher hasher_;
};
Digest receipt_id(uint32_t version, uint32_t width, uint32_t height, uint64_t sealed_at, uint64_t seq,
                  const Digest& prev, const Digest& input, const Digest& raster);

// Input digest, raster digest, then the identifier with version 2.
Receipt seal_receipt(std::string_view entry_url, uint32_t width, uint32_t height, const Digest& content,
                     std::span<const uint8_t> pixels, uint64_t sealed_at, uint64_t seq, const Digest& prev);
// The same with the raster digest already worked out.
Receipt seal_receipt_of_raster(std::string_view entry_url, uint32_t width, uint32_t height, const Digest& content,
                               const Digest& raster, uint64_t sealed_at, uint64_t seq, const Digest& prev);

// The 156-byte form: version, width, height, sealed_at, seq, prev, input,
// raster, id (integers little-endian).
SealedReceipt sealed_receipt_bytes(const Receipt& receipt);
// The receipt of exactly 156 bytes whose stored id is the identifier of its
// stored fields; none otherwise.
std::optional<Receipt> read_sealed_receipt(std::span<const uint8_t> bytes);

// Eight lines, each ended by a line feed: "ombrix-receipt/V", "size WxH",
// "sealed T", "seq N", "prev …", "input …", "raster …", "id …".
std::string format_receipt_text(const Receipt& receipt);

}  // namespace shot
