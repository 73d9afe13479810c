// The request-head reader and router over any bytes: a head either does not
// parse or gets one complete answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cdp_ws/cdp_http.h"
#include "cdp_ws/cdp_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<cdp_ws::RequestHead> head = cdp_ws::parse_request_head(bytes);
  if (!head) return 0;
  const cdp_ws::HeadAnswer answer = cdp_ws::cdp_answer_head(*head, 9222, {"https://tools.test"});
  if (answer.kind == cdp_ws::HeadAnswer::Kind::Respond && !answer.response.starts_with("HTTP/1.1 ")) std::abort();
  (void)cdp_ws::cdp_http_route(head->target, 9222);
  return 0;
}
