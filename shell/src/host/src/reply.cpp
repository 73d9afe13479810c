/*
 * Gives each command one answer: copies of a reply share a state whose atomic flag lets the first
 * answer through and turns later ones away. If the last copy goes unanswered, the state's
 * destructor delivers an error instead.
 */
#include <atomic>

#include "host/bridge.h"

namespace host {

struct Reply::State {
  Deliver deliver;
  std::atomic<bool> answered{false};
  ~State() {
    if (!answered.exchange(true) && deliver) deliver(base::fail("command was not answered"));
  }
};

Reply::Reply(Deliver deliver) : state_(std::make_shared<State>()) { state_->deliver = std::move(deliver); }

bool Reply::ok(std::string json) const {
  // A single exchange tests and sets the flag, so two racing threads cannot both see it unset.
  if (!state_ || state_->answered.exchange(true)) return false;
  state_->deliver(std::move(json));
  return true;
}

bool Reply::error(std::string text) const {
  if (!state_ || state_->answered.exchange(true)) return false;
  state_->deliver(std::unexpected(std::move(text)));
  return true;
}

bool Reply::answered() const { return state_ && state_->answered.load(); }

}  // namespace host
