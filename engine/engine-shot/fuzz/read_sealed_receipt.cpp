// Reads arbitrary bytes as a sealed receipt: anything but 156 bytes that bind
// their identifier gives none; a receipt that reads back writes the same
// bytes again and formats as eight lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shot/receipt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<shot::Receipt> receipt = shot::read_sealed_receipt(bytes);
  if (!receipt) return 0;
  if (size != shot::kSealedReceiptSize) std::abort();
  const shot::SealedReceipt again = shot::sealed_receipt_bytes(*receipt);
  if (!std::equal(again.begin(), again.end(), bytes.begin())) std::abort();
  const std::string text = shot::format_receipt_text(*receipt);
  if (std::count(text.begin(), text.end(), '\n') != 8) std::abort();
  return 0;
}
