#pragma once
// Hand-assembled WebAssembly binaries for the tests: sections are appended
// as raw bytes, with their sizes and counts filled in.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "js/wasm.h"

namespace wasm_test {

using Bytes = std::vector<uint8_t>;

inline void put_uleb(Bytes& out, uint64_t v) {
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    out.push_back(v ? b | 0x80 : b);
  } while (v);
}

inline void put_sleb(Bytes& out, int64_t v) {
  for (;;) {
    uint8_t b = v & 0x7F;
    v >>= 7;
    bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
    out.push_back(done ? b : b | 0x80);
    if (done) return;
  }
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// i32.const N as bytes.
inline Bytes i32c(int32_t v) {
  Bytes out{0x41};
  put_sleb(out, v);
  return out;
}

struct ModuleBuilder {
  struct Func {
    uint32_t type;
    Bytes locals;  // the local declarations, count included
    Bytes code;    // instructions, final end included
  };
  std::vector<Bytes> types;
  std::vector<Func> funcs;
  std::vector<std::pair<std::string, uint32_t>> exports;  // function exports
  Bytes extra_before_code;  // whole sections placed before the code section (memory, table, ...)
  Bytes extra_after_code;   // whole sections placed after it (data)
  int start = -1;

  // Parameter and result types as js::WasmType codes.
  uint32_t type(const std::vector<uint8_t>& params, const std::vector<uint8_t>& results) {
    Bytes t{0x60};
    // The binary codes: i32 0x7F, i64 0x7E, f32 0x7D, f64 0x7C.
    put_uleb(t, params.size());
    for (uint8_t p : params) t.push_back(static_cast<uint8_t>(0x7F - p));
    put_uleb(t, results.size());
    for (uint8_t r : results) t.push_back(static_cast<uint8_t>(0x7F - r));
    types.push_back(t);
    return static_cast<uint32_t>(types.size() - 1);
  }
  uint32_t func(uint32_t type_index, Bytes code, Bytes locals = {0x00}) {
    funcs.push_back({type_index, std::move(locals), std::move(code)});
    return static_cast<uint32_t>(funcs.size() - 1);
  }
  void exported(std::string name, uint32_t index) { exports.emplace_back(std::move(name), index); }

  static Bytes section(uint8_t id, const Bytes& body) {
    Bytes out{id};
    put_uleb(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  static Bytes vec(const std::vector<Bytes>& entries) {
    Bytes out;
    put_uleb(out, entries.size());
    for (const Bytes& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
  }

  Bytes build() const {
    Bytes out{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
    auto add = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    if (!types.empty()) add(section(1, vec(types)));
    if (!funcs.empty()) {
      std::vector<Bytes> indices;
      for (const Func& f : funcs) {
        Bytes i;
        put_uleb(i, f.type);
        indices.push_back(i);
      }
      add(section(3, vec(indices)));
    }
    add(extra_before_code);
    if (!exports.empty()) {
      std::vector<Bytes> entries;
      for (const auto& [name, index] : exports) {
        Bytes e;
        put_uleb(e, name.size());
        e.insert(e.end(), name.begin(), name.end());
        e.push_back(0x00);
        put_uleb(e, index);
        entries.push_back(e);
      }
      add(section(7, vec(entries)));
    }
    if (start >= 0) {
      Bytes s;
      put_uleb(s, static_cast<uint32_t>(start));
      add(section(8, s));
    }
    if (!funcs.empty()) {
      std::vector<Bytes> bodies;
      for (const Func& f : funcs) {
        Bytes body = cat({f.locals, f.code});
        Bytes sized;
        put_uleb(sized, body.size());
        sized.insert(sized.end(), body.begin(), body.end());
        bodies.push_back(sized);
      }
      add(section(10, vec(bodies)));
    }
    add(extra_after_code);
    return out;
  }
};

// A memory section of one memory with `min` pages and an optional maximum.
inline Bytes memory_section(uint32_t min, int64_t max = -1) {
  Bytes body{0x01, static_cast<uint8_t>(max >= 0 ? 1 : 0)};
  put_uleb(body, min);
  if (max >= 0) put_uleb(body, static_cast<uint64_t>(max));
  return ModuleBuilder::section(5, body);
}

// One active data segment at `offset`.
inline Bytes data_section(int32_t offset, const Bytes& bytes) {
  Bytes body{0x01, 0x00};
  Bytes off = i32c(offset);
  body.insert(body.end(), off.begin(), off.end());
  body.push_back(0x0B);
  put_uleb(body, bytes.size());
  body.insert(body.end(), bytes.begin(), bytes.end());
  return ModuleBuilder::section(11, body);
}

// A funcref table of `size` slots and one element segment at `offset`.
inline Bytes table_and_elements(uint32_t size, int32_t offset, const std::vector<uint32_t>& functions) {
  Bytes table{0x01, 0x70, 0x00};
  put_uleb(table, size);
  Bytes elem{0x01, 0x00};
  Bytes off = i32c(offset);
  elem.insert(elem.end(), off.begin(), off.end());
  elem.push_back(0x0B);
  put_uleb(elem, functions.size());
  for (uint32_t f : functions) put_uleb(elem, f);
  return cat({ModuleBuilder::section(4, table), ModuleBuilder::section(9, elem)});
}

}  // namespace wasm_test
