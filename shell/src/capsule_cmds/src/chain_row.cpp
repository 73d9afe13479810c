/*
 * Turns chain rows into lines and back, and picks the link for the next capture. Parsing first
 * collects pointers to the three values, from either an array or an object, and then checks their
 * types in one shared path. The link search walks the text backwards and stops at the first line
 * that parses, so older rows do not matter once a later one reads.
 */
#include "capsule_cmds/chain_row.h"

#include <array>
#include <charconv>
#include <optional>

#include "base/json.h"

namespace capsule_cmds {

namespace {

constexpr size_t kChainRowMaxDepth = 128;
constexpr std::array<std::string_view, 3> kChainRowKeys{"seq", "receipt_id", "sealed_at"};

// Works on the number's text, so values above 2^53 keep every digit. "1.0", "1e3" and "-0" are
// refused for their characters, and 2^64 is refused because from_chars reports it out of range.
base::Result<uint64_t> read_chain_u64(const base::JsonValue& v, std::string_view key) {
  const std::string& t = v.number_text;
  uint64_t out = 0;
  if (v.kind == base::JsonValue::Kind::Number && !t.empty() && t.find_first_of(".eE-") == std::string::npos) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (ec == std::errc() && end == t.data() + t.size()) return out;
  }
  return base::fail("invalid value for `" + std::string(key) + "`, expected u64");
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length check comes first and keeps both indexes in range. Each pair makes one byte: "a7"
// gives 10 << 4 | 7 = 167. Upper-case digits are accepted too.
std::optional<shot::Digest> digest_of_hex(std::string_view hex) {
  shot::Digest d{};
  if (hex.size() != d.size() * 2) return std::nullopt;
  for (size_t i = 0; i < d.size(); ++i) {
    const int hi = hex_digit_value(hex[2 * i]);
    const int lo = hex_digit_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    d[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return d;
}

}  // namespace

base::Result<ChainRow> ChainRow::from_line(std::string_view line) {
  auto parsed = base::parse_json(line, kChainRowMaxDepth);
  if (!parsed) return std::unexpected(parsed.error());
  // These point into `parsed`, which must outlive them. A null entry means the key has not been
  // seen yet.
  std::array<const base::JsonValue*, 3> fields{};
  if (parsed->is_array()) {
    if (parsed->array.size() != fields.size())
      return base::fail("invalid length " + std::to_string(parsed->array.size()) +
                        ", expected struct ChainRow with 3 elements");
    // Array elements are taken by position, in the order of kChainRowKeys.
    for (size_t i = 0; i < fields.size(); ++i) fields[i] = &parsed->array[i];
  } else if (parsed->is_object()) {
    for (const base::JsonMember& m : parsed->object)
      for (size_t i = 0; i < fields.size(); ++i) {
        if (m.first != kChainRowKeys[i]) continue;
        if (fields[i]) return base::fail("duplicate field `" + m.first + "`");
        fields[i] = &m.second;
      }
    // Past this loop no pointer is null, which the dereferences below depend on.
    for (size_t i = 0; i < fields.size(); ++i)
      if (!fields[i]) return base::fail("missing field `" + std::string(kChainRowKeys[i]) + "`");
  } else {
    return base::fail("invalid type, expected struct ChainRow");
  }
  ChainRow row;
  auto seq = read_chain_u64(*fields[0], kChainRowKeys[0]);
  if (!seq) return std::unexpected(seq.error());
  if (!fields[1]->is_string()) return base::fail("invalid value for `receipt_id`, expected a string");
  auto sealed = read_chain_u64(*fields[2], kChainRowKeys[2]);
  if (!sealed) return std::unexpected(sealed.error());
  row.seq = *seq;
  row.receipt_id = fields[1]->string;
  row.sealed_at = *sealed;
  return row;
}

std::string ChainRow::to_line() const {
  std::string out = "{\"seq\":" + std::to_string(seq) + ",\"receipt_id\":";
  // Escaping turns a line feed inside the id into an escape sequence, so a row always fills
  // exactly one line.
  base::append_json_string(out, receipt_id);
  out += ",\"sealed_at\":" + std::to_string(sealed_at) + "}";
  return out;
}

// For "A\nB\n" the first pass sees the empty text after the last line feed, which does not parse;
// the second sees "B". Unreadable lines, such as a half-written last one, are stepped over in the
// same way.
shot::ChainLink chain_link_from_text(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    // The line before `end`, without its line feed.
    const size_t nl = text.rfind('\n', end - 1);
    const size_t start = nl == std::string_view::npos ? 0 : nl + 1;
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto row = ChainRow::from_line(line)) {
      // A row that parses but has an unusable id ends the search with the start values; earlier
      // rows are not tried.
      std::optional<shot::Digest> prev = digest_of_hex(row->receipt_id);
      // A last seq of 2^64 - 1 has no successor: the chain starts again.
      if (!prev || row->seq == UINT64_MAX) return {};
      // A last seq of 41 gives 42, linked to that row's digest.
      return shot::ChainLink{row->seq + 1, *prev};
    }
    if (nl == std::string_view::npos) break;
    // The next pass ends just before this line feed, so `end` shrinks each time and the loop
    // finishes.
    end = nl;
  }
  return {};
}

}  // namespace capsule_cmds
