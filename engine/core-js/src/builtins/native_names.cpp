// Names and lengths of native cells. The cell's spare byte (the one an
// intrinsic cell uses for its id) holds which of its function's names it
// carries, plus one bit per deleted own property; the names themselves are
// kept per function in a table shared by every thread.
#include "builtins/native_names.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace js {

namespace {

constexpr uint8_t kVariantMask = 0x3f;  // 0: no name; else index + 1
constexpr uint8_t kNameDeleted = 0x40;
constexpr uint8_t kLengthDeleted = 0x80;

struct Identity {
  std::string_view name;  // in the table's texts, which never move
  uint8_t length = 0;
};

// A function's names: nearly every function has one, kept in place; the
// rest follow in a list.
struct Names {
  Identity first;
  std::vector<Identity> more;
  size_t count = 0;

  const Identity& at(size_t i) const { return i == 0 ? first : more[i - 1]; }
  void add(Identity id) {
    if (count == 0) first = id;
    else more.push_back(id);
    ++count;
  }
};

struct NameTable {
  std::mutex lock;
  std::unordered_map<NativeFn, Names> by_fn;
  // The name texts, copied into blocks that are never freed or moved.
  std::vector<std::unique_ptr<char[]>> blocks;
  char* free_at = nullptr;
  size_t free_left = 0;

  NameTable() { by_fn.reserve(1024); }  // what one realm names, without a rehash on the way

  std::string_view keep(std::string_view text) {
    constexpr size_t kBlock = 16384;
    if (text.size() > free_left) {
      const size_t size = std::max(kBlock, text.size());
      blocks.push_back(std::make_unique<char[]>(size));
      free_at = blocks.back().get();
      free_left = size;
    }
    std::copy(text.begin(), text.end(), free_at);
    std::string_view kept(free_at, text.size());
    free_at += text.size();
    free_left -= text.size();
    return kept;
  }
};

NameTable& name_table() {
  static NameTable* table = new NameTable;  // lives as long as the cells that point into it
  return *table;
}

// The cell byte of `fn` carrying this name and length, added when new; 0
// once a function has used every index the byte can hold.
uint8_t variant_of(NativeFn fn, std::string_view name, uint8_t length) {
  NameTable& t = name_table();
  std::lock_guard<std::mutex> held(t.lock);
  Names& names = t.by_fn[fn];
  for (size_t i = 0; i < names.count; ++i)
    if (names.at(i).name == name && names.at(i).length == length) return static_cast<uint8_t>(i + 1);
  if (names.count >= kVariantMask) return 0;
  names.add({t.keep(name), length});
  return static_cast<uint8_t>(names.count);
}

uint8_t mark_of(std::string_view key) {
  if (key == "name") return kNameDeleted;
  if (key == "length") return kLengthDeleted;
  return 0;
}

// The methods the interpreter runs itself, in IntrinsicId order: the name
// and length each has where scripts reach it.
constexpr std::pair<std::string_view, uint8_t> kIntrinsicNames[kIntrinsicCount] = {
    {"map", 1},         {"filter", 1},        {"forEach", 1},      {"reduce", 1},        {"some", 1},
    {"every", 1},       {"find", 1},          {"findIndex", 1},    {"sort", 1},          {"toSorted", 1},
    {"flatMap", 1},     {"reduceRight", 1},   {"findLast", 1},     {"findLastIndex", 1}, {"groupBy", 2},
    {"from", 1},        {"replace", 2},       {"replaceAll", 2},   {"keys", 1},          {"values", 1},
    {"entries", 1},     {"stringify", 3},     {"parse", 2},        {"construct", 2},     {"", 0},
    {"call", 1},        {"apply", 2},         {"bind", 1},         {"eval", 1},          {"dispatchEvent", 1},
    {"postMessage", 1}, {"click", 0},         {"forEach", 1},      {"read", 0},          {"define", 2},
    {"remove", 0},      {"appendChild", 1},   {"createElement", 1}, {"join", 1},         {"next", 1},
    {"return", 1},      {"throw", 1},         {"map", 1},          {"filter", 1},        {"take", 1},
    {"drop", 1},        {"flatMap", 1},       {"reduce", 1},       {"toArray", 0},       {"forEach", 1},
    {"some", 1},        {"every", 1},         {"find", 1},         {"next", 0},          {"from", 1},
    {"", 0},
};

// An intrinsic cell keeps its deleted marks in its spare word.
std::optional<Value> intrinsic_own_property(const Value& cell, uint8_t mark) {
  const auto id = static_cast<size_t>(cell.intrinsic_id());
  if (id >= std::size(kIntrinsicNames) || (cell.cell()->c & mark)) return std::nullopt;
  if (cell.intrinsic_id() == IntrinsicId::WasmExport) {
    // An exported WebAssembly function is named by its function index and
    // its length is its parameter count (WebAssembly JavaScript Interface,
    // "create a new Exported Function"); its second word holds both.
    const uint64_t word = cell.intrinsic_second_word();
    if (mark == kNameDeleted) return Value::from_string(std::to_string(word & 0xFFFFFFFFu));
    return Value::number(static_cast<double>(word >> 32));
  }
  const auto& [name, length] = kIntrinsicNames[id];
  if (name.empty()) return std::nullopt;
  return mark == kNameDeleted ? Value::from_str(name) : Value::number(length);
}

}  // namespace

Value named_native(NativeFn fn, std::string_view name, uint8_t length) {
  Value cell = Value::new_native(fn);
  cell.cell()->intrinsic = variant_of(fn, name, length);
  return cell;
}

void name_native_cell(const Value& cell, std::string_view name, uint8_t length) {
  if (cell.is_heap_kind(HeapKind::Native) && !(cell.cell()->intrinsic & kVariantMask))
    cell.cell()->intrinsic = variant_of(cell.native_fn(), name, length);
}

Value shared_named_native(NativeFn fn, std::string_view name, uint8_t length) {
  thread_local std::unordered_map<NativeFn, Value> cells;
  auto it = cells.find(fn);
  if (it == cells.end()) it = cells.emplace(fn, named_native(fn, name, length)).first;
  return it->second;
}

std::optional<Value> native_own_property(const Value& native, std::string_view key) {
  const uint8_t mark = mark_of(key);
  if (!mark) return std::nullopt;
  if (native.is_heap_kind(HeapKind::Intrinsic)) return intrinsic_own_property(native, mark);
  if (!native.is_heap_kind(HeapKind::Native)) return std::nullopt;
  const uint8_t byte = native.cell()->intrinsic;
  const uint8_t variant = byte & kVariantMask;
  if (!variant || (byte & mark)) return std::nullopt;
  NameTable& t = name_table();
  std::lock_guard<std::mutex> held(t.lock);
  auto it = t.by_fn.find(native.native_fn());
  if (it == t.by_fn.end() || variant > it->second.count) return std::nullopt;
  const Identity& id = it->second.at(variant - 1);
  if (mark == kNameDeleted) return Value::from_str(id.name);
  return Value::number(id.length);
}

void delete_native_own_property(const Value& native, std::string_view key) {
  if (native.is_heap_kind(HeapKind::Native)) native.cell()->intrinsic |= mark_of(key);
  else if (native.is_heap_kind(HeapKind::Intrinsic)) native.cell()->c |= mark_of(key);
}

void native_own_keys(const Value& native, std::vector<std::string>& out) {
  for (const char* key : {"length", "name"})
    if (native_own_property(native, key)) out.emplace_back(key);
}

}  // namespace js
