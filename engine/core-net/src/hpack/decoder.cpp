// The HPACK decoder (RFC 7541 §2.3 tables and index space, §4 table
// management, §6 field representations).
#include <cstring>
#include <string>

#include "base/utf8.h"
#include "hpack/hpack_tables.h"
#include "net/hpack.h"

namespace net::hpack {
namespace {

// Every dynamic entry is charged its name and value octets plus this, so ":path" with "/a" costs 5
// + 2 + 32 = 39.
constexpr uint64_t kEntryOverhead = 32;  // §4.1
constexpr uint64_t kStaticEntries = 61;

// Borrowed text: it points into the static table or a dynamic entry, so it must be copied before
// that entry can be evicted.
struct FieldView {
  std::string_view name;
  std::string_view value;
};

// Indexes 1 to 61 are static and the dynamic ones follow, newest first: 62 gives 62 - 61 - 1 = 0,
// the entry last pushed to the front.
base::Result<FieldView> entry_at(const HpackDecoder& decoder, uint64_t index) {
  if (index == 0) return base::fail("hpack: index 0 is invalid");
  if (index <= kStaticEntries) return FieldView{kStaticTable[index - 1].name, kStaticTable[index - 1].value};
  const uint64_t dynamic = index - kStaticEntries - 1;
  if (dynamic >= decoder.entries.size()) {
    return base::fail("hpack: dynamic index " + std::to_string(index) + " out of range");
  }
  const Field& f = decoder.entries[static_cast<size_t>(dynamic)];
  return FieldView{f.first, f.second};
}

// Most header text is ASCII: checked a word at a time before the full check.
bool is_utf8_text(std::string_view octets) {
  size_t i = 0;
  for (; i + 8 <= octets.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, octets.data() + i, 8);
    // All octets before i are ASCII, so i is a character boundary and the full check can start
    // there.
    if (word & 0x8080808080808080ull) return base::utf8_valid(octets.substr(i));
  }
  for (; i < octets.size(); ++i) {
    if (static_cast<unsigned char>(octets[i]) >= 0x80) return base::utf8_valid(octets.substr(i));
  }
  return true;
}

// Emitted text is UTF-8: octets that are not become U+FFFD, as on HTTP/1.1.
std::string as_text(std::string_view octets) {
  return is_utf8_text(octets) ? std::string(octets) : base::utf8_lossy(octets);
}
std::string as_text(std::string&& octets) {
  return is_utf8_text(octets) ? std::move(octets) : base::utf8_lossy(octets);
}

// An entry larger than the whole table is no error, it just leaves the table empty: with max_size
// 100, an 80-octet field costs 112, so the older entries go and then the new one too.
void insert_entry(HpackDecoder& decoder, Field field) {
  // The lengths are read before the move below empties the field.
  decoder.size += field.first.size() + field.second.size() + kEntryOverhead;
  decoder.entries.push_front(std::move(field));
  decoder.evict_to_max();
}

}  // namespace

void HpackDecoder::evict_to_max() {
  while (size > max_size && !entries.empty()) {
    size -= entries.back().first.size() + entries.back().second.size() + kEntryOverhead;
    entries.pop_back();
  }
  if (entries.empty()) size = 0;
}

// `limit` is the ceiling for size updates inside a block; `max_size` is the size in force, which
// such an update may lower.
void HpackDecoder::set_table_size(uint64_t size_limit) {
  limit = size_limit;
  max_size = size_limit;
  evict_to_max();
}

base::Result<Field> lookup_index(const HpackDecoder& decoder, uint64_t index) {
  auto entry = entry_at(decoder, index);
  if (!entry) return base::fail(entry.error());
  return Field(std::string(entry->name), std::string(entry->value));
}

// Leaves `pos` behind the value and returns raw octets; conversion to text and insertion are left
// to decode_block.
base::Result<Field> decode_literal(const HpackDecoder& decoder, std::span<const uint8_t> block, size_t& pos,
                                   int prefix_bits) {
  auto name_index = decode_int(block, pos, prefix_bits);
  if (!name_index) return base::fail(name_index.error());
  Field field;
  if (*name_index == 0) {
    auto name = decode_string(block, pos);
    if (!name) return base::fail(name.error());
    field.first = std::move(*name);
  } else {
    auto entry = entry_at(decoder, *name_index);
    if (!entry) return base::fail(entry.error());
    // The name is copied because inserting this field may evict the entry it came from.
    field.first = entry->name;
  }
  auto value = decode_string(block, pos);
  if (!value) return base::fail(value.error());
  field.second = std::move(*value);
  return field;
}

// A failure midway keeps the insertions and evictions already made, so the decoder can't be used
// for another block afterwards.
base::Result<HeaderList> decode_block(HpackDecoder& decoder, std::span<const uint8_t> block) {
  HeaderList headers;
  headers.reserve(16);
  uint64_t total = 0;
  size_t pos = 0;
  // RFC 7541 §4.2: size updates come only before the block's first field,
  // and at most two of them (the smallest size, then the final one).
  int size_updates = 0;
  while (pos < block.size()) {
    const uint8_t first = block[pos];
    if ((first & 0xe0) == 0x20 && !headers.empty()) return base::fail("hpack: table size update after a field");
    if (first & 0x80) {  // §6.1 indexed header field
      auto index = decode_int(block, pos, 7);
      if (!index) return base::fail(index.error());
      auto entry = entry_at(decoder, *index);
      if (!entry) return base::fail(entry.error());
      if (*index <= kStaticEntries) headers.emplace_back(entry->name, entry->value);
      else headers.emplace_back(as_text(entry->name), as_text(entry->value));
    } else if ((first & 0xe0) == 0x20) {  // §6.3 dynamic table size update
      if (++size_updates > 2) return base::fail("hpack: more than two table size updates");
      auto new_size = decode_int(block, pos, 5);
      if (!new_size) return base::fail(new_size.error());
      // Compared with `limit`, not `max_size`, so a block may shrink the table to 0, which empties
      // it, and then grow it back to the limit.
      if (*new_size > decoder.limit) {
        return base::fail("hpack: table size update " + std::to_string(*new_size) + " exceeds " +
                          std::to_string(decoder.limit));
      }
      decoder.max_size = *new_size;
      decoder.evict_to_max();
      // No field was added, so the total below must be skipped: `headers` is still empty here.
      continue;
    } else {  // §6.2 literals: with incremental indexing (01), without (0000) or never indexed (0001)
      // 0x41 has the indexing bit and name index 1 in its low six bits; 0x40 has index 0, so a
      // literal name follows.
      const bool indexing = first & 0x40;
      auto field = decode_literal(decoder, block, pos, indexing ? 6 : 4);
      if (!field) return base::fail(field.error());
      if (indexing) {
        // The table keeps the raw octets, since a replaced octet grows to three and the sizes
        // would drift from the server's encoder.
        headers.emplace_back(as_text(std::string_view(field->first)), as_text(std::string_view(field->second)));
        insert_entry(decoder, std::move(*field));
      } else {
        headers.emplace_back(as_text(std::move(field->first)), as_text(std::move(field->second)));
      }
    }
    total += headers.back().first.size() + headers.back().second.size();
    // Checked after each field, as a one-octet index can repeat a large entry many times.
    if (total > kMaxHeaderListBytes) return base::fail("hpack: decoded header list exceeds bound");
  }
  return headers;
}

}  // namespace net::hpack
