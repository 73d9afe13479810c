#pragma once
// Starting the application when the user logs in.
#include "base/result.h"

namespace host {

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual base::Result<void> enable() = 0;
  virtual base::Result<void> disable() = 0;
  virtual base::Result<bool> is_enabled() const = 0;
};

}  // namespace host
