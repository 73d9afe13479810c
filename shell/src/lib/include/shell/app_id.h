#pragma once
// The application identifier: names the data directory and the credential-store service.
#include <string_view>

namespace shell {

inline constexpr std::string_view kAppId = "dev.ombrix.Browser";

}  // namespace shell
