#pragma once
// A body's result as a command's answer: null, or the error's text.
#include "base/result.h"
#include "host/bridge.h"

namespace app {

inline void answer(const host::Reply& reply, const base::Result<void>& r) {
  if (r) {
    reply.ok("null");
  } else {
    reply.error(r.error());
  }
}

}  // namespace app
