// Sealed receipts: SHA-256 (FIPS 180-4) digests over tagged inputs with
// little-endian 32- and 64-bit integers, the 156-byte sealed form and its text.
#include "shot/receipt.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "capsule/little_endian.h"
#include "security/digest.h"
#include "security/hasher.h"

namespace shot {

namespace {

// A SHA-256 over pieces, with the integer and length-prefixed forms the
// receipt digests use.
class ReceiptHasher {
 public:
  // The tag and a closing zero byte go in first, so the same fields hashed under two different
  // tags are different input.
  explicit ReceiptHasher(std::string_view tag) : hasher_(security::HashAlgorithm::Sha256) {
    hasher_.update(tag);
    const uint8_t zero = 0;
    hasher_.update(security::ByteView(&zero, 1));
  }
  // The type of `value` is part of the format: a uint32_t feeds 4 bytes and a uint64_t 8, so
  // changing a caller's type changes the digest. Sizes are cast to uint32_t for this reason.
  template <class Int>
  void integer(Int value) {
    uint8_t bytes[sizeof(Int)];
    store_little_endian(bytes, value);
    hasher_.update(security::ByteView(bytes, sizeof bytes));
  }
  void bytes(std::span<const uint8_t> data) { hasher_.update(security::ByteView(data.data(), data.size())); }
  void text(std::string_view data) { hasher_.update(data); }
  // A 32-bit length, then the bytes.
  void prefixed(std::string_view data) {
    // The length keeps neighbouring fields apart: "ab" then "c" feeds 2, ab, 1, c, while "a" then
    // "bc" feeds 1, a, 2, bc.
    integer(static_cast<uint32_t>(data.size()));
    text(data);
  }
  void prefixed(std::span<const uint8_t> data) {
    integer(static_cast<uint32_t>(data.size()));
    bytes(data);
  }
  Digest finish() { return finish_digest(hasher_); }
  // Hands over the hasher with what it has absorbed so far; callable only on an rvalue, as this
  // object is spent afterwards.
  security::Hasher take() && { return std::move(hasher_); }

  // Static so that RasterDigester, which keeps a bare hasher, ends its digest the same way. The
  // copy relies on a Digest having room for the 32 bytes of a SHA-256.
  static Digest finish_digest(security::Hasher& hasher) {
    const security::Bytes out = hasher.finish();
    Digest digest;
    std::copy(out.begin(), out.end(), digest.begin());
    return digest;
  }

 private:
  security::Hasher hasher_;
};

// The size goes in before the first pixel, so the same 64 bytes taken as 2x8 and as 4x4 pixels
// give different digests.
security::Hasher raster_hasher_start(uint32_t width, uint32_t height) {
  ReceiptHasher h(kReceiptRasterTag);
  h.integer(width);
  h.integer(height);
  return std::move(h).take();
}

}  // namespace

std::string hex_lower(const Digest& digest) {
  return security::hex_encode(security::ByteView(digest.data(), digest.size()));
}

std::string Receipt::id_hex() const { return hex_lower(id); }

Digest receipt_content_digest(const net::CapsuleMap& resources) {
  // Pointers to the map's entries are sorted instead of the entries, so no response body is
  // copied.
  std::vector<const net::CapsuleMap::value_type*> entries;
  entries.reserve(resources.size());
  for (const auto& entry : resources) entries.push_back(&entry);
  return receipt_content_digest_of_entries(std::move(entries));
}

// Takes its own vector to sort, so the order the caller collected the entries in does not matter.
// Keys must be distinct: std::sort leaves equal ones in no fixed order, and the digest depends on
// the order.
Digest receipt_content_digest_of_entries(std::vector<const net::CapsuleMap::value_type*> sorted) {
  // std::string compares as unsigned bytes, so this is byte order.
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  ReceiptHasher h(kReceiptContentTag);
  h.integer(static_cast<uint32_t>(sorted.size()));
  for (const auto* entry : sorted) {
    const net::CapsuleResponse& r = entry->second;
    h.prefixed(std::string_view(entry->first));
    h.integer(static_cast<uint32_t>(r.status));
    h.integer(static_cast<uint32_t>(r.headers.size()));
    // Headers go in as the container yields them; only the entries are sorted here.
    for (const auto& [name, value] : r.headers) {
      h.prefixed(std::string_view(name));
      h.prefixed(std::string_view(value));
    }
    h.prefixed(std::span<const uint8_t>(r.body));
  }
  return h.finish();
}

Digest receipt_input_digest(std::string_view entry_url, uint32_t width, const Digest& content) {
  ReceiptHasher h(kReceiptInputTag);
  h.prefixed(entry_url);
  h.integer(width);
  // A digest has a fixed size, so it needs no length before it.
  h.bytes(content);
  return h.finish();
}

RasterDigester::RasterDigester(uint32_t width, uint32_t height) : hasher_(raster_hasher_start(width, height)) {}

void RasterDigester::update(std::span<const uint8_t> pixels) {
  // No length is fed per call, so rows fed one by one give the same digest as the whole raster fed
  // at once.
  hasher_.update(security::ByteView(pixels.data(), pixels.size()));
}

Digest RasterDigester::finish() { return ReceiptHasher::finish_digest(hasher_); }

Digest receipt_raster_digest(uint32_t width, uint32_t height, std::span<const uint8_t> pixels) {
  RasterDigester digester(width, height);
  digester.update(pixels);
  return digester.finish();
}

// After the tag this hashes 3 * 4 + 2 * 8 + 3 * 32 = 124 bytes, the same bytes in the same order
// as the sealed form holds before its id. A field added or moved here has to change in
// sealed_receipt_bytes and read_sealed_receipt too.
Digest receipt_id(uint32_t version, uint32_t width, uint32_t height, uint64_t sealed_at, uint64_t seq,
                  const Digest& prev, const Digest& input, const Digest& raster) {
  ReceiptHasher h(kReceiptIdTag);
  h.integer(version);
  h.integer(width);
  h.integer(height);
  h.integer(sealed_at);
  h.integer(seq);
  h.bytes(prev);
  h.bytes(input);
  h.bytes(raster);
  return h.finish();
}

Receipt seal_receipt(std::string_view entry_url, uint32_t width, uint32_t height, const Digest& content,
                     std::span<const uint8_t> pixels, uint64_t sealed_at, uint64_t seq, const Digest& prev) {
  // Hashes the whole raster now; a caller that already has the raster digest calls the other form
  // directly.
  return seal_receipt_of_raster(entry_url, width, height, content, receipt_raster_digest(width, height, pixels),
                                sealed_at, seq, prev);
}

Receipt seal_receipt_of_raster(std::string_view entry_url, uint32_t width, uint32_t height, const Digest& content,
                               const Digest& raster, uint64_t sealed_at, uint64_t seq, const Digest& prev) {
  Receipt r;
  r.version = kReceiptVersion;
  r.width = width;
  r.height = height;
  r.sealed_at = sealed_at;
  r.seq = seq;
  r.prev = prev;
  r.input = receipt_input_digest(entry_url, width, content);
  r.raster = raster;
  // Comes last because the id covers the input and raster digests set above.
  r.id = receipt_id(r.version, width, height, sealed_at, seq, prev, r.input, r.raster);
  return r;
}

// The integers take offsets 0 to 27 and the four digests start at 28, 60, 92 and 124, ending at
// 156. Each store writes as many bytes as the field's type has, so the field types in Receipt fix
// this layout.
SealedReceipt sealed_receipt_bytes(const Receipt& receipt) {
  SealedReceipt out{};
  store_little_endian(out.data() + 0, receipt.version);
  store_little_endian(out.data() + 4, receipt.width);
  store_little_endian(out.data() + 8, receipt.height);
  store_little_endian(out.data() + 12, receipt.sealed_at);
  store_little_endian(out.data() + 20, receipt.seq);
  std::memcpy(out.data() + 28, receipt.prev.data(), 32);
  std::memcpy(out.data() + 60, receipt.input.data(), 32);
  std::memcpy(out.data() + 92, receipt.raster.data(), 32);
  std::memcpy(out.data() + 124, receipt.id.data(), 32);
  return out;
}

std::optional<Receipt> read_sealed_receipt(std::span<const uint8_t> bytes) {
  // Checked before any load, as the reads below reach offset 155.
  if (bytes.size() != kSealedReceiptSize) return std::nullopt;
  const uint8_t* p = bytes.data();
  Receipt r;
  r.version = load_little_endian<uint32_t>(p + 0);
  r.width = load_little_endian<uint32_t>(p + 4);
  r.height = load_little_endian<uint32_t>(p + 8);
  r.sealed_at = load_little_endian<uint64_t>(p + 12);
  r.seq = load_little_endian<uint64_t>(p + 20);
  std::memcpy(r.prev.data(), p + 28, 32);
  std::memcpy(r.input.data(), p + 60, 32);
  std::memcpy(r.raster.data(), p + 92, 32);
  std::memcpy(r.id.data(), p + 124, 32);
  // The id is computed again from the fields read, so a form with a changed byte in a field or in
  // the id itself is refused.
  if (receipt_id(r.version, r.width, r.height, r.sealed_at, r.seq, r.prev, r.input, r.raster) != r.id)
    return std::nullopt;
  return r;
}

// One field per line in a fixed order, each line ended by a newline, with integers in decimal and
// digests in lowercase hex.
std::string format_receipt_text(const Receipt& receipt) {
  std::string out = "ombrix-receipt/" + std::to_string(receipt.version) + "\n";
  out += "size " + std::to_string(receipt.width) + "x" + std::to_string(receipt.height) + "\n";
  out += "sealed " + std::to_string(receipt.sealed_at) + "\n";
  out += "seq " + std::to_string(receipt.seq) + "\n";
  out += "prev " + hex_lower(receipt.prev) + "\n";
  out += "input " + hex_lower(receipt.input) + "\n";
  out += "raster " + hex_lower(receipt.raster) + "\n";
  out += "id " + hex_lower(receipt.id) + "\n";
  return out;
}

}  // namespace shot
