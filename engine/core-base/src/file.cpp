/*
 * Moves whole files through C stdio, with read_file built on the piecewise reader, and turns
 * failures into error texts.
 */
#include "base/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace base {

Result<void> read_file_pieces(const std::string& path, const std::function<void(std::string_view)>& piece) {
  FILE* f = (path.empty() || path == "-") ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) return fail("cannot open " + path + ": " + std::strerror(errno));
  std::unique_ptr<char[]> buf(new char[1 << 20]);
  size_t n;
  while ((n = std::fread(buf.get(), 1, 1 << 20, f)) > 0) piece(std::string_view(buf.get(), n));
  // Must be asked before fclose, which ends the life of `f`.
  bool bad = std::ferror(f) != 0;
  if (f != stdin) std::fclose(f);
  if (bad) return fail("cannot read " + path);
  return {};
}

Result<std::string> read_file(const std::string& path) {
  std::string out;
  if (auto r = read_file_pieces(path, [&](std::string_view bytes) { out.append(bytes); }); !r) return fail(r.error());
  return out;
}

Result<void> write_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return fail("cannot open " + path + ": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose flushes buffered bytes, so a full disk may show only here. It comes first in the
  // expression so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) return fail("cannot write " + path);
  return {};
}

}  // namespace base
