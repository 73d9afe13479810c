// Any byte string is a response or one of the reader's error texts.
#include <cstddef>
#include <cstdint>

#include "net/response_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const url::Url kUrl = *url::parse("http://fuzz.test/");
  auto response = net::read_response({data, size}, kUrl);
  if (response) (void)response->text();
  return 0;
}
