#include "base/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace base {

Result<std::string> read_file(const std::string& path) {
  FILE* f = (path.empty() || path == "-") ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return fail("cannot open " + path + ": " + std::strerror(errno));
  std::string out;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f) != 0;
  if (f != stdin) std::fclose(f);
  if (bad) return fail("cannot read " + path);
  return out;
}

Result<void> write_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return fail("cannot open " + path + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) return fail("cannot write " + path);
  return {};
}

}  // namespace base
