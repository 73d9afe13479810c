#pragma once
// The three callbacks through which the DevTools-protocol server reaches the
// live page: the forwarder runs one protocol method inside the page through
// the engine thread, the navigator loads a URL into the engine, and the
// probe reports whether the script debugger holds the engine thread parked.
// Each is a shared, thread-safe function object: copies share one holder,
// released with the last copy.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.h"
#include "engine_bridge/engine_thread.h"

namespace engine_bridge {

// (method, params as JSON text) → the engine's answer as JSON text.
using CdpForwarder = std::function<std::string(std::string_view method, std::string_view params)>;
// (url) → success, or an error text.
using CdpNavigator = std::function<base::Result<std::monostate>(std::string_view url)>;
// Nothing without a latest pause; else (parked, the pause's record text).
using DebuggerProbe = std::function<std::optional<std::pair<bool, std::string>>()>;

CdpForwarder cdp_forwarder(EngineBridge& bridge);
CdpNavigator cdp_navigator(EngineBridge& bridge);
std::optional<std::pair<bool, std::string>> debugger_probe();

// The document a navigation to `url` loads without the network: "" and
// "about:blank" give the empty document, "data:text/html,REST" the
// percent-decoded REST (RFC 3986 §2.1; a "%" not followed by two hex digits
// stays as it is; ill-formed UTF-8 becomes U+FFFD). Nothing for any other URL.
std::optional<std::string> inline_document_of(std::string_view url);

inline constexpr std::string_view kBlankDocument = "<html><head></head><body></body></html>";
// The width a navigation lays the page out at unless the client emulated another.
inline constexpr uint32_t kNavigatorWidth = 1024;

}  // namespace engine_bridge
