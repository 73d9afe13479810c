// The structured clone (HTML §2.7.3 StructuredSerialize/Deserialize on one
// thread): a deep copy of arrays and objects walked with an explicit work
// list, so page input never decides native stack depth, and a memo by
// source cell, so cycles and shared parts come out shared. Binary data is
// copied (one copy per source byte buffer, which views that shared a buffer
// share again); Blobs keep viewing their bytes. Functions, symbols and DOM
// handles fail with a DataCloneError.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "interp/member_access.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/realm.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/web_data.h"

namespace js {

namespace {

struct CloneFrame {
  Value source;
  Value copy;
  size_t next = 0;
  std::vector<std::string> non_enumerable;  // own keys an object marks so
};

constexpr std::string_view kNonEnumMark = "__nonenum_";

// Property attribute marks: a clone's properties are plain data properties
// (HTML §2.7.3 copies own enumerable properties), so the marks stay behind.
bool attribute_mark(std::string_view key) {
  return key.starts_with(kNonEnumMark) || key.starts_with("__nonwritable_") || key.starts_with("__noconf_") ||
         key.starts_with("__enum_");
}

std::vector<std::string> non_enumerable_keys(const Value& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.props()->entries)
    if (key.starts_with(kNonEnumMark) && value.to_boolean()) out.emplace_back(key.substr(kNonEnumMark.size()));
  return out;
}

bool is_dom_handle(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Dom:
    case ValueKind::DomStyle:
    case ValueKind::DomClassList:
    case ValueKind::DomDataset:
    case ValueKind::CanvasCtx: return true;
    default: return false;
  }
}

bool has_hidden_key(const Value& object) {
  for (const auto& [key, value] : object.props()->entries)
    if (key.starts_with("__")) return true;
  return false;
}

enum class LinkRule : uint8_t { Clone, Drop, Share };

// Whether a prototype holds script functions (a class's or a literal's);
// the built-in prototypes (Date, Map, Set, the errors) hold natives only.
bool script_made(const Value& prototype) {
  if (!prototype.is_object()) return true;
  for (const auto& [key, value] : prototype.props()->entries)
    if (value.is_function()) return true;
  return false;
}

// The hidden keys that tie an object to its prototype and constructors. A
// clone of an instance of a script class is a plain object of its own data
// (HTML §2.7.3: ordinary objects keep only their own properties), so links
// to script functions go; a built-in constructor's link (an error class) is
// kept as the same value, so the clone is still an instance of it.
LinkRule link_rule(std::string_view key, const Value& value) {
  if (key == "__proto_override__") return script_made(value) ? LinkRule::Drop : LinkRule::Share;
  if (key == "__protolink__") return LinkRule::Drop;
  if (key == "__ctorchain__") {
    if (!value.is_array()) return LinkRule::Share;
    for (const Value& link : value.array_data()->items)
      if (link.is_function()) return LinkRule::Drop;
    return LinkRule::Share;
  }
  return LinkRule::Clone;
}

// Whether an own property of an instance of a script class holds one of
// its methods: this engine puts a class's methods on each instance, where
// the language has them on the prototype, which a clone leaves behind. (An
// own function field of such an instance is left behind the same way.)
bool inherited_method(const Value& object, std::string_view, const Value& value) {
  if (!value.is_function()) return false;
  return has_own(object, "__protolink__");
}

class Cloner {
 public:
  explicit Cloner(CloneMemo& memo) : memo_(memo) {}

  Completion run(const Value& root) {
    Value out;
    if (std::optional<Completion> failed = place(root, out)) return *failed;
    while (!stack_.empty()) {
      const size_t top = stack_.size() - 1;
      Value source = stack_[top].source;  // the stack may grow below
      if (source.is_array()) {
        const std::vector<Value>& items = source.array_data()->items;
        if (stack_[top].next >= items.size()) {
          stack_.pop_back();
          continue;
        }
        const size_t at = stack_[top].next++;
        const Value& item = items[at];
        Value copy = stack_[top].copy;
        // A hole stays a hole (HTML §2.7.3 copies only the array's own properties).
        if (array_hole_at(*source.array_data(), at)) {
          ArrayData& target = *copy.array_data();
          target.items.emplace_back();
          mark_array_holes(target, at, at + 1);
          continue;
        }
        if (is_callable(item)) return fail("function");
        Value cloned;
        if (std::optional<Completion> failed = place(item, cloned)) return *failed;
        copy.array_data()->items.push_back(std::move(cloned));
        continue;
      }
      const auto& entries = source.props()->entries;
      size_t& next = stack_[top].next;
      const std::vector<std::string>& hidden = stack_[top].non_enumerable;
      while (next < entries.size() &&
             (link_rule(entries[next].first, entries[next].second) == LinkRule::Drop ||
              attribute_mark(entries[next].first) ||
              inherited_method(source, entries[next].first, entries[next].second) ||
              (!hidden.empty() && std::find(hidden.begin(), hidden.end(), entries[next].first) != hidden.end())))
        ++next;
      if (next >= entries.size()) {
        stack_.pop_back();
        continue;
      }
      const auto& [key, value] = entries[next++];
      Value copy = stack_[top].copy;
      Value cloned;
      if (value.is_heap_kind(HeapKind::Native) || value.is_heap_kind(HeapKind::Intrinsic) ||
          link_rule(key, value) == LinkRule::Share) {
        cloned = value;  // built-in methods are shared, not cloned
      } else if (std::optional<Completion> failed = place(value, cloned)) {
        return *failed;
      }
      append_property(copy, key, std::move(cloned));
    }
    return Completion::normal(std::move(out));
  }

 private:
  static Completion fail(std::string_view what) { return Completion::thrown_value(data_clone_error(what)); }

  static void append_property(const Value& object, const std::string& key, Value v) {
    // A fresh object holds each key once: plain keys go straight in.
    if (key.starts_with("__get_") || key.starts_with("__set_") || key.starts_with("@@"))
      set_property(object, key, std::move(v));
    else
      object.props()->entries.emplace_back(key, std::move(v));
  }

  // The clone of `v` into `out`; containers not yet seen get an empty copy
  // and a frame on the work list. A failure is returned.
  std::optional<Completion> place(const Value& v, Value& out) {
    switch (v.kind()) {
      case ValueKind::Number:
      case ValueKind::Undefined:
      case ValueKind::Null:
      case ValueKind::Bool:
      case ValueKind::Str:
      case ValueKind::BigInt: out = v; return std::nullopt;
      case ValueKind::Symbol: return fail("Symbol");
      case ValueKind::Regex: {
        const RegexRecord* source = v.regex();
        auto fresh = make_rc<RegexRecord>();
        fresh->source = source->source;
        fresh->flags = source->flags;
        fresh->compiled = source->compiled;
        out = Value::new_regex(std::move(fresh));  // lastIndex starts at 0
        return std::nullopt;
      }
      case ValueKind::Function:
      case ValueKind::Native:
      case ValueKind::Intrinsic: return fail("function");
      case ValueKind::Array: break;
      // A promise holds state no clone can carry (HTML §2.7.3: an object
      // with internal slots of a kind not listed is refused).
      case ValueKind::Object:
        if (v.props()->promise) return fail("#<Promise>");
        break;
      default:
        if (is_dom_handle(v)) return fail("DOM handle");
        out = v;
        return std::nullopt;
    }
    if (auto seen = memo_.clones.find(v.cell()); seen != memo_.clones.end()) {
      out = seen->second;
      return std::nullopt;
    }
    if (v.is_array()) {
      out = Value::new_array({});
      out.array_data()->items.reserve(v.array_data()->items.size());
      remember(v, out);
      stack_.push_back({v, out, 0, {}});
      return std::nullopt;
    }
    if (has_hidden_key(v)) {
      std::optional<Completion> failed;
      if (std::optional<Value> special = clone_platform_object(v, failed)) {
        if (failed) return failed;
        out = std::move(*special);
        remember(v, out);
        return std::nullopt;
      }
    }
    out = Value::new_object();
    out.props()->entries.reserve(v.props()->entries.size());
    remember(v, out);
    std::vector<std::string> hidden = has_hidden_key(v) ? non_enumerable_keys(v) : std::vector<std::string>{};
    if (has_own(v, "__errname__")) keep_error_members(out, hidden);
    stack_.push_back({v, out, 0, std::move(hidden)});
    return std::nullopt;
  }

  void remember(const Value& source, const Value& copy) { memo_.clones.emplace(source.cell(), copy); }

  // An error's name, message, cause and stack go with it though they are
  // not enumerable (HTML §2.7.3 serializes an Error's name and message),
  // and stay so on the copy.
  static void keep_error_members(const Value& copy, std::vector<std::string>& hidden) {
    for (std::string_view member : {"name", "message", "cause", "stack"}) {
      auto at = std::find(hidden.begin(), hidden.end(), member);
      if (at == hidden.end()) continue;
      hidden.erase(at);
      copy.props()->entries.emplace_back(std::string(kNonEnumMark) + std::string(member), Value::boolean(true));
    }
  }

  // One copy of a source byte buffer per clone operation.
  Rc<ByteBuffer> copied_buffer(ByteBuffer* source, std::optional<Completion>& failed) {
    if (auto done = memo_.transferred.find(source); done != memo_.transferred.end()) return done->second;
    if (auto done = buffers_.find(source); done != buffers_.end()) return done->second;
    Rc<ByteBuffer> copy = allocate_byte_buffer(source->size());
    if (!copy) {
      failed = throw_error(kBufferAllocationFailed);
      return {};
    }
    if (source->size()) std::memcpy(copy->data(), source->data(), source->size());
    buffers_.emplace(source, copy);
    return copy;
  }

  // Blobs, ArrayBuffers, typed arrays and DataViews; none for other objects.
  std::optional<Value> clone_platform_object(const Value& v, std::optional<Completion>& failed) {
    if (is_blob(v)) return clone_blob(v);
    if (is_array_buffer(v)) {
      ByteBuffer* source = buffer_of(v);
      if (!source) return array_buffer_from_bytes({});
      Rc<ByteBuffer> copy = copied_buffer(source, failed);
      if (failed) return Value();
      return make_array_buffer_over(std::move(copy));
    }
    TypedArrayBuffer view = typed_array_view_buffer(v);
    if (view.kind != TypedArrayKind::None && view.buffer) {
      // The view's clone is over its buffer's clone: views sharing a buffer
      // share one, and a transferred buffer's clone is the one they get.
      Value buffer_object = get_own(v, "buffer").value_or(Value());
      Value buffer_clone;
      if (auto seen = buffer_object.is_object() ? memo_.clones.find(buffer_object.cell()) : memo_.clones.end();
          seen != memo_.clones.end()) {
        buffer_clone = seen->second;
      } else {
        Rc<ByteBuffer> copy = copied_buffer(view.buffer.get(), failed);
        if (failed) return Value();
        buffer_clone = make_array_buffer_over(std::move(copy));
        if (buffer_object.is_object()) remember(buffer_object, buffer_clone);
      }
      const Value given[3] = {buffer_clone, Value::number(static_cast<double>(view.byte_offset)),
                              Value::number(static_cast<double>(view.length))};
      Completion made = typed_array_construct(view.kind, given, 3);
      if (made.thrown) failed = made;
      return made.value;
    }
    if (std::optional<DataViewInfo> info = data_view_info(v)) {
      ByteBuffer* source = buffer_of(v);
      std::vector<uint8_t> bytes;
      if (source) bytes.assign(source->data(), source->data() + source->size());
      return make_data_view(bytes_table_insert(std::move(bytes)), info->byte_offset, info->byte_length);
    }
    return std::nullopt;
  }

  CloneMemo& memo_;
  std::vector<CloneFrame> stack_;
  std::unordered_map<const ByteBuffer*, Rc<ByteBuffer>> buffers_;
};

}  // namespace

Value data_clone_error(std::string_view what) {
  return new_dom_exception("DataCloneError", std::string(what) + " could not be cloned");
}

Completion structured_clone(const Value& value, CloneMemo& memo) { return Cloner(memo).run(value); }

namespace {

// The options' transfer list (HTML §2.7.5 StructuredSerializeWithTransfer
// steps 1-4): ArrayBuffers only, each once and not detached; each gets its
// clone, a new buffer holding its bytes, before the value is cloned.
std::optional<Completion> prepare_transfers(const Value& options, CloneMemo& memo, std::vector<Value>& out) {
  if (options.is_nullish()) return std::nullopt;
  if (!options.is_object_type()) return throw_error("TypeError: structuredClone: the options must be an object");
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  Completion list = read_member(*vm, options, "transfer");
  if (list.thrown) return list;
  if (list.value.is_undefined()) return std::nullopt;
  if (!list.value.is_object_type()) return throw_error("TypeError: structuredClone: the transfer list is not iterable");
  CollectedValues items = collect_iterable(*vm, list.value);
  if (items.thrown) return Completion::thrown_value(items.error);
  for (const Value& item : items.values) {
    if (!item.is_object_type()) return throw_error("TypeError: structuredClone: a transferable must be an object");
    ByteBuffer* buffer = is_array_buffer(item) ? buffer_of(item) : nullptr;
    if (!buffer || buffer->external()) return Completion::thrown_value(data_clone_error("A transferable"));
    if (memo.transferred.count(buffer)) return Completion::thrown_value(data_clone_error("A duplicate transferable"));
    if (buffer->detached()) return Completion::thrown_value(data_clone_error("A detached ArrayBuffer"));
    Rc<ByteBuffer> moved = buffer->resizable() ? allocate_resizable_byte_buffer(buffer->size(), buffer->max_size())
                                               : allocate_byte_buffer(buffer->size());
    if (!moved) return throw_error(kBufferAllocationFailed);
    if (buffer->size()) std::memcpy(moved->data(), buffer->data(), buffer->size());
    memo.clones.emplace(item.cell(), make_array_buffer_over(moved));
    memo.transferred.emplace(buffer, std::move(moved));
    out.push_back(item);
  }
  return std::nullopt;
}

}  // namespace

// structuredClone(value, { transfer }): the transferred buffers are
// detached once the clone is made.
Completion structured_clone_global(const Value&, const Value* args, size_t argc) {
  CloneMemo memo;
  std::vector<Value> transferred;
  if (std::optional<Completion> failed = prepare_transfers(arg_at(args, argc, 1), memo, transferred)) return *failed;
  Completion c = structured_clone(arg_at(args, argc, 0), memo);
  if (c.thrown) return c;
  for (const Value& buffer : transferred) (void)detach_array_buffer(buffer);
  return c;
}

Value structured_clone_function() { return Value::new_native(structured_clone_global); }

void install_structured_clone(GlobalBindings& globals) { globals["structuredClone"] = structured_clone_function(); }

}  // namespace js
