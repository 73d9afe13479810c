// The "name" and "length" own properties of built-in functions (ECMA-262
// §18 ECMAScript Standard Built-in Objects: each is non-writable,
// non-enumerable and configurable, so a script may delete it). A native
// cell keeps the index of its signature and what was deleted in its spare
// byte; an intrinsic cell takes its signature from the table below by id
// and keeps what was deleted in its spare word.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "js/builtins.h"

namespace js {

namespace {

// The spare byte of a native cell: the signature's index + 1, and two
// marks of deletion.
constexpr uint8_t kIndexMask = 0x3F, kNameGone = 0x40, kLengthGone = 0x80;
constexpr size_t kMaxNativeSignatures = kIndexMask;
// The spare word of an intrinsic cell.
constexpr uint64_t kIntrinsicNameGone = 1, kIntrinsicLengthGone = 2;

struct IntrinsicRow {
  IntrinsicId id;
  BuiltinSignature signature;
};
// The standard name and length of each intrinsic that carries them.
constexpr IntrinsicRow kIntrinsicSignatures[] = {
    {IntrinsicId::ObjectKeys, {"keys", 1}},         {IntrinsicId::ObjectValues, {"values", 1}},
    {IntrinsicId::ObjectEntries, {"entries", 1}},   {IntrinsicId::JsonStringify, {"stringify", 3}},
    {IntrinsicId::JsonParse, {"parse", 2}},         {IntrinsicId::ReflectConstruct, {"construct", 2}},
    {IntrinsicId::FnCall, {"call", 1}},             {IntrinsicId::FnApply, {"apply", 2}},
    {IntrinsicId::FnBind, {"bind", 1}},
};

// Signatures of natives, in the order they were first made; a row once
// written never changes, and the count is published after it.
struct NativeSignatures {
  std::mutex adding;
  std::array<BuiltinSignature, kMaxNativeSignatures> rows;
  std::atomic<size_t> count{0};
};
NativeSignatures& native_signatures() {
  static NativeSignatures table;
  return table;
}

// The index + 1 of a signature (added when new), or 0 once the table is full.
uint8_t signature_slot(const BuiltinSignature& s) {
  NativeSignatures& t = native_signatures();
  std::lock_guard<std::mutex> lock(t.adding);
  size_t n = t.count.load(std::memory_order_relaxed);
  for (size_t i = 0; i < n; ++i)
    if (t.rows[i].name == s.name && t.rows[i].length == s.length) return static_cast<uint8_t>(i + 1);
  if (n == kMaxNativeSignatures) return 0;
  t.rows[n] = s;
  t.count.store(n + 1, std::memory_order_release);
  return static_cast<uint8_t>(n + 1);
}

struct Signed {
  const BuiltinSignature* signature = nullptr;
  bool name_gone = false, length_gone = false;
};

Signed signed_state(const Value& fn) {
  Signed s;
  if (fn.is_heap_kind(HeapKind::Native)) {
    uint8_t byte = fn.cell()->intrinsic;
    size_t slot = byte & kIndexMask;
    NativeSignatures& t = native_signatures();
    if (slot == 0 || slot > t.count.load(std::memory_order_acquire)) return s;
    s.signature = &t.rows[slot - 1];
    s.name_gone = byte & kNameGone;
    s.length_gone = byte & kLengthGone;
  } else if (fn.is_heap_kind(HeapKind::Intrinsic)) {
    for (const IntrinsicRow& row : kIntrinsicSignatures)
      if (row.id == fn.intrinsic_id()) s.signature = &row.signature;
    s.name_gone = fn.cell()->c & kIntrinsicNameGone;
    s.length_gone = fn.cell()->c & kIntrinsicLengthGone;
  }
  return s;
}

}  // namespace

Value signed_native(NativeFn fn, BuiltinSignature signature) {
  Value v = Value::new_native(fn);
  v.cell()->intrinsic = signature_slot(signature);
  return v;
}

std::optional<Value> builtin_signature_property(const Value& fn, std::string_view key) {
  Signed s = signed_state(fn);
  if (!s.signature) return std::nullopt;
  if (key == "name" && !s.name_gone) return Value::from_str(s.signature->name);
  if (key == "length" && !s.length_gone) return Value::number(s.signature->length);
  return std::nullopt;
}

void drop_builtin_signature_property(const Value& fn, std::string_view key) {
  if (!builtin_signature_property(fn, key)) return;
  bool name = key == "name";
  if (fn.is_heap_kind(HeapKind::Native)) fn.cell()->intrinsic |= name ? kNameGone : kLengthGone;
  else fn.cell()->c |= name ? kIntrinsicNameGone : kIntrinsicLengthGone;
}

void builtin_signature_keys(const Value& fn, std::vector<std::string>& out) {
  for (const char* key : {"length", "name"})
    if (builtin_signature_property(fn, key)) out.emplace_back(key);
}

}  // namespace js
