/*
 * Produces one variant of a dictionary word by writing prefix, altered word and suffix back to
 * back into the caller's buffer. The table entry's kind decides whether the word is copied whole,
 * cut at one end or upper-cased. Upper-casing works on the copy in the output, so the dictionary
 * itself stays unchanged.
 */
#include "brotli/transform.h"

#include <cstring>

#include "brotli/tables.h"

namespace media {

namespace {

// One upper-casing step of RFC 7932 Appendix B at word[0]; returns its width.
size_t uppercase_step(uint8_t* word, size_t available) {
  if (word[0] < 192) {
    if (word[0] >= 'a' && word[0] <= 'z') word[0] ^= 32;
    return 1;
  }
  if (word[0] < 224) {
    if (available > 1) word[1] ^= 32;
    return 2;
  }
  if (available > 2) word[2] ^= 5;
  return 3;
}

}  // namespace

size_t brotli_apply_transform(const uint8_t* word, size_t length, unsigned transform, uint8_t* out) {
  const brotli_tables::BrotliTransform& t = brotli_tables::kTransforms[transform];
  uint8_t* p = out;
  std::memcpy(p, t.prefix, t.prefix_len);
  p += t.prefix_len;
  if (t.kind >= 3 && t.kind <= 11) {
    size_t omit = t.kind - 2;
    // A cut longer than the word empties it: kind 5 drops 3 leading bytes, so a 2-byte word leaves
    // nothing.
    word += omit < length ? omit : length;
    length -= omit < length ? omit : length;
  } else if (t.kind >= 12) {
    size_t omit = t.kind - 11;
    length -= omit < length ? omit : length;
  }
  std::memcpy(p, word, length);
  if (t.kind == 1 && length > 0) {
    uppercase_step(p, length);
  } else if (t.kind == 2) {
    for (size_t i = 0; i < length;) i += uppercase_step(p + i, length - i);
  }
  p += length;
  std::memcpy(p, t.suffix, t.suffix_len);
  p += t.suffix_len;
  return static_cast<size_t>(p - out);
}

}  // namespace media
