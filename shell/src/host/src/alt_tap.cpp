#include "host/alt_tap.h"

namespace host {

bool AltTap::on_key(bool alt, bool pressed, bool other_modifiers, uint32_t time) {
  // The server's millisecond clock wraps: compare by the signed difference.
  if (seen_ && static_cast<int32_t>(time - last_time_) < 0) return false;
  seen_ = true;
  last_time_ = time;
  if (pressed) {
    alone_ = alt && !other_modifiers;
    return false;
  }
  const bool tap = alt && alone_;
  alone_ = false;
  return tap;
}

}  // namespace host
