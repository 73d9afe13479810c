// A transport over bytes in memory.
#include <algorithm>
#include <cstring>

#include "net/pool.h"

namespace net {
namespace {

// Serves reads from a fixed byte buffer, in pieces of at most max_read_, and gathers writes in a
// second buffer; time-outs and close have no effect.
class MemoryTransport final : public Transport {
 public:
  MemoryTransport(Bytes incoming, size_t max_read) : incoming_(std::move(incoming)), max_read_(max_read) {}
  base::Result<void> write_all(std::span<const uint8_t> bytes) override {
    written_.insert(written_.end(), bytes.begin(), bytes.end());
    return {};
  }
  base::Result<size_t> read(std::span<uint8_t> buffer) override {
    // With 10 bytes held, 9 already read and a limit of 3, this gives 1; the next read gives 0,
    // the end of the stream.
    const size_t n = std::min({buffer.size(), max_read_, incoming_.size() - at_});
    if (n) std::memcpy(buffer.data(), incoming_.data() + at_, n);
    at_ += n;
    return n;
  }
  base::Result<void> set_read_timeout(sys::Millis) override { return {}; }
  base::Result<void> set_write_timeout(sys::Millis) override { return {}; }
  void close() override {}

 private:
  Bytes incoming_;
  Bytes written_;
  size_t max_read_;
  size_t at_ = 0;
};

}  // namespace

TransportPtr memory_transport(Bytes incoming, size_t max_read) {
  // A limit of 0 would make the first read look like the end of the stream, so it becomes 1.
  return std::make_unique<MemoryTransport>(std::move(incoming), max_read == 0 ? 1 : max_read);
}

}  // namespace net
