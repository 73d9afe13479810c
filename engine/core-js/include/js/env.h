#pragma once
#include <algorithm>
// Lexical environments: name-keyed binding maps chained to their parents. A
// function activation (and a root) has flag 1; blocks and with-scopes flag 0.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "js/value.h"

namespace js {

// FNV-1a over the name's bytes: binding names are short identifiers, where it
// beats the standard hash and needs no seed.
constexpr uint64_t binding_name_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// A binding name with its hash, worked out once: stored keys keep theirs, and a
// walk hashes the name it looks for once for every map on the chain.
struct BindingName {
  std::string_view text;
  uint64_t hash;
  explicit constexpr BindingName(std::string_view t) : text(t), hash(binding_name_hash(t)) {}
  // A name whose hash was worked out earlier (instructions carry theirs).
  constexpr BindingName(std::string_view t, uint64_t h) : text(t), hash(h) {}
};
struct BindingKey {
  std::string text;
  uint64_t hash;
  BindingKey(std::string_view t) : text(t), hash(binding_name_hash(t)) {}  // NOLINT: names convert
  BindingKey(std::string_view t, uint64_t h) : text(t), hash(h) {}
  BindingKey(const char* t) : BindingKey(std::string_view(t)) {}       // NOLINT
  BindingKey(const std::string& t) : BindingKey(std::string_view(t)) {}  // NOLINT
};
struct BindingHash {
  using is_transparent = void;
  size_t operator()(const BindingKey& k) const { return k.hash; }
  size_t operator()(const BindingName& k) const { return k.hash; }
  size_t operator()(std::string_view k) const { return binding_name_hash(k); }
  size_t operator()(const std::string& k) const { return binding_name_hash(k); }
  size_t operator()(const char* k) const { return binding_name_hash(k); }
};
struct BindingEq {
  using is_transparent = void;
  static std::string_view text_of(const BindingKey& k) { return k.text; }
  static std::string_view text_of(const BindingName& k) { return k.text; }
  static std::string_view text_of(std::string_view k) { return k; }
  static std::string_view text_of(const std::string& k) { return k; }
  static std::string_view text_of(const char* k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return text_of(a) == text_of(b);
  }
};
using BindingMap = std::unordered_map<BindingKey, Value, BindingHash, BindingEq>;

// Names are short identifiers: compared word by word after the length.
[[gnu::always_inline]] inline bool same_binding_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_text_bytes(a.data(), b.data(), a.size());
}

// One clock for the order in which properties of a global object were
// made, shared by its bindings and what script set on a window.
uint64_t next_global_property_serial();

// How page script made a global binding (ECMA-262 §9.1.1.4): a var or
// function declaration (a property of the global object that `delete`
// refuses), an assignment to an unbound name in sloppy code (a property
// `delete` takes away), or a top-level let, const or class (a binding only,
// no property of the global object).
enum class ScriptGlobal : uint8_t { Declared, Assigned, Lexical };
struct ScriptGlobalNote {
  ScriptGlobal made_by;
  uint64_t serial;  // next_global_property_serial() when it was made
  bool constant = false;  // a top-level const
};

// Makes the value of a global bound as made-on-first-read, from its name
// and the tag it was bound with.
using LazyGlobalMaker = Value (*)(std::string_view name, uint32_t tag);

// The global binding map. Its entries stay where they are until erased, so a
// name instruction may remember the entry it found; erasing or clearing
// moves the generation on, which forgets every remembered entry. While
// `notes_script_names` is on (page script runs), the names script makes are
// noted with how they were made; the realm's own (built-ins, interfaces)
// carry no note.
//
// A name may be bound with its value still to make (`bind_lazy`): the entry
// is there from the start (counted, listed, erased, replaced like any
// other) and holds a word no script value has until something reads it.
// Every way in that can read a value (find, operator[], at, iteration)
// makes the pending values first, in place, so no reader sees the word and
// a remembered entry stays where it was. The map is inherited privately so
// that no way in around these exists.
class GlobalBindings : private BindingMap {
 public:
  using BindingMap::const_iterator;
  using BindingMap::iterator;
  using BindingMap::key_type;
  using BindingMap::mapped_type;
  using BindingMap::value_type;

  using BindingMap::contains;
  using BindingMap::count;
  using BindingMap::emplace;
  using BindingMap::empty;
  using BindingMap::end;
  using BindingMap::insert_or_assign;
  using BindingMap::reserve;
  using BindingMap::size;
  using BindingMap::try_emplace;

  template <class K>
  iterator find(const K& k) {
    iterator it = BindingMap::find(k);
    if (pending_ && it != BindingMap::end()) make_pending(it->first, it->second);
    return it;
  }
  template <class K>
  const_iterator find(const K& k) const {
    const_iterator it = BindingMap::find(k);
    if (pending_ && it != BindingMap::end()) make_pending(it->first, const_cast<Value&>(it->second));
    return it;
  }
  Value& operator[](const BindingKey& k) { return made(*BindingMap::try_emplace(k).first); }
  Value& operator[](BindingKey&& k) { return made(*BindingMap::try_emplace(std::move(k)).first); }
  Value& at(const BindingKey& k) {
    iterator it = find(k);
    if (it == BindingMap::end()) throw std::out_of_range("GlobalBindings::at");
    return it->second;
  }
  const Value& at(const BindingKey& k) const {
    const_iterator it = find(k);
    if (it == BindingMap::end()) throw std::out_of_range("GlobalBindings::at");
    return it->second;
  }
  iterator begin() {
    make_all_pending();
    return BindingMap::begin();
  }
  const_iterator begin() const {
    make_all_pending();
    return BindingMap::begin();
  }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Binds `name` (replacing what it had) to the value `maker` gives for it
  // and `tag` (below kMaxLazyTag), made when the entry is first read. One
  // maker serves a map.
  static constexpr uint32_t kMaxLazyTag = 1u << 20;
  void bind_lazy(std::string_view name, LazyGlobalMaker maker, uint32_t tag = 0) {
    lazy_maker_ = maker;
    BindingMap::insert_or_assign(BindingKey(name), Value::from_bits(kPendingBits | (tag & (kMaxLazyTag - 1))));
    ++pending_;
  }
  // Whether `name` is bound with its value still to make (nothing is made).
  bool holds_pending(std::string_view name) const {
    if (!pending_) return false;
    const_iterator it = BindingMap::find(name);
    return it != BindingMap::end() && is_pending(it->second);
  }
  // How many entries may still hold a value to make (an upper bound: an
  // entry replaced or erased before it was read still counts).
  size_t pending_count() const { return pending_; }

  uint64_t generation() const { return generation_; }
  template <class K>
  auto erase(K&& k) {
    ++generation_;
    if constexpr (std::is_convertible_v<const K&, std::string_view>)
      if (!script_names_.empty()) script_names_.erase(std::string(std::string_view(k)));
    return BindingMap::erase(std::forward<K>(k));
  }
  void clear() noexcept {
    ++generation_;
    script_names_.clear();
    pending_ = 0;
    BindingMap::clear();
  }
  // Trades contents with another map (a frame's realm entered or left). Both
  // move past every generation either had, so no remembered entry of one is
  // taken for the other's.
  void swap_contents(GlobalBindings& other) noexcept {
    BindingMap::swap(other);
    script_names_.swap(other.script_names_);
    std::swap(notes_script_names, other.notes_script_names);
    std::swap(pending_, other.pending_);
    std::swap(lazy_maker_, other.lazy_maker_);
    generation_ = other.generation_ = std::max(generation_, other.generation_) + 1;
  }
  // Notes a name script bound just now; a declaration takes over the note
  // of a name bound before (an assignment never does).
  void note_script_name(std::string_view name, ScriptGlobal made_by, bool constant = false) {
    if (!notes_script_names || name.starts_with("__")) return;
    auto [it, added] = script_names_.try_emplace(std::string(name), ScriptGlobalNote{made_by, 0});
    if (added) it->second.serial = next_global_property_serial();
    else if (made_by != ScriptGlobal::Assigned) it->second.made_by = made_by;
    if (made_by != ScriptGlobal::Assigned) it->second.constant = constant;
  }
  const ScriptGlobalNote* script_name(std::string_view name) const {
    if (script_names_.empty()) return nullptr;
    auto it = script_names_.find(name);
    return it == script_names_.end() ? nullptr : &it->second;
  }
  template <class F>
  void for_each_script_name(F&& f) const {
    for (const auto& [name, note] : script_names_) f(std::string_view(name), note);
  }
  bool notes_script_names = false;
  // The entries of "globalThis" (the global object) and "Object", which
  // every read that misses asks for: found once and remembered while the
  // generation stands. None while the name is unbound.
  const Value* global_this_entry() const { return remembered_entry(global_this_, "globalThis"); }
  const Value* object_constructor_entry() const { return remembered_entry(object_ctor_, "Object"); }
  // Whether "Object" is bound with its value still to make; asks without
  // making it, from its remembered entry once found.
  bool object_constructor_pending() const {
    if (!pending_) return false;
    if (!object_ctor_unmade_.entry || object_ctor_unmade_.generation != generation_) {
      const_iterator it = BindingMap::find(std::string_view("Object"));
      if (it == BindingMap::end()) return false;
      object_ctor_unmade_.entry = &it->second;
      object_ctor_unmade_.generation = generation_;
    }
    return is_pending(*object_ctor_unmade_.entry);
  }

 private:
  // Not a word any value has (a reader that met one would stop on a
  // malformed value): the maker has yet to run, for the tag in the low bits.
  static constexpr uint64_t kPendingBits = 0x7ffc000000100000ull;
  static bool is_pending(const Value& v) { return (v.bits() & ~uint64_t{kMaxLazyTag - 1}) == kPendingBits; }
  void make_pending(const BindingKey& key, Value& v) const {
    if (is_pending(v)) [[unlikely]] {
      v = lazy_maker_(key.text, static_cast<uint32_t>(v.bits() & (kMaxLazyTag - 1)));
      --pending_;
    }
  }
  Value& made(value_type& entry) const {
    if (pending_) make_pending(entry.first, entry.second);
    return entry.second;
  }
  void make_all_pending() const {
    if (!pending_) return;
    for (auto& entry : static_cast<const BindingMap&>(*this)) make_pending(entry.first, const_cast<Value&>(entry.second));
    pending_ = 0;
  }
  mutable size_t pending_ = 0;
  LazyGlobalMaker lazy_maker_ = nullptr;

  // A remembered entry belongs to the map that found it: a copy or a move
  // starts without one, and the map moved from forgets its own.
  struct RememberedEntry {
    mutable const Value* entry = nullptr;
    mutable uint64_t generation = 0;
    RememberedEntry() = default;
    RememberedEntry(const RememberedEntry&) {}
    RememberedEntry(RememberedEntry&& o) noexcept { o.entry = nullptr; }
    RememberedEntry& operator=(const RememberedEntry&) {
      entry = nullptr;
      return *this;
    }
    RememberedEntry& operator=(RememberedEntry&& o) noexcept {
      entry = o.entry = nullptr;
      return *this;
    }
  };
  const Value* remembered_entry(const RememberedEntry& r, std::string_view name) const {
    if (r.entry && r.generation == generation_) return r.entry;
    auto it = find(name);
    if (it == end()) return nullptr;
    r.entry = &it->second;
    r.generation = generation_;
    return r.entry;
  }
  RememberedEntry global_this_, object_ctor_, object_ctor_unmade_;
  uint64_t generation_ = 1;
  std::unordered_map<std::string, ScriptGlobalNote, BindingHash, BindingEq> script_names_;
};

// The bindings of one scope, in the order they were bound: the first eight
// (a call's parameters, a block's lets) inside the scope record itself, the
// rest in blocks that double in size and never move, so a binding keeps its
// place and its address for the record's life. A position is a hint a name
// cache may keep: checking one slot answers for a scope of any size. Past
// eight names a hash index over all positions serves lookups by name. The
// entries share their name texts with the code that binds them (hashes worked
// out there), so making and dropping a small scope costs one allocation and
// no copy of a name.
class ScopeBindings {
 public:
  static constexpr size_t kFlatLimit = 8;
  struct Entry {
    Rc<StrData> name;
    uint64_t hash;
    Value value;
  };
  ScopeBindings() = default;
  ScopeBindings(ScopeBindings&& o) noexcept;
  ScopeBindings& operator=(ScopeBindings&&) = delete;
  ~ScopeBindings() {
    if (count_) clear();
  }
  bool empty() const { return count_ == 0; }
  size_t size() const { return spill_ ? spill_->count : count_; }
  Value* find(const BindingName& name) {
    if (spill_) [[unlikely]]
      return find_indexed(name);
    for (uint32_t i = 0; i < count_; ++i) {
      Entry& e = flat(i);
      if (e.hash == name.hash && same_text(e.name->text, name.text)) return &e.value;
    }
    return nullptr;
  }
  const Value* find(const BindingName& name) const { return const_cast<ScopeBindings*>(this)->find(name); }
  // The position of a name (a hint a cache may keep), or -1.
  int32_t position_of(const BindingName& name) const {
    if (spill_) [[unlikely]]
      return indexed_position_of(name);
    for (uint32_t i = 0; i < count_; ++i) {
      const Entry& e = const_cast<ScopeBindings*>(this)->flat(i);
      if (e.hash == name.hash && same_text(e.name->text, name.text)) return static_cast<int32_t>(i);
    }
    return -1;
  }
  // The binding at one of the first eight positions when it is the name's.
  // `text` is the name's record in the code: the entry that shares it
  // matches at once. Kept to one test and one slot: it sits on the
  // interpreter's name-read path.
  [[gnu::always_inline]] Value* find_at(uint32_t at, const BindingName& name, const StrData* text) {
    if (at >= count_) return nullptr;
    return entry_if_named(flat(at), name, text);
  }
  // The same when the entry shares `text` itself (no hash or text compare):
  // the hit of a name instruction in the binding scope it last found.
  [[gnu::always_inline]] Value* find_shared_at(uint32_t at, const StrData* text) {
    if (at >= count_) return nullptr;
    Entry& e = flat(at);
    return e.name.get() == text ? &e.value : nullptr;
  }
  // The same for a position past them.
  Value* find_spilled_at(uint32_t at, const BindingName& name, const StrData* text) {
    if (!spill_ || at < kFlatLimit || at >= spill_->count) return nullptr;
    return entry_if_named(spilled(at), name, text);
  }
  // Adds a name that is not bound here yet; `hash` is the name's
  // binding_name_hash.
  [[gnu::always_inline]] void add(StrData* name, uint64_t hash, Value v) {
    if (count_ < kFlatLimit) [[likely]] {
      new (flat_entries() + count_) Entry{Rc<StrData>::share(name), hash, std::move(v)};
      ++count_;
      return;
    }
    add_spilled(name, hash, std::move(v));
  }
  // Every binding with its name, in binding order.
  template <class F>
  void for_each_binding(F&& f) const {
    auto* self = const_cast<ScopeBindings*>(this);
    for (uint32_t i = 0; i < count_; ++i) f(std::string_view(self->flat(i).name->text), self->flat(i).value);
    if (spill_)
      for (uint32_t i = kFlatLimit; i < spill_->count; ++i)
        f(std::string_view(self->spilled(i).name->text), self->spilled(i).value);
  }
  template <class F>
  void for_each_value(F&& f) const {
    auto* self = const_cast<ScopeBindings*>(this);
    for (uint32_t i = 0; i < count_; ++i) f(self->flat(i).value);
    if (spill_)
      for (uint32_t i = kFlatLimit; i < spill_->count; ++i) f(self->spilled(i).value);
  }
  // Inline: every call's scope record runs it when it goes.
  void clear() {
    if (spill_) [[unlikely]]
      drop_spilled();
    for (uint32_t i = count_; i-- > 0;) flat_entries()[i].~Entry();
    count_ = 0;
  }

 private:
  // Block k holds positions [8 << k, 16 << k); 29 blocks reach 2^32.
  static constexpr unsigned kFlatBits = 3;
  static_assert(kFlatLimit == size_t{1} << kFlatBits);
  static constexpr unsigned kSpillBlocks = 32 - kFlatBits;
  struct Spill {
    uint32_t count = kFlatLimit;  // all entries, the flat ones too
    Entry* blocks[kSpillBlocks] = {};
    // Open addressing: position + 1 per slot, 0 for none; a power of two
    // in size, at most half full.
    std::vector<uint32_t> index;
    unsigned index_shift = 64;
  };
  [[gnu::always_inline]] static bool same_text(std::string_view a, std::string_view b) { return same_binding_text(a, b); }
  Entry* flat_entries() { return reinterpret_cast<Entry*>(flat_); }
  [[gnu::always_inline]] Entry& flat(uint32_t i) { return flat_entries()[i]; }
  [[gnu::always_inline]] static unsigned block_of(uint32_t at) {
    return static_cast<unsigned>(31 - __builtin_clz(at)) - kFlatBits;
  }
  [[gnu::always_inline]] Entry& spilled(uint32_t at) {
    unsigned k = block_of(at);
    return spill_->blocks[k][at - (uint32_t{kFlatLimit} << k)];
  }
  Entry& entry(uint32_t at) { return at < kFlatLimit ? flat(at) : spilled(at); }
  [[gnu::always_inline]] static Value* entry_if_named(Entry& e, const BindingName& name, const StrData* text) {
    if (e.name.get() == text) return &e.value;
    return e.hash == name.hash && same_text(e.name->text, name.text) ? &e.value : nullptr;
  }
  size_t index_slot(uint64_t hash) const;
  Value* find_indexed(const BindingName& name);
  int32_t indexed_position_of(const BindingName& name) const;
  void index_position(uint32_t at);
  void rebuild_index(size_t slots);
  void add_spilled(StrData* name, uint64_t hash, Value v);
  void drop_spilled();
  uint32_t count_ = 0;  // flat entries; kFlatLimit once entries spill
  alignas(Entry) unsigned char flat_[kFlatLimit * sizeof(Entry)];
  Spill* spill_ = nullptr;  // past kFlatLimit entries
};

struct Env final : Record {
  Env() : Record(TraceKind::Scope) {}
  // Scope records come and go with every call: freed ones are kept on a
  // per-thread list for the next.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  ScopeBindings map;
  mutable BorrowState borrow;
  Rc<Env> parent;
  uint8_t flag = 0;
  bool is_with = false;
  Value with_object;

  static Rc<Env> new_root();
  static Rc<Env> new_child(const Rc<Env>& parent, uint8_t flag) {
    auto e = make_rc<Env>();
    e->parent = parent;
    e->flag = flag;
    return e;
  }
  static Rc<Env> new_with_scope(const Rc<Env>& parent, Value object);
  // Adds the binding, or replaces its value when the name is bound here.
  void declare(std::string_view name, Value v);
  // The same for a name text shared with the code (its hash worked out there).
  void declare(StrData* name, uint64_t hash, Value v);
  // This map's own binding, without walking to the parents.
  std::optional<Value> own_binding(std::string_view name) const;
};

// Copies into a linked arguments object's indices the values the
// activation's parameters hold now (see interp/arguments_object.h).
void copy_linked_parameters(Env& env, PropList& list);

// Walks outward; object scopes answer from their with-object first (own
// property, else the first non-undefined one along its prototype chain).
std::optional<Value> env_lookup(const Env* env, std::string_view name);
// Binding maps only; `hops` receives the parent steps to the binding.
std::optional<Value> env_resolve(const Env* env, std::string_view name, uint32_t& hops);
// Binding maps only, nearest binding; used by direct eval.
std::optional<Value> env_lookup_declared(const Env* env, std::string_view name);
// Exactly `depth` parent steps, then that one map; a short chain is a miss.
std::optional<Value> env_lookup_at_depth(const Env* env, uint32_t depth, std::string_view name);
// True when some map (or with-object that has the name) took the write; a
// with-object takes it as an own property.
bool env_assign(Env* env, std::string_view name, const Value& v);
bool env_assign_at_depth(Env* env, uint32_t depth, std::string_view name, const Value& v);
// On a miss `hops` is that of the last environment walked.
bool env_assign_resolve(Env* env, std::string_view name, const Value& v, uint32_t& hops);

}  // namespace js
