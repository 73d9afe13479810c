/* Dumps the RFC 7932 constant data that Debian's libbrotlicommon exports: the
 * static dictionary (Appendix A), its NDBITS per word length, the 121 word
 * transforms (Appendix B) and the literal context lookup tables (section 7.1).
 * brotli_tables.py checks the dump and writes it out as C++ source.
 *
 * The structures below mirror the library's exported layouts (brotli 1.0.x
 * common/dictionary.h, common/transform.h). */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

typedef struct {
  uint8_t size_bits_by_length[32];
  uint32_t offsets_by_length[32];
  size_t data_size;
  const uint8_t* data;
} LibDictionary;

typedef struct {
  uint16_t prefix_suffix_size;
  const uint8_t* prefix_suffix;
  const uint16_t* prefix_suffix_map;
  uint32_t num_transforms;
  const uint8_t* transforms; /* {prefix id, type, suffix id} per transform */
  const uint8_t* params;
  int16_t cut_off_transforms[10];
} LibTransforms;

const LibDictionary* BrotliGetDictionary(void);
const LibTransforms* BrotliGetTransforms(void);
extern const uint8_t _kBrotliContextLookupTable[2048];

static void write_hex(FILE* f, const uint8_t* bytes, unsigned n) {
  for (unsigned i = 0; i < n; ++i) fprintf(f, "%02x", bytes[i]);
  if (n == 0) fputc('-', f);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: brotli_tables_dump OUT\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "w");
  if (!f) return 1;
  const LibDictionary* d = BrotliGetDictionary();
  fprintf(f, "ndbits");
  for (int len = 0; len <= 24; ++len) fprintf(f, " %u", d->size_bits_by_length[len]);
  fprintf(f, "\ndictionary ");
  write_hex(f, d->data, (unsigned)d->data_size);
  fputc('\n', f);

  /* Library transform types: 0 identity, 1..9 omit last 1..9, 10 uppercase
   * first, 11 uppercase all, 12..20 omit first 1..9. */
  const LibTransforms* t = BrotliGetTransforms();
  for (uint32_t i = 0; i < t->num_transforms; ++i) {
    const uint8_t* p = &t->prefix_suffix[t->prefix_suffix_map[t->transforms[3 * i]]];
    const uint8_t* s = &t->prefix_suffix[t->prefix_suffix_map[t->transforms[3 * i + 2]]];
    fprintf(f, "transform %u ", t->transforms[3 * i + 1]);
    write_hex(f, p + 1, p[0]);
    fputc(' ', f);
    write_hex(f, s + 1, s[0]);
    fputc('\n', f);
  }
  /* Four context modes of 512 bytes: the p1 table, then the p2 table. */
  fprintf(f, "context ");
  write_hex(f, _kBrotliContextLookupTable, 2048);
  fputc('\n', f);
  return fclose(f) == 0 ? 0 : 1;
}
