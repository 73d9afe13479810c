#include "cdp_ws/cdp_outbox.h"

namespace cdp_ws {

bool CdpOutbox::send(std::string text) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (text.size() > cap_ - bytes_) {
      closed_ = true;
      overflowed_ = true;
      wake = wake_;
    } else {
      bytes_ += text.size();
      queue_.push_back(std::move(text));
      wake = wake_;
    }
  }
  if (wake) wake();
  return !overflowed();
}

std::optional<std::string> CdpOutbox::pop() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  std::string text = std::move(queue_.front());
  queue_.pop_front();
  bytes_ -= text.size();
  return text;
}

void CdpOutbox::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
}

bool CdpOutbox::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool CdpOutbox::overflowed() const {
  std::lock_guard lock(mutex_);
  return overflowed_;
}

void CdpOutbox::set_wake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

}  // namespace cdp_ws
