#pragma once
// The script value: one 64-bit word. Numbers, undefined, null and the two
// booleans live in the word; everything else is a reference-counted heap cell
// whose 16-byte aligned address the word carries (low 48 bits, top tag 0xfffc).
// A cell lives while words refer to it; reference cycles among containers are
// found by the trial-deletion collector (js/cycles.h).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/entry_index.h"
#include "js/token.h"

namespace base {
template <class T>
class ThreadCell;
}
namespace dom {
class Document;
using SharedDocument = std::shared_ptr<base::ThreadCell<Document>>;
}  // namespace dom

namespace js {

// Whether two texts of the same length `n` hold the same bytes. Names and
// keys are short: whole words (the last one overlapping the one before)
// beat both a byte loop and a call to memcmp; every load stays in bounds.
[[gnu::always_inline]] inline bool same_text_bytes(const char* a, const char* b, size_t n) {
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto half = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (word(a + i) != word(b + i)) return false;
    return word(a + n - 8) == word(b + n - 8);
  }
  if (n >= 4) return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ---- shared, intrusively counted records ----

// Which records hold references the cycle collector follows.
enum class TraceKind : uint8_t { Leaf, Props, Elements, Scope, FunctionDef, RegexProps };

struct Record {
  uint64_t refs = 1;
  TraceKind trace = TraceKind::Leaf;
  uint8_t gc_color = 0;
  uint8_t gc_old = 0;      // 1 once it outlived a cycle collection
  uint32_t root_slot = 0;  // 1 + position in its possible-root buffer; 0: not buffered
  Record() = default;
  explicit Record(TraceKind t) : trace(t) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  virtual ~Record() = default;
};
// The collector's buffering of what survives a release (js/cycles.h).
void note_possible_root(Record* record);
struct HeapCell;
void note_possible_root(HeapCell* cell);
// Frees a record whose count reached 0.
void destroy_record(Record* r);
inline void release_record(Record* r) {
  if (--r->refs == 0) destroy_record(r);
  else if (r->trace != TraceKind::Leaf && r->root_slot == 0) note_possible_root(r);
}

// Owning pointer to a record; copy adds a reference.
template <class T>
class Rc {
 public:
  Rc() = default;
  // Takes over a reference the caller holds (a new record starts with one).
  static Rc adopt(T* p) { Rc r; r.p_ = p; return r; }
  static Rc share(T* p) { if (p) ++p->refs; return adopt(p); }
  Rc(const Rc& o) : p_(o.p_) { if (p_) ++p_->refs; }
  Rc(Rc&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Rc& operator=(Rc o) noexcept { std::swap(p_, o.p_); return *this; }
  ~Rc() { if (p_) release_record(p_); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* leak() { return std::exchange(p_, nullptr); }
  friend bool operator==(const Rc& a, const Rc& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... A>
Rc<T> make_rc(A&&... a) { return Rc<T>::adopt(new T(std::forward<A>(a)...)); }

// An immutable UTF-8 text with its scalar-value count cached. A long
// concatenation starts out as a pending join of its two parts, written out
// into `text` on first read (Value::str_data), so `s += piece` in a loop
// copies the text once, not once per step.
struct StrData final : Record {
  explicit StrData(std::string t);
  // The text of two parts whose counts are known (a concatenation).
  StrData(std::string t, bool ascii_text, size_t char_count);
  // A pending join of `left` (itself possibly pending) and `right` (written out).
  StrData(Rc<StrData> left, Rc<StrData> right);
  ~StrData() override;
  // Strings come and go with nearly every concatenation and conversion: their
  // records reuse freed ones of this thread (value/string_join.cpp).
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  std::string text;  // empty while a join is pending
  bool ascii = true;
  size_t chars = 0;  // Unicode scalar values
  // The last scalar position an indexed read found in non-ASCII text and its
  // byte offset: reads walk from there, so a loop over s[i] stays linear.
  mutable size_t cursor_char = 0, cursor_byte = 0;
  // The byte offset of scalar value `index` (< chars) of non-ASCII text.
  size_t byte_of_scalar(size_t index) const;
  // Whether the text is well-formed UTF-8 (worked out once, on first use).
  bool well_formed() const;
  bool join_pending() const { return static_cast<bool>(join_left_); }
  // The length in bytes, known before a pending join is written out.
  size_t size() const { return join_pending() ? join_bytes_ : text.size(); }
  // Writes out a pending join and lets go of its parts.
  void join();
  // Adds `piece` at the end (or the start) of a record that holds its text,
  // keeping the counts: a concatenation whose left part nothing else holds
  // grows that part in place.
  void add_text(std::string_view piece, bool piece_ascii, size_t piece_chars, bool at_start);

 private:
  // Lets go of a chain of left parts without recursing.
  static void release_join_chain(Rc<StrData> link);
  mutable uint8_t form_ = 0;  // 0: not known yet, 1: well-formed, 2: ill-formed
  uint32_t join_depth_ = 0;   // pending joins down the left parts
  size_t join_bytes_ = 0;
  Rc<StrData> join_left_, join_right_;
};
Rc<StrData> make_str(std::string_view text);

class Value;
struct ArrayData;
struct KeyIndex;
struct PropList;
struct FnDef;
struct Env;
struct RegexRecord;
struct PromiseRecord;

enum class ValueKind : uint8_t {
  Number, BigInt, Symbol, Regex, Str, Bool, Null, Undefined, Function, Native, Intrinsic, Array, Object,
  Dom, DomStyle, DomClassList, DomDataset, CanvasCtx
};
const char* value_kind_name(ValueKind k);

enum class HeapKind : uint8_t {
  Str, Symbol, BigInt, Regex, Function, Native, Intrinsic, Array, Object, Dom, DomStyle, DomClassList,
  DomDataset, CanvasCtx
};

// The built-ins that call back into script, by their one-byte id.
enum class IntrinsicId : uint8_t {
  Map, Filter, ForEach, Reduce, Some, Every, Find, FindIndex, Sort, ToSorted, FlatMap, ReduceRight, FindLast,
  FindLastIndex, GroupBy, ArrayFrom, StrReplace, StrReplaceAll, ObjectKeys, ObjectValues, ObjectEntries,
  JsonStringify, JsonParse, ReflectConstruct, WasmCall, FnCall, FnApply, FnBind, Eval, DispatchEvent,
  PostMessage, ElementClick, HeadersForEach, StreamRead, DefineElement, RemoveNode, AppendChild, CreateElement,
  ArrayJoin, GenNext, GenReturn, GenThrow, IterMap, IterFilter, IterTake, IterDrop, IterFlatMap, IterReduce,
  IterToArray, IterForEach, IterSome, IterEvery, IterFind, HIterNext, IterFrom, WasmExport
};
inline constexpr int kIntrinsicCount = 56;
const char* intrinsic_name(IntrinsicId id);

// A normal result or a thrown value.
struct Completion;
using NativeFn = Completion (*)(const Value& self, const Value* args, size_t argc);

struct alignas(16) HeapCell {
  HeapKind kind;
  uint8_t intrinsic = 0;
  uint8_t gc_color = 0;
  uint8_t gc_old = 0;      // as Record::gc_old
  uint32_t root_slot = 0;  // as Record::root_slot
  uint64_t strong = 1;
  uint64_t weak = 1;
  void* a = nullptr;
  uint64_t b = 0;
  uint64_t c = 0;
  HeapCell* next_release = nullptr;  // link of the release work list
  uint8_t weakly_held = 0;           // a weak hold names it (js/weak_holds.h)
};
static_assert(sizeof(HeapCell) == 64);
// Releases what a cell owns once its strong count reached 0; iterative over
// chains (a work list drained by the outermost release).
void drop_heap_cell(HeapCell* cell);
// Cells of this thread not yet freed (for tests of release and cycles).
size_t live_heap_cells();
// A pin keeps a cell's memory (not its payload) from being reused while a
// cache remembers its address; the cell is freed once it is released and
// unpinned.
void pin_heap_cell(HeapCell* cell);
void unpin_heap_cell(HeapCell* cell);

class Value {
 public:
  static constexpr uint64_t kUndefinedBits = 0x7ffc000000000001ull;
  static constexpr uint64_t kNullBits = 0x7ffc000000000002ull;
  static constexpr uint64_t kFalseBits = 0x7ffc000000000003ull;
  static constexpr uint64_t kTrueBits = 0x7ffc000000000004ull;
  static constexpr uint64_t kHeapTag = 0xfffc000000000000ull;
  static constexpr uint64_t kCanonicalNaN = 0x7ff8000000000000ull;
  // A let, const or class binding before its declaration ran (ECMA-262
  // §9.1.1.1 an uninitialized binding): a word only scope entries hold,
  // never the operand stack or a property. Reading or writing the binding
  // then throws a ReferenceError.
  static constexpr uint64_t kUninitializedBits = 0x7ffc000000000006ull;

  Value() = default;
  [[gnu::always_inline]] Value(const Value& o) : bits_(o.bits_) { retain(); }
  [[gnu::always_inline]] Value(Value&& o) noexcept : bits_(std::exchange(o.bits_, kUndefinedBits)) {}
  // The old word is released after the new one is in place, with no
  // temporary word left for the compiler to keep in memory.
  [[gnu::always_inline]] Value& operator=(const Value& o) {
    o.retain();
    uint64_t old = std::exchange(bits_, o.bits_);
    if (heap_bits(old)) release_heap(old);
    return *this;
  }
  [[gnu::always_inline]] Value& operator=(Value&& o) noexcept {
    uint64_t taken = std::exchange(o.bits_, kUndefinedBits);
    uint64_t old = std::exchange(bits_, taken);
    if (heap_bits(old)) release_heap(old);
    return *this;
  }
  [[gnu::always_inline]] ~Value() { release(); }
  void swap(Value& o) noexcept { std::swap(bits_, o.bits_); }
  // Gives up this reference to a heap word `keeper` holds as well: the
  // count drops and this becomes undefined, with nothing released and
  // nothing offered to the cycle collector (the keeper's last release
  // offers it).
  [[gnu::always_inline]] void drop_duplicate_of(const Value& keeper) {
    if (bits_ != keeper.bits_ || !is_heap()) [[unlikely]] {
      release();
    } else {
      --cell()->strong;
    }
    bits_ = kUndefinedBits;
  }
  // For a word that holds no heap reference (a number, undefined, null, a
  // boolean): the new number or boolean goes in with nothing to release.
  void overwrite_plain_with_number(double d) { bits_ = number_bits(d); }
  void overwrite_plain_with_bool(bool b) { bits_ = b ? kTrueBits : kFalseBits; }

  // Every double goes through here: NaNs become the one canonical NaN.
  static uint64_t number_bits(double d) {
    uint64_t bits = std::bit_cast<uint64_t>(d);
    if (d != d) bits = kCanonicalNaN;
    return bits;
  }
  static Value number(double d) { return from_bits(number_bits(d)); }
  static Value boolean(bool b) { return from_bits(b ? kTrueBits : kFalseBits); }
  static Value null() { return from_bits(kNullBits); }
  static Value undefined() { return Value(); }
  static Value uninitialized() { return from_bits(kUninitializedBits); }
  // Takes over one reference of a word (used when a word is built by hand).
  static Value from_bits(uint64_t bits) { Value v; v.bits_ = bits; return v; }

  static Value from_rc_str(Rc<StrData> s);
  static Value from_str(std::string_view s);
  static Value from_string(std::string s);
  static Value from_char(char32_t cp);
  // The concatenation of two strings (a pending join when it is long).
  static Value joined_str(const Value& left, const Value& right);
  // The same, growing `left` in place when nothing else holds it.
  static Value joined_str(Value&& left, const Value& right);
  static Value new_symbol_from_str(std::string_view key);
  static Value new_bigint(i128 v);
  static Value new_regex(Rc<RegexRecord> re);
  static Value new_function(Rc<FnDef> def, Rc<Env> env);
  static Value new_native(NativeFn fn);
  // A native cell that also owns one counted engine record and one word (a
  // handle no script can make: the buffers keep their byte stores this way).
  // The record, when given, is released with the cell.
  static Value new_native_with_record(NativeFn fn, Record* owned, uint64_t word);
  static Value new_intrinsic(IntrinsicId id);
  // A built-in that carries two words of its own, read back by its call (a
  // WebAssembly export names its instance and function this way).
  static Value new_intrinsic_with_words(IntrinsicId id, uint64_t first, uint64_t second);
  static Value new_array(std::vector<Value> items);
  static Value from_array_rc(Rc<ArrayData> items);
  static Value new_object();
  static Value object_from_pairs(std::vector<std::pair<std::string, Value>> pairs);
  // The same for keys the caller knows are plain (no accessor, proxy or
  // write-mark key): the list is taken without looking at them.
  static Value object_from_plain_pairs(std::vector<std::pair<std::string, Value>> pairs);
  // Shared key texts, taken over as they are (the list keeps its own copy of
  // each key's bytes).
  static Value object_from_entries(std::vector<std::pair<Rc<StrData>, Value>> entries);
  // Borrowed key texts, consumed entry by entry (the binding tables' layout).
  static Value object_from_iter(std::vector<std::pair<std::string_view, Value>> pairs);
  // Wrappers of a document node (a fresh cell per call; two wrappers of one
  // node are equal under strict equality).
  static Value new_dom_node(const dom::SharedDocument& doc, size_t node);
  static Value new_dom_style(const dom::SharedDocument& doc, size_t node);
  static Value new_dom_class_list(const dom::SharedDocument& doc, size_t node);
  static Value new_dom_dataset(const dom::SharedDocument& doc, size_t node);
  static Value new_canvas_ctx(const dom::SharedDocument& doc, size_t node);
  // The window of a document's realm: a wrapper of the document node marked
  // apart, so that it is its own object (not equal to the document) while
  // the listeners and natives it shares with the document node stay one.
  static Value new_window(const dom::SharedDocument& doc, size_t root);
  bool is_window() const { return is_heap_kind(HeapKind::Dom) && cell()->intrinsic == kWindowMark; }
  static constexpr uint8_t kWindowMark = 1;

  uint64_t bits() const { return bits_; }
  bool is_number() const { return (bits_ & 0x7ffc000000000000ull) != 0x7ffc000000000000ull; }
  static bool heap_bits(uint64_t bits) { return (bits >> 50) >= 0x3fff; }
  bool is_heap() const { return heap_bits(bits_); }
  bool is_undefined() const { return bits_ == kUndefinedBits; }
  bool is_uninitialized() const { return bits_ == kUninitializedBits; }
  bool is_null() const { return bits_ == kNullBits; }
  bool is_nullish() const { return bits_ - kUndefinedBits < 2; }
  bool is_bool() const { return bits_ - kFalseBits < 2; }
  double as_number() const { return std::bit_cast<double>(bits_); }
  bool as_bool() const { return bits_ == kTrueBits; }
  ValueKind kind() const;
  HeapCell* cell() const { return reinterpret_cast<HeapCell*>(bits_ & 0x0000fffffffffff0ull); }
  bool is_heap_kind(HeapKind k) const { return is_heap() && cell()->kind == k; }
  bool is_str() const { return is_heap_kind(HeapKind::Str); }
  bool is_object() const { return is_heap_kind(HeapKind::Object); }
  bool is_array() const { return is_heap_kind(HeapKind::Array); }
  bool is_function() const { return is_heap_kind(HeapKind::Function); }
  // Whether the value is of the Object type (ECMA-262 §6.1.7): any heap kind
  // but the three primitive ones.
  bool is_object_type() const {
    return is_heap() && !is_str() && !is_heap_kind(HeapKind::Symbol) && !is_heap_kind(HeapKind::BigInt);
  }

  // Payload access (callers test the kind first).
  // A string's record with its text written out.
  StrData* str_data() const {
    auto* s = static_cast<StrData*>(cell()->a);
    if (s->join_pending()) [[unlikely]] s->join();
    return s;
  }
  // A string's record as it stands: its counts and size, no text if a join
  // is pending.
  const StrData* str_record() const { return static_cast<const StrData*>(cell()->a); }
  std::string_view str() const { return str_data()->text; }
  ArrayData* array_data() const { return static_cast<ArrayData*>(cell()->a); }
  PropList* props() const { return static_cast<PropList*>(cell()->a); }
  FnDef* fn_def() const { return static_cast<FnDef*>(cell()->a); }
  Env* fn_env() const { return reinterpret_cast<Env*>(cell()->b); }
  NativeFn native_fn() const { return reinterpret_cast<NativeFn>(cell()->a); }
  // The record and word of `new_native_with_record` (null and 0 for others).
  Record* native_record() const { return reinterpret_cast<Record*>(cell()->b); }
  uint64_t native_word() const { return cell()->c; }
  IntrinsicId intrinsic_id() const { return static_cast<IntrinsicId>(cell()->intrinsic); }
  // The words of `new_intrinsic_with_words` (0 for other built-ins).
  uint64_t intrinsic_first_word() const { return reinterpret_cast<uintptr_t>(cell()->a); }
  uint64_t intrinsic_second_word() const { return cell()->b; }
  RegexRecord* regex() const { return static_cast<RegexRecord*>(cell()->a); }
  i128 bigint() const;
  // The node id and document of a DOM wrapper or canvas context.
  size_t dom_node() const { return static_cast<size_t>(reinterpret_cast<uintptr_t>(cell()->a)); }
  const dom::SharedDocument& dom_document() const;

  // Conversions that never run script, except the own native "toString" of a
  // plain object.
  void to_string(std::string& out) const;
  std::string to_string() const { std::string s; to_string(s); return s; }
  // The text form; this value is released afterwards (left undefined).
  std::string to_string_consuming() &&;
  // The text form of this value; `other` is released once it is worked out.
  std::string to_string_and_release(Value other) const;
  double to_number() const;
  bool to_boolean() const;
  std::string kind_label() const;
  // The diagnostic listing ("Number(1)", "Str(\"a\")", ...).
  std::string debug_listing() const;

 private:
  // The tests of a word are inlined everywhere; only heap words call out.
  [[gnu::always_inline]] void retain() const {
    if (is_heap()) retain_cell();
  }
  [[gnu::always_inline]] void release() {
    if (is_heap()) release_cell();
  }
  // Inlined too: copies of heap words are the commonest step of the
  // interpreter's loop, where a call would also cost the registers it clobbers.
  [[gnu::always_inline]] void retain_cell() const {
    HeapCell* c = cell();
    if (c->strong == ~uint64_t{0}) [[unlikely]]
      reference_count_overflow();
    ++c->strong;
  }
  [[noreturn]] static void reference_count_overflow();
  void release_cell();
  // Releases the reference a heap word holds.
  static void release_heap(uint64_t bits);
  uint64_t bits_ = kUndefinedBits;
};
static_assert(sizeof(Value) == 8);

struct Completion {
  bool thrown = false;
  Value value;
  static Completion normal(Value v) { return {false, std::move(v)}; }
  static Completion thrown_value(Value v) { return {true, std::move(v)}; }
};

// The borrow state of a shared list: readers count up, a writer holds -1.
// A conflicting borrow is a defect and stops the program with a message, so
// a list changed under code that walks it is a clean stop, never a read of
// freed entries.
struct BorrowState {
  int32_t n = 0;
};
// The failed check of a borrow (out of line: the borrows sit on hot paths).
[[noreturn]] void borrow_conflict(const char* message);
class ReadBorrow {
 public:
  explicit ReadBorrow(BorrowState& s) : s_(s) {
    if (s_.n < 0) [[unlikely]]
      borrow_conflict("shared list borrowed for writing while read");
    ++s_.n;
  }
  ReadBorrow(const ReadBorrow&) = delete;
  ReadBorrow& operator=(const ReadBorrow&) = delete;
  ~ReadBorrow() { --s_.n; }

 private:
  BorrowState& s_;
};
class WriteBorrow {
 public:
  explicit WriteBorrow(BorrowState& s) : s_(s) {
    if (s_.n != 0) [[unlikely]]
      borrow_conflict("shared list already borrowed");
    s_.n = -1;
  }
  WriteBorrow(const WriteBorrow&) = delete;
  WriteBorrow& operator=(const WriteBorrow&) = delete;
  ~WriteBorrow() { s_.n = 0; }

 private:
  BorrowState& s_;
};

// The positions of an array's list that hold no element (a hole: an index
// below the length that is no own property, ECMA-262 §10.4.2), one bit each,
// with how many bits are set.
struct ElementHoles {
  std::vector<uint64_t> bits;
  size_t count = 0;
};

struct ArrayData final : Record {
  ArrayData() : Record(TraceKind::Elements) {}
  ~ArrayData() override;
  // Element and property lists are made and freed with every array, object,
  // iterator result and promise: freed ones are kept per thread for the next.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  std::vector<Value> items;
  mutable BorrowState borrow;
  // An Object holding the array's named properties (made on first write).
  Value named;
  // Links of the thread's list of arrays that hold named properties.
  ArrayData* named_prev = nullptr;
  ArrayData* named_next = nullptr;
  bool named_listed = false;
  // The hash index of a Map's or Set's store (keyed_collections.cpp), made
  // once the store is large enough for scans to cost; freed with the store.
  KeyIndex* key_index = nullptr;
  // The array's holes, none while every position holds an element. An array
  // with holes has its named-property Object, marked as holding write marks,
  // so that the paths writing elements in place leave its writes to the full
  // write (which fills the hole) and the methods take their generic steps.
  ElementHoles* holes = nullptr;
};
// Frees an index `ArrayData::key_index` holds.
void release_key_index(KeyIndex* index);
// No element list grows past this many elements: a longer one fails with
// RangeError "Invalid array length" and nothing changes.
inline constexpr size_t kMaxArrayLength = size_t{1} << 27;

// The entries of a property list with a summary of their keys: one bit per
// key (a few characters of it hashed into 64), set for every key the list
// took since it was last rebuilt. A name whose bit is clear is certainly
// absent, so a lookup that misses (an inherited read passing a prototype,
// a first write) skips the scan. Removals leave bits set; every way to add
// or replace entries goes through here, keys are never renamed in place.
// A list of kIndexedFrom entries or more also keeps a hashed index of its
// keys (js/entry_index.h), so that `find` stays a probe however long it gets.
class PropEntries {
 public:
  using Entry = std::pair<std::string, Value>;
  using List = std::vector<Entry>;
  using iterator = List::iterator;
  using const_iterator = List::const_iterator;
  using value_type = Entry;

  [[gnu::always_inline]] static uint64_t key_bit(std::string_view k) {
    if (k.empty()) return 1;
    auto c = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(k[i])); };
    uint64_t h = k.size() * 0x9E3779B1u + c(0) * 31 + c(k.size() - 1) * 131 + c(k.size() / 2) * 7;
    return uint64_t{1} << ((h ^ (h >> 6)) & 63);
  }
  // False when the list certainly lacks the key.
  [[gnu::always_inline]] bool may_hold(std::string_view k) const { return may_hold_bit(key_bit(k)); }
  // The same for a key's bit worked out once (a walk along a chain).
  [[gnu::always_inline]] bool may_hold_bit(uint64_t bit) const { return (mask_ & bit) != 0; }
  // The bit of `prefix` + `name` ("__get_" + a name) without joining them.
  [[gnu::always_inline]] static uint64_t prefixed_key_bit(std::string_view prefix, std::string_view name) {
    const size_t n = prefix.size() + name.size();
    auto c = [&](size_t i) {
      return static_cast<uint64_t>(static_cast<unsigned char>(i < prefix.size() ? prefix[i] : name[i - prefix.size()]));
    };
    uint64_t h = n * 0x9E3779B1u + c(0) * 31 + c(n - 1) * 131 + c(n / 2) * 7;
    return uint64_t{1} << ((h ^ (h >> 6)) & 63);
  }

  // What the engine slots among the keys taken since the last rebuild say
  // (a removal leaves the flags set): kHookSlots for a slot that can answer
  // a read of another name or make an own property the list does not hold
  // (any "__" key but the prototype slots, the accessor halves, the
  // attribute and integrity marks and inert data slots); kCallableSlots for
  // a slot that makes the object callable or a function to typeof;
  // kPrototypeSlots for a prototype link or override.
  static constexpr uint8_t kHookSlots = 1, kCallableSlots = 2, kPrototypeSlots = 4;
  [[gnu::always_inline]] static uint8_t key_flags(std::string_view k) {
    if (k.size() < 4 || k[0] != '_' || k[1] != '_') [[likely]]
      return 0;
    return engine_key_flags(k);
  }
  static uint8_t engine_key_flags(std::string_view k);
  [[gnu::always_inline]] bool holds_hook_slots() const { return (flags_ & kHookSlots) != 0; }
  [[gnu::always_inline]] bool may_be_callable() const { return (flags_ & kCallableSlots) != 0; }
  [[gnu::always_inline]] bool may_hold_prototype_slots() const { return (flags_ & kPrototypeSlots) != 0; }

  static constexpr size_t kIndexedFrom = 32;

  PropEntries() = default;
  PropEntries(List list) : list_(std::move(list)) {
    rebuild_mask();
    rebuild_index();
  }
  PropEntries(const PropEntries& o)
      : list_(o.list_), mask_(o.mask_), key_changes_(o.key_changes_), flags_(o.flags_) {
    rebuild_index();
  }
  PropEntries(PropEntries&& o) noexcept
      : list_(std::move(o.list_)), mask_(o.mask_), key_changes_(o.key_changes_), flags_(o.flags_),
        index_(std::exchange(o.index_, nullptr)) {
    o.list_.clear();
  }
  ~PropEntries() { delete index_; }
  // A list given other entries counts that as a change of its own keys.
  PropEntries& operator=(const PropEntries& o) {
    if (this == &o) return *this;
    list_ = o.list_;
    mask_ = o.mask_;
    flags_ = o.flags_;
    ++key_changes_;
    rebuild_index();
    return *this;
  }
  PropEntries& operator=(PropEntries&& o) noexcept {
    if (this == &o) return *this;
    list_ = std::move(o.list_);
    o.list_.clear();
    mask_ = std::exchange(o.mask_, 0);
    flags_ = std::exchange(o.flags_, 0);
    delete index_;
    index_ = std::exchange(o.index_, nullptr);
    ++key_changes_;
    ++o.key_changes_;
    return *this;
  }
  PropEntries& operator=(List list) {
    list_ = std::move(list);
    rebuild_mask();
    ++key_changes_;
    rebuild_index();
    return *this;
  }
  // Whether the list keeps its hashed index: `find` then probes it, and
  // callers that would scan the whole list look their keys up instead.
  [[gnu::always_inline]] bool indexed() const { return index_ != nullptr; }
  // The position of the first entry of `key`, or none.
  std::optional<size_t> find(std::string_view key) const {
    if (index_) return index_->find(list_, key);
    for (size_t i = 0; i < list_.size(); ++i)
      if (list_[i].first == key) return i;
    return std::nullopt;
  }
  // Moves on whenever a key is added, removed or replaced (never for a
  // value written in place), so a cache of positions in the list, or of the
  // absence of a key, stays right while it is unchanged.
  uint32_t key_changes() const { return key_changes_; }

  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  size_t capacity() const { return list_.capacity(); }
  Entry& operator[](size_t i) { return list_[i]; }
  const Entry& operator[](size_t i) const { return list_[i]; }
  Entry& back() { return list_.back(); }
  const Entry& back() const { return list_.back(); }
  Entry& front() { return list_.front(); }
  const Entry& front() const { return list_.front(); }
  Entry* data() { return list_.data(); }
  const Entry* data() const { return list_.data(); }
  iterator begin() { return list_.begin(); }
  iterator end() { return list_.end(); }
  const_iterator begin() const { return list_.begin(); }
  const_iterator end() const { return list_.end(); }
  const List& list() const { return list_; }
  operator const List&() const { return list_; }

  template <class... A>
  Entry& emplace_back(A&&... a) {
    // A list that grows by appends (a constructor's `this.x = …`) takes
    // room for eight at once, not 1, 2, 4 and 8 in turn.
    if (list_.size() == list_.capacity() && list_.capacity() < kFirstGrowth) list_.reserve(kFirstGrowth);
    Entry& e = list_.emplace_back(std::forward<A>(a)...);
    mask_ |= key_bit(e.first);
    flags_ |= key_flags(e.first);
    ++key_changes_;
    if (index_) index_->add(list_, list_.size() - 1);
    else if (list_.size() == kIndexedFrom) [[unlikely]]
      index_ = new EntryIndex(list_);
    return list_.back();
  }
  void push_back(const Entry& e) { emplace_back(e); }
  void push_back(Entry&& e) { emplace_back(std::move(e)); }
  iterator insert(const_iterator at, Entry e) {
    mask_ |= key_bit(e.first);
    flags_ |= key_flags(e.first);
    ++key_changes_;
    const size_t pos = static_cast<size_t>(at - list_.cbegin());
    if (index_) index_->shift_up_from(pos);
    iterator made = list_.insert(at, std::move(e));
    if (index_) index_->add(list_, pos);
    else if (list_.size() == kIndexedFrom) index_ = new EntryIndex(list_);
    return made;
  }
  // Puts another entry, possibly of another key, at a position.
  void replace(size_t at, Entry e) {
    mask_ |= key_bit(e.first);
    flags_ |= key_flags(e.first);
    ++key_changes_;
    if (index_) index_->remove(list_, at, false);
    list_[at] = std::move(e);
    if (index_) index_->add(list_, at);
  }
  iterator erase(const_iterator at) {
    ++key_changes_;
    if (index_) index_->remove(list_, static_cast<size_t>(at - list_.cbegin()), true);
    return list_.erase(at);
  }
  iterator erase(const_iterator first, const_iterator last) {
    ++key_changes_;
    iterator next = list_.erase(first, last);
    rebuild_index();
    return next;
  }
  template <class Pred>
  size_t erase_if(Pred pred) {
    ++key_changes_;
    const size_t erased = std::erase_if(list_, pred);
    if (erased) rebuild_index();
    return erased;
  }
  void pop_back() {
    ++key_changes_;
    if (index_) index_->remove(list_, list_.size() - 1, false);
    list_.pop_back();
  }
  // Shrinks only (growing would add entries with empty keys).
  void truncate(size_t n) {
    ++key_changes_;
    if (n < list_.size()) {
      list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(n), list_.end());
      rebuild_index();
    }
  }
  void reserve(size_t n) { list_.reserve(n); }
  void clear() {
    ++key_changes_;
    list_.clear();
    mask_ = 0;
    flags_ = 0;
    drop_index();
  }
  // Hands the entries over, leaving the list empty.
  List take() {
    ++key_changes_;
    mask_ = 0;
    flags_ = 0;
    drop_index();
    return std::exchange(list_, {});
  }

 private:
  static constexpr size_t kFirstGrowth = 8;
  void rebuild_mask() {
    mask_ = 0;
    flags_ = 0;
    for (const Entry& e : list_) {
      mask_ |= key_bit(e.first);
      flags_ |= key_flags(e.first);
    }
  }
  void drop_index() {
    delete index_;
    index_ = nullptr;
  }
  void rebuild_index() {
    drop_index();
    if (list_.size() >= kIndexedFrom) index_ = new EntryIndex(list_);
  }
  List list_;
  uint64_t mask_ = 0;
  uint32_t key_changes_ = 0;
  uint8_t flags_ = 0;
  EntryIndex* index_ = nullptr;
};

// An object's own properties in insertion order; engine-internal state lives
// in hidden keys ("__...__", "__get_x", "@@...").
struct PropList final : Record {
  PropList() : Record(TraceKind::Props) {}
  ~PropList() override;
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  PropEntries entries;
  mutable BorrowState borrow;
  // A generator object's list: its saved state in the Vm's table belongs to it
  // (js/cycles.h).
  bool generator_linked = false;
  // Set once the list received a freeze, seal or read-only mark: a cached
  // write must then look at the marks first.
  bool write_marks = false;
  // Set once the list holds an accessor or proxy key: the member caches
  // then leave it to the full lookup (object.h, register_accessor_list).
  mutable bool accessor_listed = false;
  // A promise's own state (js/promise_record.h), owned by the list; null for
  // every other object.
  PromiseRecord* promise = nullptr;
};

bool strict_equals(const Value& a, const Value& b);
std::string to_property_key(const Value& v);
std::string number_to_string(double d);
// The class tag of "[object " tag "]" texts: "Object" for a plain Object, a
// typed array's kind, the built-in classes their names.
std::string class_name_of(const Value& v);
// The description of a symbol by its stored key: "Symbol.iterator" for a
// well-known symbol, the text given to Symbol() or Symbol.for otherwise.
std::string symbol_description(std::string_view key);
// The decimal grammar only (no radix prefixes); none for an empty text.
bool parse_number_text(std::string_view text, double& out);
// The text without the white space and line terminators around it.
std::string_view trim_string_space(std::string_view s);
// The typeof text of a value (own slots only; nothing is called).
const char* type_of(const Value& v);
bool is_callable(const Value& v);

}  // namespace js
