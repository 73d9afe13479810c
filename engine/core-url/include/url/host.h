#pragma once
// The host of a URL (WHATWG URL §3: host parsing and serialisation).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace url {

struct Host {
  enum class Kind : uint8_t { Domain, Ipv4, Ipv6, Opaque, Empty };

  Kind kind = Kind::Empty;
  std::string text;                  // Domain (ASCII lower case) or Opaque (C0-control-encoded)
  uint32_t ipv4 = 0;                 // first dotted part in the most significant byte
  std::array<uint16_t, 8> ipv6{};    // first piece most significant

  static Host domain(std::string text) { return Host{Kind::Domain, std::move(text), 0, {}}; }
  static Host opaque(std::string text) { return Host{Kind::Opaque, std::move(text), 0, {}}; }
  static Host address_v4(uint32_t address) { return Host{Kind::Ipv4, {}, address, {}}; }
  static Host address_v6(const std::array<uint16_t, 8>& pieces) { return Host{Kind::Ipv6, {}, 0, pieces}; }
  static Host empty() { return Host{}; }

  bool is_ip() const { return kind == Kind::Ipv4 || kind == Kind::Ipv6; }

  // The host's text: "127.0.0.1", "[::1]", the domain or opaque text, "" for the empty host.
  std::string serialize() const;

  bool operator==(const Host&) const = default;
};

// Parses the host text of an authority (unencoded, as collected by the URL
// parser). `not_special` selects the opaque-host parser of non-special schemes.
// Failure carries no reason.
std::optional<Host> parse_host(std::string_view text, bool not_special);
// The same, telling why a host failed: one of the host reasons of ParseError.
enum class ParseError : unsigned char;
std::optional<Host> parse_host(std::string_view text, bool not_special, ParseError* why);

// Every "%" followed by two hexadecimal digits becomes that byte; all else is copied.
std::string percent_decode(std::string_view text);
// UTF-8 percent-encodes the text with the C0 control set.
std::string percent_encode_c0(std::string_view text);

// WHATWG IPv4 parser over ASCII text.
std::optional<uint32_t> parse_ipv4(std::string_view text);

struct Ipv4Number {
  uint64_t value = 0;  // saturates at its maximum
  bool had_prefix = false;  // "0x" or "0" was seen
};
std::optional<Ipv4Number> parse_ipv4_number(std::string_view text);

// Whether the last dotted part of the text is a number (WHATWG "ends in a number").
bool ends_in_a_number(std::string_view text);

// The IPv6 parser over the text between the brackets.
std::optional<std::array<uint16_t, 8>> parse_ipv6(std::string_view text);
// "[" pieces in lower-case hex, the first longest zero run (two or more) as "::", "]".
std::string serialize_ipv6(const std::array<uint16_t, 8>& pieces);

}  // namespace url
