// The DNS message format (RFC 1035 §4.1) as both resolvers read and build it.
#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"
#include "net/dns.h"

namespace net::dns {
namespace {

// Builds address queries, checks that a reply belongs to its query, and extracts the alias chain
// from a reply. Parsing works on offsets into the whole message, because a compressed name may
// point back to earlier bytes; each step hands the next one the offset where it stopped. The
// integer readers take big-endian values and check no bounds, so callers must make sure the bytes
// exist first. The name readers check their starting offset themselves, which lets callers pass
// one that lies past the end.
uint16_t dns_u16(Bytes message, size_t at) { return static_cast<uint16_t>(message[at] << 8 | message[at + 1]); }

uint32_t dns_u32(Bytes message, size_t at) {
  return static_cast<uint32_t>(dns_u16(message, at)) << 16 | dns_u16(message, at + 2);
}

constexpr uint16_t kTypeA = 1;
constexpr uint16_t kTypeCname = 5;
constexpr uint16_t kClassIn = 1;
constexpr size_t kMaxChain = 8;

}  // namespace

// Joins the labels with dots and also reports where the record continues. Each label or pointer
// costs a step, so pointers that form a loop stop at kMaxNameSteps, with the name gathered so far.
std::optional<NameAt> read_name(Bytes message, size_t offset) {
  NameAt out;
  size_t pos = offset;
  std::optional<size_t> after_pointer;
  for (int steps = 0; steps < kMaxNameSteps;) {
    if (pos >= message.size()) return std::nullopt;
    const uint8_t length = message[pos];
    if (length == 0) {
      out.next = after_pointer.value_or(pos + 1);
      return out;
    }
    ++steps;
    if ((length & 0xC0) == 0xC0) {
      if (pos + 1 >= message.size()) return std::nullopt;
      // Only the first pointer fixes where reading resumes: a pointer at offset 29 gives 31,
      // however far the name then jumps.
      if (!after_pointer) after_pointer = pos + 2;
      // The low 14 bits are an offset from the start of the message: C1 02 gives 0x102, or 258.
      pos = static_cast<size_t>(length & 0x3F) << 8 | message[pos + 1];
      continue;
    }
    if (message.size() - pos - 1 < length) return std::nullopt;
    if (!out.name.empty()) out.name += '.';
    const std::string_view label(reinterpret_cast<const char*>(message.data() + pos + 1), length);
    out.name += base::utf8_lossy(label);
    pos += 1 + length;
  }
  out.next = after_pointer.value_or(pos + 1);
  return out;
}

// Finds the end of a name without following pointers, since a pointer always ends the name in
// place. The result may lie past the message, so it must be checked before reading there.
std::optional<size_t> skip_name(Bytes message, size_t offset) {
  size_t pos = offset;
  for (;;) {
    if (pos >= message.size()) return std::nullopt;
    const uint8_t length = message[pos];
    if (length == 0) return pos + 1;
    if ((length & 0xC0) == 0xC0) return pos + 2;
    pos += 1 + static_cast<size_t>(length);
  }
}

std::optional<size_t> skip_questions(Bytes message) {
  if (message.size() < kHeaderSize) return std::nullopt;
  size_t pos = kHeaderSize;
  for (uint16_t i = 0, count = dns_u16(message, 4); i < count; ++i) {
    auto after = skip_name(message, pos);
    if (!after) return std::nullopt;
    // The four bytes after the name are the question's type and class.
    pos = *after + 4;
  }
  return pos;
}

// The header carries the id, the recursion-desired flag and a question count of 1. Each label is
// preceded by its length, so "a.bc" becomes 1 'a' 2 'b' 'c' 0. Empty labels are refused, which
// covers an empty name and a trailing dot; 63 is the longest length that leaves the two pointer
// bits clear.
std::optional<std::vector<uint8_t>> build_query(std::string_view name, uint16_t id) {
  std::vector<uint8_t> query = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0x01, 0x00, 0, 1, 0, 0,
                                0, 0, 0, 0};
  for (;;) {
    const size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    if (label.empty() || label.size() > 63) return std::nullopt;
    query.push_back(static_cast<uint8_t>(label.size()));
    query.insert(query.end(), label.begin(), label.end());
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  // The first zero ends the name; type and class follow as two bytes each.
  query.insert(query.end(), {0, 0, kTypeA, 0, kClassIn});
  return query;
}

bool reply_answers(Bytes reply, Bytes query) {
  if (reply.size() < kHeaderSize || query.size() < kHeaderSize) return false;
  if (dns_u16(reply, 0) != dns_u16(query, 0)) return false;
  if ((reply[2] & 0x80) == 0) return false;  // QR: a response
  // RFC 5452 §9.1: the question must be the one asked.
  if (dns_u16(reply, 4) != 1) return false;
  auto asked = read_name(query, kHeaderSize);
  auto answered = read_name(reply, kHeaderSize);
  // Names are compared without regard to ASCII case, and through read_name, so a compressed name
  // in the reply still compares equal.
  if (!asked || !answered || !base::equals_ignore_ascii_case(asked->name, answered->name)) return false;
  if (answered->next + 4 > reply.size() || asked->next + 4 > query.size()) return false;
  return std::equal(reply.begin() + static_cast<ptrdiff_t>(answered->next),
                    reply.begin() + static_cast<ptrdiff_t>(answered->next + 4),
                    query.begin() + static_cast<ptrdiff_t>(asked->next));
}

std::optional<std::vector<CnameRecord>> read_cname_records(Bytes reply) {
  auto pos = skip_questions(reply);
  if (!pos) return std::nullopt;
  std::vector<CnameRecord> records;
  for (uint16_t i = 0, count = dns_u16(reply, 6); i < count; ++i) {
    auto owner = read_name(reply, *pos);
    if (!owner) return std::nullopt;
    const size_t fixed = owner->next;
    // Ten fixed bytes follow the owner: type, class, TTL and data length. The first test keeps the
    // unsigned subtraction from wrapping.
    if (fixed > reply.size() || reply.size() - fixed < 10) return std::nullopt;
    const uint16_t type = dns_u16(reply, fixed);
    const uint32_t ttl = dns_u32(reply, fixed + 4);
    const size_t data = fixed + 10;
    if (type == kTypeCname) {
      // Read against the whole reply because the target may be compressed. The next record is
      // found from the stated data length, not from where this name ended.
      auto target = read_name(reply, data);
      if (!target) return std::nullopt;
      records.push_back({base::to_ascii_lower(owner->name), base::to_ascii_lower(target->name), ttl});
    }
    *pos = data + dns_u16(reply, fixed + 8);
  }
  return records;
}

// Owners are compared exactly and read_cname_records lower-cases them, so the name must come in
// lower case. The TTL becomes the smallest along the chain, or stays UINT32_MAX when there is no
// alias.
std::vector<std::string> follow_chain(std::string_view name, const std::vector<CnameRecord>& records,
                                      uint32_t& ttl) {
  std::vector<std::string> chain;
  std::string current(name);
  ttl = UINT32_MAX;
  while (chain.size() < kMaxChain) {
    auto record = std::find_if(records.begin(), records.end(),
                               [&](const CnameRecord& r) { return r.owner == current; });
    if (record == records.end()) break;
    // Stops on a loop: with a to b and b to a, starting at a, the chain is b, a and then ends
    // because b is already in it.
    if (std::find(chain.begin(), chain.end(), record->target) != chain.end()) break;
    chain.push_back(record->target);
    ttl = std::min(ttl, record->ttl);
    current = record->target;
  }
  return chain;
}

}  // namespace net::dns
