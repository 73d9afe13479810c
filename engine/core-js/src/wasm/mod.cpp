// The WebAssembly module model: linear memory, lookups by index and name,
// and values in text.
#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "js/wasm.h"

namespace js {

base::Result<std::shared_ptr<WasmMemory>> WasmMemory::create(uint32_t pages, uint32_t max_pages) {
  if (pages > max_pages) return base::fail("wasm: memory size exceeds the limit");
  std::shared_ptr<WasmMemory> memory(new WasmMemory());
  memory->max_pages_ = max_pages;
  // The whole reach is reserved at once and left untouched: the kernel gives
  // zero pages on first use, so growth never moves or copies the bytes.
  uint64_t reserve = static_cast<uint64_t>(max_pages) * kPageSize;
  // mmap refuses a length of 0, so a memory with no reach gets no mapping and the destructor has
  // nothing to release.
  if (reserve > 0) {
    void* p = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return base::fail("wasm: cannot reserve memory");
    memory->data_ = static_cast<uint8_t*>(p);
    memory->reserved_ = reserve;
  }
  // The whole reserve is readable and writable, so the mapping does not stop an access past the
  // current size; size_ is the bound to check against.
  memory->size_ = static_cast<uint64_t>(pages) * kPageSize;
  return memory;
}

WasmMemory::~WasmMemory() {
  // The unmapped length is the full reserve, whatever the current size.
  if (data_) munmap(data_, reserved_);
}

// Returns the old page count, or -1 with nothing changed. At 3 pages with a maximum of 10, growing
// by 7 returns 3 and growing by 8 returns -1; the 64-bit sum keeps a huge delta from wrapping.
int32_t WasmMemory::grow(uint32_t delta) {
  uint32_t old = pages();
  if (static_cast<uint64_t>(old) + delta > max_pages_) return -1;
  size_ += static_cast<uint64_t>(delta) * kPageSize;
  return static_cast<int32_t>(old);
}

// Grows by bytes rather than pages and never shrinks. Past the reserve it returns false and leaves
// the size alone.
bool WasmMemory::extend_to(uint64_t bytes) {
  if (bytes <= size_) return true;
  if (bytes > reserved_) return false;
  size_ = bytes;
  return true;
}

void WasmInstance::seed_memory(std::span<const uint8_t> bytes) {
  if (!memory) {
    // Rounds up, so one byte more than a page reserves two. The new memory starts at size 0 and
    // extend_to then sets the exact byte length.
    uint64_t pages = (bytes.size() + WasmMemory::kPageSize - 1) / WasmMemory::kPageSize;
    auto created = WasmMemory::create(0, static_cast<uint32_t>(std::min<uint64_t>(pages, WasmMemory::kMaxPages)));
    if (!created) return;
    memory = std::move(*created);
  }
  memory->extend_to(bytes.size());
  // If the memory could not be extended, only the part of the image that fits is copied.
  size_t copied = static_cast<size_t>(std::min<uint64_t>(bytes.size(), memory->size()));
  if (copied) std::memcpy(memory->data(), bytes.data(), copied);
  // Active segments with constant offsets are written again over the image. One that does not fit
  // is skipped, where instantiation would fail.
  for (const WasmDataSegment& seg : module.data_segments) {
    if (seg.passive || seg.offset_global) continue;
    if (static_cast<uint64_t>(seg.offset) + seg.bytes.size() > memory->size()) continue;
    if (!seg.bytes.empty()) std::memcpy(memory->data() + seg.offset, seg.bytes.data(), seg.bytes.size());
  }
}

base::Result<WasmFuncType> wasm_func_type(const WasmInstance& instance, uint32_t function_index) {
  if (function_index >= instance.callees.size() || !instance.callees[function_index].type_ok)
    return base::fail("wasm: bad func index");
  return instance.module.types[instance.callees[function_index].type_index];
}

// The kind must match as well as the name. The result points into module.exports and is valid only
// while that list is unchanged.
const WasmExport* wasm_find_export(const WasmModule& module, std::string_view name, uint8_t kind) {
  for (const WasmExport& e : module.exports)
    if (e.kind == kind && e.name == name) return &e;
  return nullptr;
}

std::optional<WasmFuncType> wasm_export_signature(const WasmInstance& instance, std::string_view name) {
  const WasmExport* e = wasm_find_export(instance.module, name, kWasmExternFunc);
  if (!e) return std::nullopt;
  auto type = wasm_func_type(instance, e->index);
  if (!type) return std::nullopt;
  return *type;
}

const char* wasm_type_name(uint8_t type) {
  // Indexed by the type tag, so the order must follow the tag numbers.
  static constexpr const char* kNames[6] = {"i32", "i64", "f32", "f64", "funcref", "externref"};
  return type < 6 ? kNames[type] : "?";
}

std::string wasm_value_text(const WasmValue& value) {
  // The widest text is the largest negative f64: %f prints 309 digits, a point and 6 decimals, 321
  // characters with prefix and sign.
  char buf[512];
  switch (value.tag) {
    case kWasmI32: std::snprintf(buf, sizeof buf, "i32:%u", value.narrow); break;
    case kWasmI64: std::snprintf(buf, sizeof buf, "i64:%llu", static_cast<unsigned long long>(value.wide)); break;
    case kWasmF32: {
      float f;
      std::memcpy(&f, &value.narrow, 4);
      std::snprintf(buf, sizeof buf, "f32:%f", static_cast<double>(f));
      break;
    }
    case kWasmF64: {
      double d;
      std::memcpy(&d, &value.wide, 8);
      std::snprintf(buf, sizeof buf, "f64:%f", d);
      break;
    }
    case kWasmFuncRef:
    case kWasmExternRef:
      // Only the index is printed, not the owner, and wasm_parse_value does not read references
      // back.
      if (value.narrow == kWasmNullRef) std::snprintf(buf, sizeof buf, "%s:null", wasm_type_name(value.tag));
      else std::snprintf(buf, sizeof buf, "%s:%u", wasm_type_name(value.tag), value.narrow);
      break;
    default: std::snprintf(buf, sizeof buf, "?:%u", value.tag);
  }
  return buf;
}

std::optional<WasmValue> wasm_parse_value(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view type = text.substr(0, colon);
  std::string body(text.substr(colon + 1));
  if (body.empty()) return std::nullopt;
  const char* first = body.data();
  const char* last = body.data() + body.size();
  if (type == "i32" || type == "i64") {
    bool negative = body[0] == '-';
    uint64_t magnitude = 0;
    // from_chars takes no sign for an unsigned type, so the one minus is stepped over by hand;
    // "+5", "--5" and a lone "-" are refused.
    auto [end, ec] = std::from_chars(first + negative, last, magnitude);
    if (ec != std::errc() || end != last) return std::nullopt;
    uint64_t v = negative ? 0 - magnitude : magnitude;
    if (type == "i32") {
      // i32 accepts both signed and unsigned spellings, from -2147483648 to 4294967295: "-1" and
      // "4294967295" give the same bits.
      if (negative ? magnitude > 0x80000000ull : magnitude > 0xFFFFFFFFull) return std::nullopt;
      return WasmValue::i32(static_cast<uint32_t>(v));
    }
    if (negative && magnitude > 0x8000000000000000ull) return std::nullopt;
    return WasmValue::i64(v);
  }
  if (type != "f32" && type != "f64") return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(body.c_str(), &end);
  // Text left over after the number, as in "1.5x", refuses the whole value.
  if (end != body.c_str() + body.size()) return std::nullopt;
  if (type == "f64") {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return WasmValue::f64_bits(bits);
  }
  // The text is parsed again as a float, since narrowing the double would round twice.
  float f = std::strtof(body.c_str(), nullptr);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return WasmValue::f32_bits(bits);
}

}  // namespace js
