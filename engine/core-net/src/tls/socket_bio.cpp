// The socket BIO under every TLS connection.
#include "tls/socket_bio.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <mutex>

namespace net {
namespace {

// Lets OpenSSL read and write a socket through a custom BIO whose callbacks find their
// SocketBioState in the BIO's data pointer. new_socket_bio stores that pointer, which the read and
// write callbacks use without a check. Both wait for the deadline first, if one is set, then make
// the system call, and pass errors to bio_note_failure, which records a time-out or an errno in
// the state.
SocketBioState* bio_state(BIO* bio) { return static_cast<SocketBioState*>(BIO_get_data(bio)); }

// False once the handshake deadline has passed without the socket becoming ready.
bool bio_wait_deadline(SocketBioState* state, short events) {
  // With no deadline, the socket's own time-outs are the only limit.
  if (!state->deadline) return true;
  pollfd waiter{state->fd, events, 0};
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*state->deadline - std::chrono::steady_clock::now());
    const int ready = poll(&waiter, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the read or write report it
  }
}

int bio_note_failure(BIO* bio, SocketBioState* state, bool reading) {
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    // A time-out is also flagged as a retry, so OpenSSL reports that it wants to read or write
    // instead of a fatal error; timed_out tells the caller why.
    state->timed_out = true;
    if (reading) {
      BIO_set_retry_read(bio);
    } else {
      BIO_set_retry_write(bio);
    }
  } else {
    // Unlike timed_out, this is not cleared when a later call begins.
    state->last_errno = errno;
  }
  return 0;
}

int bio_read(BIO* bio, char* data, size_t size, size_t* done) {
  SocketBioState* state = bio_state(bio);
  // A retry flag left from an earlier call would make a closed connection look like a time-out.
  BIO_clear_retry_flags(bio);
  state->timed_out = false;
  if (!bio_wait_deadline(state, POLLIN)) {
    // poll does not set errno when it times out, so it is set here to steer bio_note_failure to
    // its time-out branch.
    errno = EAGAIN;
    return bio_note_failure(bio, state, true);
  }
  for (;;) {
    const ssize_t n = ::recv(state->fd, data, size, 0);
    if (n > 0) {
      *done = static_cast<size_t>(n);
      return 1;
    }
    // The peer has closed: with no retry flag and no errno recorded, OpenSSL sees the end of the
    // stream.
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    return bio_note_failure(bio, state, true);
  }
}

int bio_write(BIO* bio, const char* data, size_t size, size_t* done) {
  SocketBioState* state = bio_state(bio);
  BIO_clear_retry_flags(bio);
  state->timed_out = false;
  if (!bio_wait_deadline(state, POLLOUT)) {
    errno = EAGAIN;
    return bio_note_failure(bio, state, false);
  }
  for (;;) {
    const ssize_t n = ::send(state->fd, data, size, MSG_NOSIGNAL);
    if (n >= 0) {
      *done = static_cast<size_t>(n);
      return 1;
    }
    if (errno == EINTR) continue;
    return bio_note_failure(bio, state, false);
  }
}

// OpenSSL flushes during the handshake and needs success; nothing is buffered here, so there is no
// work to do. Other commands get 0, for unsupported.
long bio_ctrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int bio_create(BIO* bio) {
  // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* socket_bio_method() {
  // Built once and shared by all these BIOs, since each BIO_get_new_index call uses up a type
  // number. A failed build is kept too, and new_socket_bio then returns null.
  static const BIO_METHOD* method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "ombrix socket");
    if (!made) return static_cast<BIO_METHOD*>(nullptr);
    BIO_meth_set_read_ex(made, bio_read);
    BIO_meth_set_write_ex(made, bio_write);
    BIO_meth_set_ctrl(made, bio_ctrl);
    BIO_meth_set_create(made, bio_create);
    return made;
  }();
  return method;
}

}  // namespace

BIO* new_socket_bio(SocketBioState* state) {
  const BIO_METHOD* method = socket_bio_method();
  if (!method) return nullptr;
  BIO* bio = BIO_new(method);
  if (bio) BIO_set_data(bio, state);
  return bio;
}

}  // namespace net
