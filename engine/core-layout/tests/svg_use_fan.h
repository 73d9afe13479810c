#pragma once
// Ten uses of a group of ten uses, nine levels deep: 10^9 draws as written,
// which the visit cap of one render ends. Shared by the tests and benchmarks.
#include <string>

namespace svg_fixtures {

inline std::string svg_use_fan_markup() {
  std::string fan = "<svg viewBox='0 0 10 10'><defs><g id='l0'><rect width='1' height='1' fill='red'/></g>";
  for (int level = 1; level <= 9; ++level) {
    fan += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) fan += "<use href='#l" + std::to_string(level - 1) + "'/>";
    fan += "</g>";
  }
  fan += "</defs>";
  for (int i = 0; i < 10; ++i) fan += "<use href='#l9'/>";
  return fan + "</svg>";
}

}  // namespace svg_fixtures
