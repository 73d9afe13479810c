// Heap cells, their constructors and their release.
#include "js/value.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/invariant.h"
#include "base/utf8.h"
#include "dom/shared_document.h"
#include "js/bytecode.h"
#include "js/cycles.h"
#include "js/weak_holds.h"
#include "js/env.h"
#include "js/object.h"
#include "value/container_refs.h"
#include "value/free_blocks.h"

namespace js {

namespace {

// kind() ends here for a word that is no number, lies below kHeapTag and matches none of the
// constants. The prefix, 16 hex digits and the terminator take 40 bytes, so the buffer holds any
// word.
[[noreturn]] void malformed_value(uint64_t bits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "malformed Value bits 0x%llx", static_cast<unsigned long long>(bits));
  base::invariant_failed(buf);
}

// Counts cells whose memory is in use, which includes dead cells that are still pinned: it goes
// down when the weak count reaches 0, not the strong one.
thread_local size_t t_live_cells = 0;

using FreeCells = FreeBlocks<HeapCell, sizeof(HeapCell), 1024>;
using FreePropLists = FreeBlocks<PropList, sizeof(PropList), 1024>;
using FreeArrayLists = FreeBlocks<ArrayData, sizeof(ArrayData), 1024>;

HeapCell* allocate_cell(HeapKind kind) {
  ++t_live_cells;
  auto* cell = new (FreeCells::take()) HeapCell{};
  cell->kind = kind;
  // A Value keeps only the low 48 bits of the address. A cell above that would be boxed with its
  // top bits cut, and every later access would land somewhere else.
  base::check((reinterpret_cast<uintptr_t>(cell) >> 48) == 0, "heap cell above 2^48");
  return cell;
}

// Boxing does not raise the strong count: the new Value takes over the count the cell already has.
// The mask also clears the low four bits, so cells must be aligned to 16 bytes.
Value box_cell(HeapCell* cell) {
  return Value::from_bits((reinterpret_cast<uint64_t>(cell) & 0x0000fffffffffff0ull) | Value::kHeapTag);
}

// Cells whose strong count reached 0, queued through the cells themselves and
// drained by the outermost release, so a long chain (a list of a million
// objects) never recurses. First in, first out: the references of one record
// are released in their own order. Plain pointers: usable while the thread ends.
thread_local HeapCell* t_release_head = nullptr;
thread_local HeapCell* t_release_tail = nullptr;
// True while the loop in drop_heap_cell is draining the queue. A release that happens beneath it
// then only appends its cell.
thread_local bool t_releasing = false;

// What the words A and B own depends on the kind, so each kind names the ones that are records.
// BigInt and Intrinsic cells fall to the default: their words are plain numbers and must not be
// followed as pointers.
void release_payload(HeapCell* cell) {
  switch (cell->kind) {
    case HeapKind::Str:
    case HeapKind::Symbol:
    case HeapKind::Regex:
    case HeapKind::Array:
      if (cell->a) release_record(static_cast<Record*>(cell->a));
      break;
    case HeapKind::Object:
      if (cell->a) release_record(static_cast<Record*>(cell->a));
      // A side record some objects own (a typed array's view record).
      if (cell->b) release_record(reinterpret_cast<Record*>(cell->b));
      break;
    case HeapKind::Function:
      if (cell->a) release_record(static_cast<Record*>(cell->a));
      if (cell->b) release_record(reinterpret_cast<Record*>(cell->b));
      break;
    // A is the address of the native function here, not a record; only B can own one.
    case HeapKind::Native:
      if (cell->b) release_record(reinterpret_cast<Record*>(cell->b));
      break;
    case HeapKind::Dom:
    case HeapKind::DomStyle:
    case HeapKind::DomClassList:
    case HeapKind::DomDataset:
    case HeapKind::CanvasCtx:
      // Frees the SharedDocument that new_document_wrapper allocated for this cell, and with it
      // the cell's reference of the document. A is a node number and needs no release.
      delete reinterpret_cast<dom::SharedDocument*>(cell->b);
      break;
    default:
      break;
  }
}

// B owns a reference of the document; C is the document's address, its
// identity for strict equality.
Value new_document_wrapper(HeapKind kind, const dom::SharedDocument& doc, size_t node) {
  HeapCell* c = allocate_cell(kind);
  c->a = reinterpret_cast<void*>(static_cast<uintptr_t>(node));
  c->b = reinterpret_cast<uint64_t>(new dom::SharedDocument(doc));
  c->c = reinterpret_cast<uint64_t>(doc.get());
  return box_cell(c);
}

}  // namespace

// A type of another size derived from the list goes to the general heap, since the pool's blocks
// fit exactly one size. The delete below must make the same choice from the same size, or a block
// would go back to the wrong allocator.
void* PropList::operator new(size_t size) { return size == sizeof(PropList) ? FreePropLists::take() : ::operator new(size); }

void PropList::operator delete(void* p, size_t size) {
  if (size == sizeof(PropList)) FreePropLists::give(p);
  else ::operator delete(p);
}

void* ArrayData::operator new(size_t size) {
  return size == sizeof(ArrayData) ? FreeArrayLists::take() : ::operator new(size);
}

void ArrayData::operator delete(void* p, size_t size) {
  if (size == sizeof(ArrayData)) FreeArrayLists::give(p);
  else ::operator delete(p);
}

// The collector's note of the record has to go before the memory does, or it would keep a pointer
// to a freed record.
void destroy_record(Record* r) {
  if (r->root_slot || r->gc_old) forget_possible_root(r);
  delete r;
}

bool heap_release_in_progress() { return t_releasing; }

void borrow_conflict(const char* message) { base::invariant_failed(message); }

StrData::StrData(std::string t) : text(std::move(t)) {
  // Eight bytes at a time: a byte with its top bit set is not ASCII, and one
  // whose next bit is clear as well (10xxxxxx) continues a scalar.
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const char* p = text.data();
  size_t n = text.size(), i = 0, continuing = 0;
  uint64_t tops = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    uint64_t high = w & kTops;
    // Eight ASCII bytes add nothing to either tally, so plain text costs one test per word.
    if (high == 0) continue;
    tops |= high;
    // The shift brings each byte's second bit under its top bit, so what remains marks the bytes
    // of the form 10xxxxxx. For 'é', bytes C3 A9, C3 has both bits set and drops out, A9 stays,
    // and one byte is counted as continuing.
    continuing += static_cast<size_t>(std::popcount(high & ~(w << 1)));
  }
  for (; i < n; ++i) {
    auto ch = static_cast<unsigned char>(p[i]);
    tops |= ch & 0x80;
    continuing += (ch & 0xC0) == 0x80;
  }
  ascii = tops == 0;
  // Every scalar has one byte that is not a continuation: 'né' is 3 bytes with 1 continuing, so 2
  // chars.
  chars = n - continuing;
}

// Takes the flag and the count as given, without a scan. The caller must pass values that match
// the text, as the concatenations do by combining those of the two parts.
StrData::StrData(std::string t, bool ascii_text, size_t char_count)
    : text(std::move(t)), ascii(ascii_text), chars(char_count) {}

// The index may be at most the number of scalars; that last value gives the byte length. The walk
// reads the text itself, so a pending join has to be written out first.
size_t StrData::byte_of_scalar(size_t index) const {
  // From the start or from the cursor, whichever is nearer (scalars begin at
  // every byte that is not a continuation byte 10xxxxxx).
  auto starts_scalar = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80; };
  size_t ch = 0, at = 0;
  // With the cursor at scalar 100, index 60 walks back 40 from it, while index 30 walks 30 from
  // the start instead of 70 back.
  if (index >= cursor_char / 2) {
    ch = cursor_char;
    at = cursor_byte;
  }
  while (ch < index) {
    ++at;
    while (at < text.size() && !starts_scalar(at)) ++at;
    ++ch;
  }
  while (ch > index) {
    --at;
    while (at > 0 && !starts_scalar(at)) --at;
    --ch;
  }
  // The position is remembered even though the method is const, so reading a text scalar by scalar
  // takes one step each time. Whoever changes the text must reset it, as add_text does.
  cursor_char = ch;
  cursor_byte = at;
  return at;
}

bool StrData::well_formed() const {
  if (ascii) return true;
  // 0 means not yet checked, 1 valid, 2 not valid. The scan runs once per text; add_text sets the
  // field back to 0.
  if (form_ == 0) form_ = base::utf8_valid(text) ? 1 : 2;
  return form_ == 1;
}

Rc<StrData> make_str(std::string_view text) { return make_rc<StrData>(std::string(text)); }

// Called once the strong count is 0. The outermost call runs the loop, and calls made while a
// payload is released only extend the queue. For a list a, b, c, releasing a's record queues b and
// returns, then the loop takes b, which queues c.
void drop_heap_cell(HeapCell* cell) {
  if (cell->root_slot || cell->gc_old) forget_possible_root(cell);
  cell->next_release = nullptr;
  if (t_release_tail) t_release_tail->next_release = cell;
  else t_release_head = cell;
  t_release_tail = cell;
  if (t_releasing) return;
  t_releasing = true;
  while (HeapCell* c = t_release_head) {
    t_release_head = c->next_release;
    // The next payload may append at once. With a stale tail the new cell would be linked behind
    // the one just taken out and be lost.
    if (!t_release_head) t_release_tail = nullptr;
    release_payload(c);
    // Tells sweep_weak_holds that a weak collection, WeakRef or registration has a dead cell to
    // deal with.
    if (c->weakly_held) t_weak_deaths = true;
    // All strong holds together own one weak count, given up here. An unpinned cell goes from 1 to
    // 0 and its memory returns to the pool; a cell pinned once goes from 2 to 1 and stays
    // readable, though its payload is gone.
    if (--c->weak == 0) {
      c->~HeapCell();
      FreeCells::give(c);
      --t_live_cells;
    }
  }
  t_releasing = false;
}

size_t live_heap_cells() { return t_live_cells; }

// Keeps the cell's memory readable but not its value alive: the payload still goes when the strong
// count reaches 0.
void pin_heap_cell(HeapCell* cell) { ++cell->weak; }

void unpin_heap_cell(HeapCell* cell) {
  // A living cell still has the weak count of its strong holds, so 0 is reached here only after
  // drop_heap_cell has released the payload. That is why only the memory is given back.
  if (--cell->weak != 0) return;
  cell->~HeapCell();
  FreeCells::give(cell);
  --t_live_cells;
}

void Value::reference_count_overflow() { base::invariant_failed("reference count overflow"); }

void Value::release_cell() { release_heap(bits_); }

void Value::release_heap(uint64_t bits) {
  HeapCell* c = reinterpret_cast<HeapCell*>(bits & 0x0000fffffffffff0ull);
  // A count that falls but stays above 0 may have lost the last hold from outside a cycle, so the
  // cell is noted for the collector. A root_slot other than 0 means it is noted already.
  if (--c->strong == 0) drop_heap_cell(c);
  // A cell that refers to no container is refused here, without the call:
  // a fresh promise is let go this way several times on every step of a
  // promise chain.
  else if (c->root_slot == 0 && (c->kind == HeapKind::Object || c->kind == HeapKind::Array ||
                                  c->kind == HeapKind::Function) && !refers_to_no_container(c))
    note_possible_root(c);
}

ValueKind Value::kind() const {
  if (is_number()) return ValueKind::Number;
  if (bits_ >= kHeapTag) {
    // Indexed by HeapKind, so the entries must stand in that enum's order; a new heap kind needs
    // its entry at the same position.
    static constexpr ValueKind kMap[] = {ValueKind::Str,      ValueKind::Symbol,     ValueKind::BigInt,
                                         ValueKind::Regex,    ValueKind::Function,   ValueKind::Native,
                                         ValueKind::Intrinsic, ValueKind::Array,     ValueKind::Object,
                                         ValueKind::Dom,      ValueKind::DomStyle,   ValueKind::DomClassList,
                                         ValueKind::DomDataset, ValueKind::CanvasCtx};
    return kMap[static_cast<uint8_t>(cell()->kind)];
  }
  switch (bits_) {
    case kUndefinedBits:
    // An uninitialized binding's word reaches no reader that asks its kind;
    // should one, it reads as undefined.
    case kUninitializedBits: return ValueKind::Undefined;
    case kNullBits: return ValueKind::Null;
    case kFalseBits:
    case kTrueBits: return ValueKind::Bool;
    default: malformed_value(bits_);
  }
}

const char* value_kind_name(ValueKind k) {
  // This table follows the order of ValueKind, which is not the order of the heap kinds in kind()
  // above. The index is not checked.
  static constexpr const char* kNames[] = {"Number", "BigInt", "Symbol", "Regex", "Str", "Bool", "Null",
                                           "Undefined", "Function", "Native", "Intrinsic", "Array", "Object",
                                           "Dom", "DomStyle", "DomClassList", "DomDataset", "CanvasCtx"};
  return kNames[static_cast<uint8_t>(k)];
}

std::string Value::kind_label() const { return std::string("kind=") + value_kind_name(kind()); }

const char* intrinsic_name(IntrinsicId id) {
  // The names must follow the order of IntrinsicId. The array's length is fixed by the count, so a
  // surplus name fails to compile, while a missing one leaves a null pointer at the end.
  static constexpr const char* kNames[kIntrinsicCount] = {
      "Map", "Filter", "ForEach", "Reduce", "Some", "Every", "Find", "FindIndex", "Sort", "ToSorted", "FlatMap",
      "ReduceRight", "FindLast", "FindLastIndex", "GroupBy", "ArrayFrom", "StrReplace", "StrReplaceAll",
      "ObjectKeys", "ObjectValues", "ObjectEntries", "JsonStringify", "JsonParse", "ReflectConstruct", "WasmCall",
      "FnCall", "FnApply", "FnBind", "Eval", "DispatchEvent", "PostMessage", "ElementClick", "HeadersForEach",
      "StreamRead", "DefineElement", "RemoveNode", "AppendChild", "CreateElement", "ArrayJoin", "GenNext",
      "GenReturn", "GenThrow", "IterMap", "IterFilter", "IterTake", "IterDrop", "IterFlatMap", "IterReduce",
      "IterToArray", "IterForEach", "IterSome", "IterEvery", "IterFind", "HIterNext", "IterFrom", "WasmExport"};
  auto i = static_cast<size_t>(id);
  return i < kIntrinsicCount ? kNames[i] : "?";
}

Value Value::from_rc_str(Rc<StrData> s) {
  HeapCell* c = allocate_cell(HeapKind::Str);
  // The size is read before leak() empties the handle. B repeats the byte length, so code that
  // grows the record in place has to update B too, as joined_str does.
  c->b = s->size();
  c->a = s.leak();
  return box_cell(c);
}
Value Value::from_str(std::string_view s) { return from_rc_str(make_str(s)); }
Value Value::from_string(std::string s) { return from_rc_str(make_rc<StrData>(std::move(s))); }
Value Value::from_char(char32_t cp) { return from_string(base::utf8_encode(cp)); }

// Each call makes a cell of its own, so two symbols made from the same text are still different
// cells.
Value Value::new_symbol_from_str(std::string_view key) {
  HeapCell* c = allocate_cell(HeapKind::Symbol);
  c->a = make_str(key).leak();
  return box_cell(c);
}

Value Value::new_bigint(i128 v) {
  HeapCell* c = allocate_cell(HeapKind::BigInt);
  // The unsigned form splits into two words without sign trouble: 2^64 + 5 is stored as B = 5 and
  // C = 1, and -1 as two words of all ones. bigint() puts them together again.
  auto u = static_cast<unsigned __int128>(v);
  c->b = static_cast<uint64_t>(u);
  c->c = static_cast<uint64_t>(u >> 64);
  return box_cell(c);
}

i128 Value::bigint() const {
  auto u = (static_cast<unsigned __int128>(cell()->c) << 64) | cell()->b;
  return static_cast<i128>(u);
}

Value Value::new_regex(Rc<RegexRecord> re) {
  HeapCell* c = allocate_cell(HeapKind::Regex);
  c->a = re.leak();
  return box_cell(c);
}

// The cell takes over both references; release_payload gives back the definition first and the
// environment second.
Value Value::new_function(Rc<FnDef> def, Rc<Env> env) {
  HeapCell* c = allocate_cell(HeapKind::Function);
  c->a = def.leak();
  c->b = reinterpret_cast<uint64_t>(env.leak());
  return box_cell(c);
}

Value Value::new_native(NativeFn fn) {
  HeapCell* c = allocate_cell(HeapKind::Native);
  c->a = reinterpret_cast<void*>(fn);
  return box_cell(c);
}

// The caller's reference to the record passes to the cell, with no count raised here. The extra
// word in C is not released.
Value Value::new_native_with_record(NativeFn fn, Record* owned, uint64_t word) {
  HeapCell* c = allocate_cell(HeapKind::Native);
  c->a = reinterpret_cast<void*>(fn);
  c->b = reinterpret_cast<uint64_t>(owned);
  c->c = word;
  return box_cell(c);
}

Value Value::new_intrinsic(IntrinsicId id) {
  HeapCell* c = allocate_cell(HeapKind::Intrinsic);
  c->intrinsic = static_cast<uint8_t>(id);
  return box_cell(c);
}

// The words are plain numbers, released with nothing; C stays the cell's
// deleted-name marks.
Value Value::new_intrinsic_with_words(IntrinsicId id, uint64_t first, uint64_t second) {
  HeapCell* c = allocate_cell(HeapKind::Intrinsic);
  c->intrinsic = static_cast<uint8_t>(id);
  c->a = reinterpret_cast<void*>(static_cast<uintptr_t>(first));
  c->b = second;
  return box_cell(c);
}

Value Value::new_array(std::vector<Value> items) {
  auto data = make_rc<ArrayData>();
  data->items = std::move(items);
  return from_array_rc(std::move(data));
}

Value Value::from_array_rc(Rc<ArrayData> items) {
  HeapCell* c = allocate_cell(HeapKind::Array);
  c->a = items.leak();
  return box_cell(c);
}

Value Value::new_dom_node(const dom::SharedDocument& doc, size_t node) {
  return new_document_wrapper(HeapKind::Dom, doc, node);
}
Value Value::new_window(const dom::SharedDocument& doc, size_t root) {
  Value v = new_document_wrapper(HeapKind::Dom, doc, root);
  // The mark is all that tells a window from the wrapper of its root node, as kind() reports Dom
  // for both.
  v.cell()->intrinsic = kWindowMark;
  return v;
}
Value Value::new_dom_style(const dom::SharedDocument& doc, size_t node) {
  return new_document_wrapper(HeapKind::DomStyle, doc, node);
}
Value Value::new_dom_class_list(const dom::SharedDocument& doc, size_t node) {
  return new_document_wrapper(HeapKind::DomClassList, doc, node);
}
Value Value::new_dom_dataset(const dom::SharedDocument& doc, size_t node) {
  return new_document_wrapper(HeapKind::DomDataset, doc, node);
}
Value Value::new_canvas_ctx(const dom::SharedDocument& doc, size_t node) {
  return new_document_wrapper(HeapKind::CanvasCtx, doc, node);
}

// Only for the cells made by new_document_wrapper: in other kinds B holds something else, and
// nothing here checks. The reference is good while the cell is alive.
const dom::SharedDocument& Value::dom_document() const {
  return *reinterpret_cast<const dom::SharedDocument*>(cell()->b);
}

Value Value::new_object() {
  // No entries: nothing to scan for accessors or marks.
  auto list = make_rc<PropList>();
  HeapCell* c = allocate_cell(HeapKind::Object);
  c->a = list.leak();
  return box_cell(c);
}

namespace {

Value object_over_entries(std::vector<std::pair<std::string, Value>> entries) {
  auto list = make_rc<PropList>();
  list->entries = std::move(entries);
  bool accessors = false;
  // Entries are stored as they come, so duplicate keys are not merged. The list is registered at
  // most once, at its first accessor or proxy key, but every key is tested for a write mark.
  for (const auto& entry : list->entries) {
    if (!accessors && is_accessor_or_proxy_key(entry.first)) {
      register_accessor_list(list.get());
      accessors = true;
    }
    if (is_write_mark_key(entry.first)) list->write_marks = true;
  }
  HeapCell* c = allocate_cell(HeapKind::Object);
  c->a = list.leak();
  return box_cell(c);
}

}  // namespace

Value Value::object_from_pairs(std::vector<std::pair<std::string, Value>> pairs) {
  return object_over_entries(std::move(pairs));
}

// Skips the key scan of object_over_entries. The caller must know that no key is an accessor,
// proxy or write mark key, since such a list would be neither registered nor marked.
Value Value::object_from_plain_pairs(std::vector<std::pair<std::string, Value>> pairs) {
  auto list = make_rc<PropList>();
  list->entries = std::move(pairs);
  HeapCell* c = allocate_cell(HeapKind::Object);
  c->a = list.leak();
  return box_cell(c);
}

Value Value::object_from_entries(std::vector<std::pair<Rc<StrData>, Value>> entries) {
  std::vector<std::pair<std::string, Value>> converted;
  converted.reserve(entries.size());
  // The key's text is copied because its record may be shared, while the value is moved. The text
  // is read directly, so a key must not be a pending join.
  for (auto& [key, value] : entries) converted.emplace_back(key->text, std::move(value));
  entries.clear();  // the key texts go before the object is made
  return object_over_entries(std::move(converted));
}

Value Value::object_from_iter(std::vector<std::pair<std::string_view, Value>> pairs) {
  std::vector<std::pair<std::string, Value>> converted;
  converted.reserve(pairs.size());
  // The views are copied into strings of their own, so the text they point to need not outlive the
  // call.
  for (auto& [key, value] : pairs) converted.emplace_back(std::string(key), std::move(value));
  return object_over_entries(std::move(converted));
}

}  // namespace js
