// IPv4 address parsing (WHATWG URL §3.5: IPv4 parser, IPv4 number parser,
// ends-in-a-number checker).
#include <limits>
#include <optional>

#include "base/ascii.h"
#include "url/host.h"

namespace url {

namespace {

// The parts between the dots, one empty last part (the trailing dot)
// dropped: at most four of them, held in place; none when there are more,
// which no IPv4 address has.
struct Ipv4Parts {
  std::string_view part[4];
  size_t count = 0;
};

std::optional<Ipv4Parts> split_parts(std::string_view text) {
  // A fifth part is kept only to see whether it is the trailing dot's.
  std::string_view found[5];
  size_t count = 0;
  size_t start = 0;
  while (true) {
    if (count == 5) return std::nullopt;
    const size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      found[count++] = text.substr(start);
      break;
    }
    found[count++] = text.substr(start, dot - start);
    start = dot + 1;
  }
  if (count > 1 && found[count - 1].empty()) --count;
  if (count > 4) return std::nullopt;
  Ipv4Parts parts;
  parts.count = count;
  for (size_t i = 0; i < count; ++i) parts.part[i] = found[i];
  return parts;
}

int digit_value(char c, unsigned radix) {
  int v;
  if (base::is_ascii_digit(c)) v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else return -1;
  return v < static_cast<int>(radix) ? v : -1;
}

}  // namespace

std::optional<Ipv4Number> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Ipv4Number result;
  unsigned radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
    result.had_prefix = true;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
    result.had_prefix = true;
  }
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (char c : text) {
    int d = digit_value(c, radix);
    if (d < 0) return std::nullopt;
    if (value > (kMax - static_cast<uint64_t>(d)) / radix) value = kMax;
    else value = value * radix + static_cast<uint64_t>(d);
  }
  result.value = value;
  return result;
}

bool ends_in_a_number(std::string_view text) {
  if (text.ends_with('.')) {
    if (text.size() == 1) return false;
    text.remove_suffix(1);
  }
  size_t dot = text.rfind('.');
  std::string_view last = dot == std::string_view::npos ? text : text.substr(dot + 1);
  // Every IPv4 number (decimal, "0"-led octal, "0x"-led hex) starts with a digit.
  if (last.empty() || !base::is_ascii_digit(last[0])) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && base::is_ascii_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view text) {
  std::optional<Ipv4Parts> parts = split_parts(text);
  if (!parts) return std::nullopt;
  uint64_t numbers[4];
  const size_t count = parts->count;
  for (size_t i = 0; i < count; ++i) {
    std::optional<Ipv4Number> n = parse_ipv4_number(parts->part[i]);
    if (!n) return std::nullopt;
    numbers[i] = n->value;
  }
  for (size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return std::nullopt;
  if (numbers[count - 1] >= (uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  uint64_t address = numbers[count - 1];
  for (size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (24 - 8 * i);
  return static_cast<uint32_t>(address);
}

}  // namespace url
