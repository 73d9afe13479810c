// WOFF 1.0 (W3C WOFF File Format 1.0, sections 3 to 5) back to sfnt. The
// header's length and totalSfntSize, the checksums, the order of the table
// data and the metadata and private blocks are not checked.
#include "media/inflate.h"
#include "media/woff.h"
#include "woff/big_endian.h"
#include "woff/sfnt_writer.h"

namespace media {

namespace {

constexpr size_t kWoff1HeaderSize = 44;
constexpr size_t kEntrySize = 20;

}  // namespace

base::Result<std::vector<uint8_t>> woff1_to_sfnt(std::span<const uint8_t> data) {
  if (data.size() < kWoff1HeaderSize || std::string_view(reinterpret_cast<const char*>(data.data()), 4) != "wOFF")
    return base::fail("not a WOFF1 font");
  unsigned num_tables = load_u16be(data.data() + 12);
  if (num_tables < 1 || num_tables > 512) return base::fail("implausible WOFF table count");

  std::vector<SfntTable> tables;
  tables.reserve(num_tables);
  uint64_t total = 0;
  for (unsigned i = 0; i < num_tables; ++i) {
    size_t at = kWoff1HeaderSize + kEntrySize * i;
    if (at + kEntrySize > data.size()) return base::fail("truncated WOFF directory");
    const uint8_t* e = data.data() + at;
    uint32_t offset = load_u32be(e + 4);
    uint32_t comp_length = load_u32be(e + 8);
    uint32_t orig_length = load_u32be(e + 12);
    if (uint64_t{offset} + comp_length > data.size()) return base::fail("WOFF table out of range");
    // Bound the memory of the whole font before inflating anything more.
    total += orig_length;
    if (total > kMaxWebFontBytes) return base::fail("WOFF font too large");
    SfntTable table{{e[0], e[1], e[2], e[3]}, load_u32be(e + 16), {}};
    auto stored = data.subspan(offset, comp_length);
    if (comp_length != orig_length) {
      // A stream that would inflate past origLength cannot match it.
      auto inflated = zlib_decompress(stored, orig_length);
      if (!inflated) {
        if (inflated.error().starts_with("inflate output exceeds limit"))
          return base::fail("WOFF table length mismatch after inflate");
        return base::fail(inflated.error());
      }
      table.data = std::move(*inflated);
    } else {
      table.data.assign(stored.begin(), stored.end());
    }
    if (table.data.size() != orig_length) return base::fail("WOFF table length mismatch after inflate");
    tables.push_back(std::move(table));
  }
  return write_sfnt(data.subspan<4, 4>(), tables, "WOFF font too large");
}

}  // namespace media
