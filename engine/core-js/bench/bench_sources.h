#pragma once
// The large real libraries the front-end benchmarks read, fetched into the
// build folder by engine/core-js/bench/fetch_bench_sources.sh (they are not
// kept in the repository); OMBRIX_JS_BENCH_DIR names another folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"

namespace js_bench {

struct Source {
  std::string name, text;
};

inline const std::vector<Source>& sources() {
  static const std::vector<Source> all = [] {
    std::vector<Source> out;
    const char* env = std::getenv("OMBRIX_JS_BENCH_DIR");
    std::filesystem::path dir = env ? env : OMBRIX_JS_BENCH_DEFAULT_DIR;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".js") continue;
      auto text = base::read_file(entry.path().string());
      if (text) out.push_back({entry.path().filename().string(), std::move(*text)});
    }
    return out;
  }();
  return all;
}

inline size_t total_bytes() {
  size_t n = 0;
  for (const auto& s : sources()) n += s.text.size();
  return n;
}

}  // namespace js_bench
