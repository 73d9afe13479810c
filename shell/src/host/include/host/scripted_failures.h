#pragma once
// The failures a test scripts for a fake: the next call of an operation
// fails once with the given text.
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"

namespace host {

class ScriptedFailures {
 public:
  void fail_next(std::string operation, std::string text) { failures_[std::move(operation)] = std::move(text); }
  // The scripted failure of `operation`, used up; success when none.
  base::Result<void> take(std::string_view operation) {
    auto it = failures_.find(operation);
    if (it == failures_.end()) return {};
    std::string text = std::move(it->second);
    failures_.erase(it);
    return base::fail(text);
  }

 private:
  std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace host
