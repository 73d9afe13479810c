// cdp_dispatch over any message text, with in-memory callbacks: each reply
// and queued text must be one JSON object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json.h"
#include "cdp_ws/cdp_dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cdp_ws::CdpCallbacks callbacks;
  // The network log gets an answer of its own shape with one request record; other methods get a
  // plain evaluate result.
  callbacks.forward = [](std::string_view method, std::string_view) {
    if (method == "Ombrix.networkLog")
      return std::string(R"({"requests":[{"method":"GET","url":"http://a.test/","status":200,"bytes":1,"mimeType":"text/html"}]})");
    return std::string(R"({"result":{"value":1}})");
  };
  callbacks.navigate = [](std::string_view url) -> base::Result<std::monostate> {
    if (url.size() % 2) return base::fail("refused");
    return std::monostate{};
  };
  cdp_ws::CdpConnState state;
  cdp_ws::CdpOutbox outbox;
  // The second round meets the state left by the first, such as an attached session or a filled
  // history.
  for (int round = 0; round < 2; ++round) {
    std::string reply = cdp_ws::cdp_dispatch(text, callbacks, state, outbox);
    // Empty text is a valid outcome: the reply was queued and is checked below.
    if (!reply.empty() && !base::parse_json(reply)) std::abort();
    while (auto queued = outbox.pop())
      if (!base::parse_json(*queued)) std::abort();
  }
  return 0;
}
