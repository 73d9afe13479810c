#pragma once
// An OpenSSL BIO over a blocking socket that writes with MSG_NOSIGNAL (a closed
// peer is an error, not SIGPIPE), records when a read or write ran into the
// socket's time-out, and can bound a whole handshake by a deadline.
#include <openssl/bio.h>

#include <chrono>
#include <optional>

namespace net {

struct SocketBioState {
  int fd = -1;
  bool timed_out = false;  // the last read or write ran into a time-out
  int last_errno = 0;      // the last system error, 0 for none
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// A BIO reading and writing `state->fd`; `state` must outlive it.
BIO* new_socket_bio(SocketBioState* state);

}  // namespace net
