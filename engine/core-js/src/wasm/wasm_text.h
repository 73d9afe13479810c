#pragma once
// Small text helpers shared by the WebAssembly sources.
#include <cstdint>
#include <cstdio>
#include <string>

namespace js {

// Lower-case hexadecimal with a 0x prefix and no padding: 0x70, 0x5.
inline std::string wasm_hex(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", value);
  return buf;
}

}  // namespace js
