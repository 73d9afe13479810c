#pragma once
// Hashers. Style maps and cache keys use the fast multiplicative hash (rotate
// left by 5, xor, multiply); every other map that holds outside input uses the
// randomly keyed hasher, so page content cannot choose colliding keys.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

inline constexpr uint64_t kFxSeed = 0x517cc1b727220a95ULL;

// One step of the fast hash over a 64-bit word.
constexpr uint64_t fx_add(uint64_t hash, uint64_t word) {
  return (std::rotl(hash, 5) ^ word) * kFxSeed;
}

// The fast hash over bytes: the length, 8-byte words, then 4, 2 and 1-byte tails,
// then a 0xff terminator.
uint64_t fx_hash_bytes(std::string_view bytes, uint64_t hash = 0);

struct FxHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return fx_hash_bytes(s); }
  size_t operator()(const std::string& s) const { return fx_hash_bytes(s); }
  size_t operator()(const char* s) const { return fx_hash_bytes(s); }
  template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  size_t operator()(T v) const {
    return fx_add(0, static_cast<uint64_t>(v));
  }
};

// SipHash-1-3 with a per-process random key.
uint64_t keyed_hash_bytes(std::string_view bytes);
uint64_t keyed_hash_u64(uint64_t value);

struct RandomHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return keyed_hash_bytes(s); }
  size_t operator()(const std::string& s) const { return keyed_hash_bytes(s); }
  size_t operator()(const char* s) const { return keyed_hash_bytes(s); }
  template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  size_t operator()(T v) const {
    return keyed_hash_u64(static_cast<uint64_t>(v));
  }
};

// Transparent equality so string maps can be probed with string_view.
struct StringEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

}  // namespace base
