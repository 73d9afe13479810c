// Decodes an IVF file and writes, per frame, the (probability, bit) pair of
// every boolean read from the first partition: a little-endian u32 count,
// then u16 entries probability << 1 | bit. Built by header_fuzz.sh against a
// copy of the decoder whose boolean decoder records its reads.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/vp8.h"

extern std::vector<std::uint16_t>* g_header_log;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: boollog IN.ivf OUT.log\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
  if (d.size() < 32) return 1;
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  std::size_t pos = d[6] | d[7] << 8;
  media::Vp8Decoder dec;
  std::vector<std::uint16_t> log;
  g_header_log = &log;
  while (pos + 12 <= d.size()) {
    const std::size_t n = d[pos] | d[pos + 1] << 8 | d[pos + 2] << 16 | static_cast<std::size_t>(d[pos + 3]) << 24;
    if (n > d.size() - pos - 12) break;
    log.clear();
    auto r = dec.decode_frame({d.data() + pos + 12, n});
    if (!r) {
      std::fprintf(stderr, "frame error: %s\n", r.error().text().c_str());
      return 1;
    }
    const std::uint32_t c = static_cast<std::uint32_t>(log.size());
    std::fwrite(&c, 4, 1, out);
    std::fwrite(log.data(), 2, c, out);
    pos += 12 + n;
  }
  std::fclose(out);
  return 0;
}
