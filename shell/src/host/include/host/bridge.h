#pragma once
// Commands from a chrome view: one invocation, answered once.
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace host {

// The answer channel of one invocation: the first ok or error is delivered,
// later ones are dropped. Callable from any thread. An invocation that is
// dropped unanswered is answered with "command was not answered".
class Reply {
 public:
  using Deliver = std::function<void(base::Result<std::string>)>;
  Reply() = default;
  explicit Reply(Deliver deliver);

  // `json`: the result as JSON text.
  bool ok(std::string json) const;
  bool error(std::string text) const;
  bool answered() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;
  std::string payload;  // the arguments as JSON text
  std::string webview_label;
  std::string window_label;
  Reply reply;
};

class Bridge {
 public:
  virtual ~Bridge() = default;
  // One handler for every chrome view's invocations, called on the UI thread.
  virtual void set_invoke_handler(std::function<void(Invocation)> handler) = 0;
};

// Events to web views.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivers `event` with the JSON `payload` to the view's listeners.
  virtual base::Result<void> emit_to(std::string_view webview_label, std::string_view event,
                                     std::string_view payload) = 0;
};

}  // namespace host
