#pragma once
// The embedded built-in faces (generated at build time from the npm
// @fontsource packages' Latin WOFF 2.0 files, decoded to TrueType).
#include <cstddef>

namespace shot {

extern const unsigned char kBuiltinTextFontBytes[];
extern const size_t kBuiltinTextFontSize;
extern const unsigned char kBuiltinMonoFontBytes[];
extern const size_t kBuiltinMonoFontSize;

}  // namespace shot
