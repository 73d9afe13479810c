#pragma once
// Alt pressed and released with no other key between: the tap that shows or
// hides a window's menu bar. Key events arrive with the X server's time; an
// event older than the last one seen is a copy handed back late (a web view
// returns the keys its page did not take), not a new press, and is passed over.
#include <cstdint>

namespace host {

class AltTap {
 public:
  // One key event: whether it is an Alt key, pressed or released, whether any
  // other modifier was held, and its time in milliseconds. True when this
  // release ends a tap.
  bool on_key(bool alt, bool pressed, bool other_modifiers, uint32_t time);

 private:
  bool alone_ = false;
  bool seen_ = false;
  uint32_t last_time_ = 0;
};

}  // namespace host
