#pragma once
// The connection's reader thread is woken by the network stack's waker.
#include "net/waker.h"

namespace net::h2 {

using ReaderWaker = net::Waker;

}  // namespace net::h2
