// Any policy, integrity or HSTS header text is read without a crash, and the
// checks give a verdict for it.
#include <cstdint>
#include <string_view>

#include "security/csp.h"
#include "security/hsts.h"
#include "security/sri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const url::Url page = *url::parse("https://page.test/dir/");
  static const url::Url target = *url::parse("https://cdn.test:8443/lib/a.js");
  const security::CspPolicy policy = security::CspPolicy::parse(text, size % 2 == 1);
  (void)policy.check_url(security::CspDirectiveKind::ScriptSrc, target, page);
  (void)policy.check_inline(security::CspDirectiveKind::WorkerSrc, text.substr(0, 8), text);
  (void)security::sri_matches(text, text);
  (void)security::base64_decode(text);
  security::HstsStore store;
  store.store_header("h.test", text, true, 1000);
  (void)store.upgrade(target, 1000);
  return 0;
}
