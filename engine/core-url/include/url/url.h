#pragma once
// The engine's parsed URL and the basic URL parser of the WHATWG URL Standard
// (§4.4), always UTF-8, without a state override and without validation errors.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"

namespace url {

// A URL's path: a list of path-encoded segments, or one opaque text (only for
// non-special URLs whose text after the scheme does not begin with "/").
struct UrlPath {
  bool opaque = false;
  std::string opaque_text;            // when opaque
  std::vector<std::string> segments;  // when not opaque; may be empty

  bool operator==(const UrlPath&) const = default;
};

struct Url {
  std::string scheme;    // ASCII lower case, never empty in a parsed URL
  std::string username;  // userinfo-encoded
  std::string password;  // userinfo-encoded
  std::optional<Host> host;
  std::optional<uint16_t> port;  // never the scheme's default port
  UrlPath path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The whole URL (href).
  std::string serialize() const;
  // The serialised origin, or "null".
  std::string origin() const;
  // Component getters as the URL interface shows them.
  std::string protocol() const;
  std::string host_str() const;
  std::string host_and_port() const;
  std::string port_str() const;
  std::string path_str() const;
  std::string search() const;
  std::string hash() const;

  bool is_special() const;

  bool operator==(const Url&) const = default;
};

// Why a parse failed, at the point where it failed.
enum class ParseError : unsigned char {
  EmptyHost,
  IdnaError,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  Overflow,
};
// "empty host", "invalid international domain name", "invalid port number",
// "invalid IPv4 address", "invalid IPv6 address", "invalid domain character",
// "relative URL without a base", "URLs more than 4 GB are not supported".
std::string_view reason_text(ParseError error);

// Parses `input` against an optional base (only read). Failure carries no reason.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
inline std::optional<Url> parse(std::string_view input, const std::optional<Url>& base) {
  return parse(input, base ? &*base : nullptr);
}
// The same parse, and on failure the reason it failed. Succeeds exactly when `parse` does.
std::expected<Url, ParseError> parse_with_reason(std::string_view input, const Url* base = nullptr);

// Steps of the parser, exposed for the host parser and for tests.
std::string_view trim_c0_space(std::string_view input);
std::u32string strip_tab_newline(std::string_view input);
bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme, if it has one.
std::optional<uint16_t> default_port(std::string_view scheme);
// Reads the decimal port in `buffer` into the URL (default ports stay absent) and
// clears the buffer; fails above 65535.
bool parse_port(Url& url, std::string& buffer);
void shorten_path(Url& url);

// Percent-encode sets (WHATWG URL §1.3): each holds the C0 control set.
bool in_c0_control_set(char32_t c);
bool in_fragment_set(char32_t c);
bool in_query_set(char32_t c);
bool in_special_query_set(char32_t c);
bool in_path_set(char32_t c);
bool in_userinfo_set(char32_t c);
using EncodeSet = bool (*)(char32_t);
// Appends `c`, as "%XX" per UTF-8 byte when it is in `set`, as its UTF-8 bytes otherwise.
void percent_encode_code_point(std::string& out, char32_t c, EncodeSet set);
std::string percent_encode_code_point(char32_t c, EncodeSet set);

}  // namespace url
