// The DevTools console and network JSON, and the JSON string escaping that
// the inspector data shares.
#include "shot/devtools_json.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/utf8.h"
#include "js/vm.h"

namespace shot {

namespace {

// The index is the numeric console level, so 0 prints "debug" and 4 prints "error"; reordering the
// names changes what existing levels print.
constexpr const char* kConsoleLevelNames[] = {"debug", "log", "info", "warn", "error"};
constexpr char kJsonEscapeHex[] = "0123456789abcdef";
// Past this many tenths a double no longer holds every integer exactly.
constexpr double kMaxExactTenths = 9.0e15;

// A level past the table, 5 or more, reads as "log" instead of indexing out of bounds.
const char* console_level_name(uint8_t level) {
  return level < std::size(kConsoleLevelNames) ? kConsoleLevelNames[level] : "log";
}

// A duration with exactly one digit after the point, rounded to the nearest
// tenth (halves away from zero); a value that is not finite is written as 0.0.
void append_tenths(std::string& out, double ms) {
  if (!std::isfinite(ms)) {
    out += "0.0";
    return;
  }
  // Whole tenths are split with integer arithmetic: 12.34 becomes 123, then "12" and "3". A small
  // negative such as -0.04 rounds to zero and gets no minus sign.
  const double tenths = std::round(ms * 10.0);
  if (std::fabs(tenths) >= kMaxExactTenths) {
    // The largest double has 309 digits before the point, so with sign, point, one decimal and
    // terminator it still fits the buffer.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.1f", ms);
    out += buffer;
    return;
  }
  long long t = static_cast<long long>(tenths);
  if (t < 0) {
    // The sign goes out first and t is made positive, because the remainder of a negative number
    // is not positive and '0' + t % 10 would miss the digits.
    out.push_back('-');
    t = -t;
  }
  out += std::to_string(t / 10);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + t % 10));
}

// The type text up to its first ";".
std::string_view media_type_part(std::string_view type) { return type.substr(0, type.find(';')); }

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  append_json_escaped(out, text);
  out.push_back('"');
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
  // Declared outside the branch because text may be pointed at it, and the loop below still reads
  // through that view.
  std::string repaired;
  if (!base::utf8_valid(text)) {
    repaired = base::utf8_lossy(text);
    text = repaired;
  }
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the c < 0x20 test; the
    // cast lets UTF-8 sequences through unescaped.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kJsonEscapeHex[c >> 4]);
          out.push_back(kJsonEscapeHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
}

std::string json_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_json_escaped(out, text);
  return out;
}

std::string write_devtools_json(std::span<const js::ConsoleLine> console,
                                std::span<const net::netlog::NetlogEvent> network,
                                const net::netlog::NetlogSummary& summary, uint64_t dropped) {
  std::string out = "{\"console\":[";
  for (size_t i = 0; i < console.size(); ++i) {
    if (i) out.push_back(',');
    out += "{\"level\":\"";
    out += console_level_name(console[i].level);
    out += "\",\"text\":";
    append_quoted(out, console[i].text);
    out.push_back('}');
  }
  out += "],\"network\":[";
  for (size_t i = 0; i < network.size(); ++i) {
    const net::netlog::NetlogEvent& e = network[i];
    if (i) out.push_back(',');
    out += "{\"method\":";
    append_quoted(out, e.method);
    out += ",\"url\":";
    append_quoted(out, e.url);
    out += ",\"status\":" + std::to_string(e.status);
    out += ",\"bytes\":" + std::to_string(e.bytes);
    out += ",\"type\":";
    append_quoted(out, media_type_part(e.content_type));
    out += ",\"ms\":";
    append_tenths(out, e.ms);
    out += e.cached ? ",\"cached\":true" : ",\"cached\":false";
    out += ",\"error\":";
    // A request without an error gets a bare null, which a reader can tell apart from an empty
    // error text.
    if (e.error) append_quoted(out, *e.error);
    else out += "null";
    out.push_back('}');
  }
  out += "],\"summary\":{\"requests\":" + std::to_string(summary.requests);
  out += ",\"bytes\":" + std::to_string(summary.bytes);
  out += ",\"ms\":";
  append_tenths(out, summary.ms);
  out += ",\"cached\":" + std::to_string(summary.cached);
  out += ",\"dropped\":" + std::to_string(dropped) + "}}";
  return out;
}

std::string devtools_json() {
  // The spans passed on do not own their elements, so these vectors have to stay alive until the
  // text is built.
  const std::vector<js::ConsoleLine> console = js::console_entries();
  const std::vector<net::netlog::NetlogEvent> network = net::netlog::events();
  return write_devtools_json(console, network, net::netlog::summary(), net::netlog::dropped());
}

}  // namespace shot
