#pragma once
// The AES block cipher over runs of independent blocks: the CPU's AES
// instructions where it has them, portable table lookups elsewhere.
#include <cstddef>
#include <cstdint>

#include "base/memory_advice.h"
#include "security/aes.h"

namespace security {

bool aes_hardware_present();

void aes_encrypt_blocks(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
// CBC encryption of whole blocks: each block is XORed with `chain` (the IV or
// the previous ciphertext block) and encrypted; `chain` ends as the last one.
void aes_cbc_encrypt_blocks(const AesKeySchedule& schedule, uint8_t chain[16], const uint8_t* in, uint8_t* out,
                            size_t blocks);
// out = data XOR stream over `size` bytes, eight at a time.
void aes_xor_stream(uint8_t* out, const uint8_t* data, const uint8_t* stream, size_t size);
void aes_decrypt_blocks(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);

// The two paths by name, so tests can hold one against the other.
void aes_encrypt_blocks_portable(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
void aes_decrypt_blocks_portable(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
void aes_encrypt_blocks_hardware(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
void aes_decrypt_blocks_hardware(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
void aes_cbc_encrypt_blocks_portable(const AesKeySchedule& schedule, uint8_t chain[16], const uint8_t* in,
                                     uint8_t* out, size_t blocks);
void aes_cbc_encrypt_blocks_hardware(const AesKeySchedule& schedule, uint8_t chain[16], const uint8_t* in,
                                     uint8_t* out, size_t blocks);

// Room for `size` output bytes, large pages advised before the first write
// (a fresh 64 MiB result otherwise spends most of its time in page faults).
inline void reserve_cipher_output(Bytes& out, size_t size) {
  out.reserve(size);
  base::advise_huge_pages(out.data(), out.capacity());
}

}  // namespace security
