#pragma once
// A small DNS client over UDP (RFC 1035) whose one job is the CNAME chain of a
// host, for the shields' CNAME uncloaking, and the message pieces that the
// DNS-over-HTTPS client shares with it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct DnsStats {
  uint64_t lookups = 0;      // cache misses
  uint64_t nanoseconds = 0;  // time spent in them
};
DnsStats dns_stats();

namespace dns {

using Bytes = std::span<const uint8_t>;

inline constexpr size_t kHeaderSize = 12;
inline constexpr int kMaxNameSteps = 64;

struct NameAt {
  std::string name;
  size_t next = 0;  // the offset after the name (after the first pointer when one was followed)
};

// Reads a possibly compressed name at `offset`; nothing when the message ends
// inside it. Stops after 64 labels and pointers with what it has read.
std::optional<NameAt> read_name(Bytes message, size_t offset);

// The offset after the name at `offset`, walked without decoding; nothing when
// a byte to read lies at or past the end.
std::optional<size_t> skip_name(Bytes message, size_t offset);

// The offset after the question section; nothing when it runs past the end.
std::optional<size_t> skip_questions(Bytes message);

// The query for type A, class IN, recursion desired; nothing when a label is
// empty or longer than 63 bytes.
std::optional<std::vector<uint8_t>> build_query(std::string_view name, uint16_t id);

struct CnameRecord {
  std::string owner;   // lower case
  std::string target;  // lower case
  uint32_t ttl = 0;
};

// True when `reply` answers `query`: same identifier, QR set and the same one
// question (name compared without regard to ASCII case, type and class).
bool reply_answers(Bytes reply, Bytes query);

// The CNAME records of the answer section, in order; nothing when the reply is
// malformed.
std::optional<std::vector<CnameRecord>> read_cname_records(Bytes reply);

// Follows owner -> target from `name`, at most 8 names, never one twice. `ttl`
// receives the smallest TTL of the records used.
std::vector<std::string> follow_chain(std::string_view name, const std::vector<CnameRecord>& records,
                                      uint32_t& ttl);

// The CNAME chain of `host`: its target first, each next one the target of the
// one before; empty when it has none or nothing could be learned. Never fails.
std::vector<std::string> cname_chain(std::string_view host);

}  // namespace dns
}  // namespace net
