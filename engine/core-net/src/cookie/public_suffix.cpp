// Public suffixes through libpsl, which reads Debian's publicsuffix list.
#include <libpsl.h>

#include <string>

#include "net/cookie.h"

namespace net {

bool is_public_suffix(std::string_view domain) {
  // The newest of the system list and libpsl's own, loaded once and then only read.
  static const psl_ctx_t* const psl = psl_latest(nullptr);
  const std::string name(domain);
  if (!psl) return name.find('.') == std::string::npos;  // libpsl's implicit rule alone
  // Without the "no star" type, an unlisted single label counts as a suffix.
  return psl_is_public_suffix(psl, name.c_str()) != 0;
}

}  // namespace net
