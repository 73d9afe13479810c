#include "shell/service_site.h"

#include "base/env.h"

namespace shell {

std::string service_base() {
  std::string base(kServiceSite);
  // Read afresh: a test points it at its own loopback server after start-up.
  if (const auto v = base::env_value_now("OMBRIX_SERVICE_BASE"); v && !v->empty()) base = *v;
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::string service_user_agent() { return "OmbrixBrowser/0.1 (+" + std::string(kServiceSite) + ")"; }

}  // namespace shell
