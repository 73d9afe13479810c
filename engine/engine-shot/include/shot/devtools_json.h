#pragma once
// The DevTools data of the engine thread as one JSON text: the script
// engine's console log and the network log with its totals. Both logs are
// per-thread records of the calling thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "net/netlog.h"

namespace js {
struct ConsoleLine;
}  // namespace js

namespace shot {

// The text escaped for a JSON string (RFC 8259 §7): backslash, double quote,
// line feed, carriage return and tab as two-character escapes, every other
// control character as \u00XX; ill-formed UTF-8 becomes U+FFFD so that the
// result is always valid JSON. Everything else passes as it is.
std::string json_escape(std::string_view text);
void append_json_escaped(std::string& out, std::string_view text);

// {"console":[{"level":…,"text":…},…],"network":[{"method":…,"url":…,
// "status":…,"bytes":…,"type":…,"ms":…,"cached":…,"error":…},…],
// "summary":{"requests":…,"bytes":…,"ms":…,"cached":…,"dropped":…}} with no
// white space; ms values with one decimal.
std::string write_devtools_json(std::span<const js::ConsoleLine> console,
                                std::span<const net::netlog::NetlogEvent> network,
                                const net::netlog::NetlogSummary& summary, uint64_t dropped);

// The calling thread's logs, copied and written; nothing is changed.
std::string devtools_json();

}  // namespace shot
