#pragma once
// One running instance per profile: the first launch listens on a Unix socket,
// a later launch hands its argument list and working directory over as one
// JSON line and ends.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace host {

struct SecondLaunch {
  std::vector<std::string> args;  // the program path first, as the launch had it
  std::string cwd;
  bool operator==(const SecondLaunch&) const = default;
};

// {"args":[...],"cwd":"..."} on one line, without the line end.
std::string second_launch_line(const SecondLaunch& launch);
base::Result<SecondLaunch> parse_second_launch_line(std::string_view line);

// The socket of the profile `profile_key` names (any text; the default
// profile's is empty): $XDG_RUNTIME_DIR/<app id>/ (else /tmp/<app id>-<uid>/)
// and a file name derived from the key. The directory is made 0700.
base::Result<std::string> single_instance_socket_path(std::string_view app_id, std::string_view profile_key);

class SingleInstance {
 public:
  // Stops listening and removes the socket.
  virtual ~SingleInstance() = default;
  // Starts taking later launches; `on_launch` runs on the listener's own
  // thread, once per launch.
  virtual void listen(std::function<void(SecondLaunch)> on_launch) = 0;
};

// The first launch: the socket is bound (0600) and queues later launches
// until listen(). A socket file left by an instance that ended is replaced.
struct Primary {
  std::unique_ptr<SingleInstance> instance;
};
// A running instance took this launch.
struct Forwarded {};

base::Result<std::variant<Primary, Forwarded>> claim_single_instance(const std::string& socket_path,
                                                                     const SecondLaunch& self);

}  // namespace host
