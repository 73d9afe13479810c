#pragma once
// Large real inputs for the compression benchmarks, gathered at benchmark
// time from files already on the machine (nothing large is checked in):
// text from the public test data, the Python standard library and the C
// headers; binary from the system's shared libraries. Files are taken in
// sorted path order, so one machine always builds the same corpus.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace media_bench {

using Bytes = std::vector<uint8_t>;

inline void append_files_under(const std::filesystem::path& root, const std::vector<std::string>& suffixes,
                               size_t size, Bytes& out) {
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    for (const std::string& s : suffixes)
      if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
        paths.push_back(it->path());
        break;
      }
  }
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    if (out.size() >= size) return;
    std::ifstream in(p, std::ios::binary);
    Bytes file{std::istreambuf_iterator<char>(in), {}};
    file.resize(std::min(file.size(), size - out.size()));
    out.insert(out.end(), file.begin(), file.end());
  }
}

// About `size` bytes of text: markup, scripts, prose, source code.
inline Bytes text_corpus(size_t size) {
  Bytes out;
  const std::filesystem::path data(OMBRIX_TESTDATA_DIR);
  for (const char* dir : {"html5lib", "layout", "test262", "brotli", "deflate"})
    append_files_under(data / dir, {".txt", ".html", ".js", ".dat", ".json", ".css", ".md"}, size, out);
  append_files_under("/usr/lib/python3.11", {".py"}, size, out);
  append_files_under("/usr/include", {".h"}, size, out);
  return out;
}

// About `size` bytes of machine code and data from shared libraries.
inline Bytes binary_corpus(size_t size) {
  Bytes out;
  append_files_under("/usr/lib/x86_64-linux-gnu", {".so"}, size, out);
  return out;
}

// Text and binary in alternating 1 MiB pieces.
inline Bytes mixed_corpus(size_t size) {
  const Bytes text = text_corpus(size / 2), binary = binary_corpus(size - size / 2);
  Bytes out;
  constexpr size_t kPiece = 1 << 20;
  for (size_t t = 0, b = 0; t < text.size() || b < binary.size(); t += kPiece, b += kPiece) {
    if (t < text.size()) out.insert(out.end(), text.begin() + t, text.begin() + std::min(text.size(), t + kPiece));
    if (b < binary.size())
      out.insert(out.end(), binary.begin() + b, binary.begin() + std::min(binary.size(), b + kPiece));
  }
  return out;
}

// A scratch directory for files that outside tools read and write; removed
// when the benchmark process ends.
inline const std::filesystem::path& scratch_dir() {
  struct Dir {
    std::filesystem::path path;
    Dir() {
      path = std::filesystem::temp_directory_path() / ("ombrix-media-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

inline bool write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

}  // namespace media_bench
