// The HPACK encoder for request header lists (RFC 7541 §6.1, §6.2.2): it
// indexes static-table matches and sends everything else as literals without
// indexing, so it needs no dynamic table and keeps no state.
#include "base/ascii.h"
#include "hpack/hpack_tables.h"
#include "net/hpack.h"

namespace net::hpack {

Bytes encode_block(const HeaderList& headers) {
  Bytes out;
  for (const auto& [raw_name, value] : headers) {
    const std::string name = base::to_ascii_lower(raw_name);
    uint64_t name_match = 0, full_match = 0;
    for (uint64_t i = 1; i <= 61 && full_match == 0; ++i) {
      const StaticEntry& e = kStaticTable[i - 1];
      if (e.name != name) continue;
      if (e.value == value) full_match = i;
      else if (name_match == 0) name_match = i;
    }
    if (full_match) {
      encode_int(out, 7, 0x80, full_match);
    } else if (name_match) {
      encode_int(out, 4, 0x00, name_match);
      encode_string(out, value);
    } else {
      out.push_back(0x00);
      encode_string(out, name);
      encode_string(out, value);
    }
  }
  return out;
}

}  // namespace net::hpack
