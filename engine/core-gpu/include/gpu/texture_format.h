#pragma once
// The texel formats the compositor's device offers.
#include <cstdint>

namespace gpu {

enum class TextureFormat : uint8_t {
  Rgba8Unorm,  // render targets and readback: red, green, blue, alpha bytes
  Bgra8Unorm,  // window-surface targets: blue, green, red, alpha bytes
  Rgba8Uint,   // images read texel by texel
  R8Uint,      // one coverage byte per texel
};

}  // namespace gpu
