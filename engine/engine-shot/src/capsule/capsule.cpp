// The capsule byte format: writer, reader over a bounds-checked cursor and
// the bounded file read.
#include "shot/capsule.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/utf8.h"
#include "capsule/little_endian.h"

namespace shot {

namespace {

// Turns a Capsule into bytes and back, and loads such bytes from a file or standard input.
// Encoding runs in two steps: the entries are written first with a zero fingerprint, then
// end_capsule_bytes patches the fingerprint in and appends the receipt part, so a capture can
// encode its responses before the pixels are known. Decoding walks the same layout through one
// cursor that each read moves forward, and the first failed read ends it with an error. Integers
// are little-endian, and strings and bodies carry a 32-bit length in front.
constexpr size_t kCapsuleHeaderBytes = 10;
constexpr size_t kCapsuleFingerprintAt = 14;
constexpr size_t kCapsuleFixedBytes = 22;  // header, width, fingerprint
constexpr size_t kCapsuleFileChunk = size_t{1} << 20;

// Besides byte lengths this limits the number of entries, since both are stored in 32 bits.
bool fits_capsule_length(size_t n) { return static_cast<uint64_t>(n) <= kMaxCapsuleField; }

// The length is narrowed to 32 bits unchecked, so callers must have passed it through
// fits_capsule_length first. Empty data still writes its four length bytes, which the reader
// expects.
void append_capsule_blob(std::vector<uint8_t>& out, const uint8_t* data, size_t n) {
  append_little_endian(out, static_cast<uint32_t>(n));
  out.insert(out.end(), data, data + n);
}

void append_capsule_string(std::vector<uint8_t>& out, std::string_view s) {
  append_capsule_blob(out, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The encoded size of an entry, or none when a field has no representation.
std::optional<size_t> capsule_entry_size(const std::string& key, const CapsuleResource& r) {
  if (!fits_capsule_length(key.size()) || !fits_capsule_length(r.body.size()) ||
      r.headers.size() > kMaxCapsuleHeaders)
    return std::nullopt;
  // The terms follow the order of writing: key length, key, status, header count, body length,
  // body. A 20-byte key with a 100-byte body and no headers gives 4 + 20 + 2 + 2 + 4 + 100 = 132.
  size_t n = 4 + key.size() + 2 + 2 + 4 + r.body.size();
  for (const auto& [name, value] : r.headers) {
    if (!fits_capsule_length(name.size()) || !fits_capsule_length(value.size())) return std::nullopt;
    // Eight is the two length prefixes, one for the name and one for the value.
    n += 8 + name.size() + value.size();
  }
  return n;
}

// Reads the magic and the version byte after it without a size check, so the caller must first
// make sure that kCapsuleHeaderBytes are there.
bool capsule_header_ok(std::span<const uint8_t> bytes) {
  return std::memcmp(bytes.data(), kCapsuleMagic.data(), kCapsuleMagic.size()) == 0 &&
         (bytes[kCapsuleMagic.size()] == 1 || bytes[kCapsuleMagic.size()] == 2);
}

// The view points into the cursor's input and is valid only as long as those bytes are; callers
// that keep the text copy it.
base::Result<std::string_view> capsule_take_utf8(CapsuleCursor& cursor) {
  auto length = capsule_take(cursor, 4);
  if (!length) return base::fail(length.error());
  auto data = capsule_take(cursor, load_little_endian<uint32_t>(length->data()));
  if (!data) return base::fail(data.error());
  const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  if (!base::utf8_valid(text)) return base::fail("capsule: bad utf8");
  return text;
}

// One resource entry after its key.
base::Result<CapsuleResource> capsule_read_resource(CapsuleCursor& cursor) {
  // Status and header count, two bytes each, are taken together so that one check covers both
  // loads.
  auto fixed = capsule_take(cursor, 4);
  if (!fixed) return base::fail(fixed.error());
  CapsuleResource r;
  r.status = load_little_endian<uint16_t>(fixed->data());
  const uint16_t count = load_little_endian<uint16_t>(fixed->data() + 2);
  // Each header holds at least eight bytes, so the count is bounded by the
  // input; nothing is reserved from it all the same.
  for (uint16_t i = 0; i < count; ++i) {
    auto name = capsule_take_utf8(cursor);
    if (!name) return base::fail(name.error());
    auto value = capsule_take_utf8(cursor);
    if (!value) return base::fail(value.error());
    // Headers are appended in stored order, so a repeated name keeps each of its values.
    r.headers.emplace_back(std::string(*name), std::string(*value));
  }
  auto body = capsule_read_blob(cursor);
  if (!body) return base::fail(body.error());
  r.body = std::move(*body);
  return r;
}

}  // namespace

base::Result<std::vector<uint8_t>> encode_capsule(const Capsule& capsule) {
  auto out = encode_capsule_entries(capsule);
  // Runs only when the entries were encoded; a failure is returned as it is.
  if (out) end_capsule_bytes(*out, capsule.fingerprint, capsule.receipt);
  return out;
}

base::Result<std::vector<uint8_t>> encode_capsule_entries(const Capsule& capsule) {
  std::vector<const net::CapsuleMap::value_type*> entries;
  entries.reserve(capsule.resources.size());
  // Pointers are collected so that sorting moves neither keys nor bodies; they are used only
  // during the call, while the capsule is alive.
  for (const auto& entry : capsule.resources) entries.push_back(&entry);
  return encode_capsule_entries_of(capsule.entry_url, capsule.width, std::move(entries));
}

// The pointers may come in any order, as the list is this function's own to sort; equal resources
// thus give equal bytes whatever order the map yields. The result stops before the receipt flag
// and is complete only after end_capsule_bytes.
base::Result<std::vector<uint8_t>> encode_capsule_entries_of(std::string_view entry_url, uint32_t width,
                                                             std::vector<const net::CapsuleMap::value_type*> sorted) {
  if (!fits_capsule_length(entry_url.size()) || !fits_capsule_length(sorted.size()))
    return base::fail("capsule: too large");
  // Counts the flag and a sealed receipt too, though they are appended later, so that
  // end_capsule_bytes need not regrow the buffer. The sum only sizes the reservation; the loop
  // below also rejects oversized fields before anything is written.
  size_t total = kCapsuleFixedBytes + 4 + entry_url.size() + 4 + 1 + kSealedReceiptSize;
  for (const auto* entry : sorted) {
    const std::optional<size_t> size = capsule_entry_size(entry->first, entry->second);
    if (!size) return base::fail("capsule: too large");
    total += *size;
  }
  // std::string compares as unsigned bytes: a key that is a prefix of another comes first.
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

  std::vector<uint8_t> out;
  out.reserve(total);
  out.insert(out.end(), kCapsuleMagic.begin(), kCapsuleMagic.end());
  out.push_back(kCapsuleVersion);
  append_little_endian(out, width);
  append_little_endian(out, uint64_t{0});  // the fingerprint, stored by end_capsule_bytes
  append_capsule_string(out, entry_url);
  append_little_endian(out, static_cast<uint32_t>(sorted.size()));
  for (const auto* entry : sorted) {
    const CapsuleResource& r = entry->second;
    append_capsule_string(out, entry->first);
    append_little_endian(out, r.status);
    append_little_endian(out, static_cast<uint16_t>(r.headers.size()));
    for (const auto& [name, value] : r.headers) {
      append_capsule_string(out, name);
      append_capsule_string(out, value);
    }
    append_capsule_blob(out, r.body.data(), r.body.size());
  }
  return out;
}

// Expects the output of encode_capsule_entries or encode_capsule_entries_of, and must run once per
// buffer: the fingerprint is overwritten in place, but a second call would append another flag.
void end_capsule_bytes(std::vector<uint8_t>& bytes, uint64_t fingerprint, const std::optional<Receipt>& receipt) {
  store_little_endian(bytes.data() + kCapsuleFingerprintAt, fingerprint);
  if (receipt) {
    bytes.push_back(1);
    const SealedReceipt sealed = sealed_receipt_bytes(*receipt);
    bytes.insert(bytes.end(), sealed.begin(), sealed.end());
  } else {
    bytes.push_back(0);
  }
}

// On failure the cursor stays where it was. With 30 bytes and pos at 22, taking 8 succeeds and
// leaves pos at 30, while taking 9 fails.
base::Result<std::span<const uint8_t>> capsule_take(CapsuleCursor& cursor, size_t n) {
  // pos never passes the end, so the difference cannot wrap.
  if (n > cursor.bytes.size() - cursor.pos) return base::fail("capsule truncated");
  const std::span<const uint8_t> out = cursor.bytes.subspan(cursor.pos, n);
  cursor.pos += n;
  return out;
}

base::Result<std::vector<uint8_t>> capsule_read_blob(CapsuleCursor& cursor) {
  auto length = capsule_take(cursor, 4);
  if (!length) return base::fail(length.error());
  // A huge stored length fails here, before the copy below allocates anything.
  auto data = capsule_take(cursor, load_little_endian<uint32_t>(length->data()));
  if (!data) return base::fail(data.error());
  return std::vector<uint8_t>(data->begin(), data->end());
}

base::Result<std::string> capsule_read_string(CapsuleCursor& cursor) {
  auto text = capsule_take_utf8(cursor);
  if (!text) return base::fail(text.error());
  return std::string(*text);
}

base::Result<Capsule> decode_capsule(std::span<const uint8_t> bytes) {
  if (bytes.size() < kCapsuleHeaderBytes) return base::fail("capsule truncated");
  if (!capsule_header_ok(bytes)) return base::fail("not a Ombrix capsule");
  // Checked after the magic, so a short input of another kind is reported as no capsule, and one
  // cut off between 10 and 21 bytes as truncated.
  if (bytes.size() < kCapsuleFixedBytes) return base::fail("capsule truncated");
  const uint8_t version = bytes[kCapsuleMagic.size()];
  Capsule capsule;
  // The width follows the ten header bytes: 20 03 00 00 in hex reads as 800.
  capsule.width = load_little_endian<uint32_t>(bytes.data() + 10);
  capsule.fingerprint = load_little_endian<uint64_t>(bytes.data() + kCapsuleFingerprintAt);
  CapsuleCursor cursor{bytes, kCapsuleFixedBytes};
  auto url = capsule_read_string(cursor);
  if (!url) return base::fail(url.error());
  capsule.entry_url = std::move(*url);
  auto count = capsule_take(cursor, 4);
  if (!count) return base::fail(count.error());
  const uint32_t entries = load_little_endian<uint32_t>(count->data());
  // Every entry holds at least twelve bytes, so a count the input cannot
  // hold runs out of data; the map is not sized from it.
  for (uint32_t i = 0; i < entries; ++i) {
    auto key = capsule_read_string(cursor);
    if (!key) return base::fail(key.error());
    auto resource = capsule_read_resource(cursor);
    if (!resource) return base::fail(resource.error());
    // A key that occurs twice keeps its last resource.
    capsule.resources.insert_or_assign(std::move(*key), std::move(*resource));
  }
  // Version 1 ends after the entries and has no flag byte, so the receipt stays empty.
  if (version == 1) return capsule;
  auto flag = capsule_take(cursor, 1);
  if (!flag) return base::fail(flag.error());
  if ((*flag)[0] == 1) {
    auto sealed = capsule_take(cursor, kSealedReceiptSize);
    if (!sealed) return base::fail(sealed.error());
    // An empty result fails the whole decode, so a capsule is never returned as if it had simply
    // carried no receipt.
    capsule.receipt = read_sealed_receipt(*sealed);
    if (!capsule.receipt) return base::fail("capsule: sealed receipt does not bind its fields");
  } else if ((*flag)[0] != 0) {
    return base::fail("capsule: bad receipt flag");
  }
  return capsule;
}

base::Result<std::vector<uint8_t>> read_capsule_file(const std::string& path) {
  const bool standard_input = path.empty() || path == "-";
  FILE* f = standard_input ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return base::fail("cannot open " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> out;
  // A regular file's size, when it is within the bound, saves the regrowths.
  struct stat info {};
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<uint64_t>(info.st_size) <= kMaxCapsuleFileBytes)
    out.reserve(static_cast<size_t>(info.st_size));
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[kCapsuleFileChunk]);
  bool too_large = false;
  size_t n = 0;
  while ((n = std::fread(chunk.get(), 1, kCapsuleFileChunk, f)) > 0) {
    // Tested before the append, so the buffer never passes the bound; a file of exactly the bound
    // is accepted, because the next read returns 0.
    if (out.size() + n > kMaxCapsuleFileBytes) {
      too_large = true;
      break;
    }
    out.insert(out.end(), chunk.get(), chunk.get() + n);
  }
  // A read of 0 bytes means either the end or an error, and only the stream can tell which, so it
  // is asked before it is closed.
  const bool bad = std::ferror(f) != 0;
  // Standard input was not opened here and stays open for the rest of the process.
  if (!standard_input) std::fclose(f);
  if (too_large) return base::fail("capsule: file larger than 1 GiB");
  if (bad) return base::fail("cannot read " + path);
  return out;
}

}  // namespace shot
