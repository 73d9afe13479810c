#pragma once
// Serving a request of the chrome web view from the embedded set: the request
// path is percent-decoded and looked up with its fallbacks, so any path that
// names no file gets the chrome document. Never touches the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ui_assets/chrome_assets.h"

namespace ui_assets {

inline constexpr std::string_view kLogTarget = "browser_lib::ui_assets";

struct ServedAsset {
  std::string path;  // the entry served, e.g. "/index.html"
  std::string_view content_type;
  std::vector<uint8_t> bytes;
  // The "Content-Security-Policy" header of HTML documents.
  std::optional<std::string> content_security_policy;
};

// Percent-decodes (RFC 3986 §2.1) byte for byte; a "%" not followed by two hex
// digits stays as it is.
std::string percent_decode(std::string_view text);

// The request path reduced to the key the look-up starts from: one trailing "/"
// removed, percent-decoded, the leading "/" dropped, "" made "index.html".
std::string request_key(std::string_view request_path);

// The content type of a served path, by its extension.
std::string_view content_type_for(std::string_view path);

// The configured policy with 'self' and the hashes added to script-src.
std::string compose_content_security_policy(std::string_view policy, const std::vector<std::string>& script_hashes);

// Fails only when even "/index.html" is missing or undecodable.
base::Result<ServedAsset> serve_asset(const ChromeAssets& assets, std::string_view request_path);

}  // namespace ui_assets
