#pragma once
// The maker's web service: the feeds' user agent names it, and the version
// check, the usage report and the updater talk to it.
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kServiceSite = "https://ombrix.app";

// The service's base address without a trailing "/": OMBRIX_SERVICE_BASE when
// set (tests point it at a loopback server), else kServiceSite.
std::string service_base();

// "OmbrixBrowser/0.1 (+SITE)".
std::string service_user_agent();

}  // namespace shell
