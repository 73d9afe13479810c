// Drives an HTTP/2 connection's reader with arbitrary server bytes from an
// in-memory transport while one request is in flight. The first byte chooses
// the read size and whether the request carries a body.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/h2_mux.h"

namespace {

// The server's bytes become readable once the client has written more than
// its opening sequence, so that the request is in the table when they arrive.
class GatedTransport final : public net::Transport {
 public:
  GatedTransport(std::vector<uint8_t> incoming, size_t max_read)
      : incoming_(std::move(incoming)), max_read_(max_read) {}
  base::Result<void> write_all(std::span<const uint8_t> bytes) override {
    written_ += bytes.size();
    return {};
  }
  base::Result<size_t> read(std::span<uint8_t> buffer) override {
    if (written_.load() <= 70) return base::fail(net::sys::kTimedOut);
    const size_t n = std::min({buffer.size(), max_read_, incoming_.size() - at_});
    if (n) std::memcpy(buffer.data(), incoming_.data() + at_, n);
    at_ += n;
    return n;
  }
  base::Result<void> set_read_timeout(net::sys::Millis) override { return {}; }
  base::Result<void> set_write_timeout(net::sys::Millis) override { return {}; }
  void close() override {}

 private:
  std::vector<uint8_t> incoming_;
  size_t max_read_;
  size_t at_ = 0;
  std::atomic<size_t> written_{0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  auto transport = std::make_unique<GatedTransport>(std::vector<uint8_t>(data + 1, data + size),
                                                    1 + (control & 0x7f) * 131);
  auto connection = net::h2::start_h2_connection(std::move(transport));
  if (!connection) return 0;
  net::h2::H2Request request{"GET", "https", "a.test", "/", {{"accept", "*/*"}}, {}};
  if (control & 0x80) {
    request.method = "POST";
    request.body.assign(100000, 'b');
  }
  (void)net::h2::send_request(**connection, request);
  return 0;
}
