/*
 * Reduces a double to uint32_t modulo 2^32 after truncation; non-finite input gives 0.
 */
#include "base/numeric.h"

namespace base {

uint32_t to_uint32_general(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(v);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

}  // namespace base
