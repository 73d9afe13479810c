#pragma once
// The SHA-2 compression function shared by SHA-256 (32-bit words, 64 rounds)
// and SHA-512 (64-bit words, 80 rounds), FIPS 180-4 §6.2.2 and §6.4.2.
#include <bit>
#include <cstdint>

namespace security {

// Rotation and shift counts of σ0, σ1 (message schedule) and Σ0, Σ1 (rounds).
struct Sha2Shifts {
  int small0[3], small1[3], big0[3], big1[3];
};

// The rounds over the state, `word_plus_constant(t)` giving W[t] + K[t].
// Maj(a, b, c) is b ^ ((a ^ b) & (b ^ c)), and b ^ c is the previous round's
// a ^ b. Unrolled, the eight-word rotation is renaming rather than moves.
template <class Word, int Rounds, Sha2Shifts S, class WordPlusConstant>
inline __attribute__((always_inline)) void sha2_rounds(Word state[8], WordPlusConstant word_plus_constant) {
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  Word e = state[4], f = state[5], g = state[6], h = state[7];
  Word b_xor_c = b ^ c;
#pragma GCC unroll 80
  for (int t = 0; t < Rounds; ++t) {
    const Word big1 = std::rotr(e, S.big1[0]) ^ std::rotr(e, S.big1[1]) ^ std::rotr(e, S.big1[2]);
    const Word big0 = std::rotr(a, S.big0[0]) ^ std::rotr(a, S.big0[1]) ^ std::rotr(a, S.big0[2]);
    const Word t1 = h + word_plus_constant(t) + (g ^ (e & (f ^ g))) + big1;  // Ch(e, f, g)
    const Word a_xor_b = a ^ b;
    const Word t2 = big0 + (b ^ (a_xor_b & b_xor_c));
    b_xor_c = a_xor_b;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// One block, the message schedule kept as a ring of its last sixteen words
// and extended as the rounds need them.
template <class Word, int Rounds, Sha2Shifts S>
void sha2_compress(Word state[8], const Word block[16], const Word* k) {
  Word w[16];
  for (int t = 0; t < 16; ++t) w[t] = block[t];
  sha2_rounds<Word, Rounds, S>(state, [&](int t) {
    if (t >= 16) {
      const Word w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
      const Word s0 = std::rotr(w15, S.small0[0]) ^ std::rotr(w15, S.small0[1]) ^ (w15 >> S.small0[2]);
      const Word s1 = std::rotr(w2, S.small1[0]) ^ std::rotr(w2, S.small1[1]) ^ (w2 >> S.small1[2]);
      w[t & 15] += s0 + w[(t - 7) & 15] + s1;
    }
    return k[t] + w[t & 15];
  });
}

}  // namespace security
