#pragma once
// The application's configuration: identity, the chrome's content security
// policy and where its front end comes from. Fixed at build time.
#include <cstdint>
#include <string_view>

#include "shell/app_id.h"

namespace ui_assets {

inline constexpr std::string_view kProductName = "Ombrix Browser";
inline constexpr std::string_view kVersion = "0.1.190";
inline constexpr std::string_view kAppIdentifier = shell::kAppId;
inline constexpr std::string_view kDescription = "Privacy-first daily-driver browser";
inline constexpr std::string_view kPackageName = "ombrix-browser";
inline constexpr std::string_view kAuthors = "ombrix";

// The policy of the chrome document. connect-src admits the chrome's own origin
// and the command channel's two forms only: no loopback port, so script that
// got into the chrome cannot hand data to a local process.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: https: http:; font-src 'self' data:; "
    "connect-src 'self' ipc: http://ipc.localhost; media-src 'self' https: http: data:";

// The front end's development server, and its build output relative to the configuration.
inline constexpr std::string_view kDevelopmentUrl = "http://localhost:1430/";
inline constexpr std::string_view kFrontendDist = "../dist";

// The scheme and origin the chrome is served from.
inline constexpr std::string_view kChromeScheme = "ombrix-app";
inline constexpr std::string_view kChromeUrl = "ombrix-app://chrome/";

struct SemanticVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};

}  // namespace ui_assets
