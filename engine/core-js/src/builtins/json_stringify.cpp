// The JSON writer (ECMA-262 §25.5.2 JSON.stringify): SerializeJSONProperty
// for every member with an explicit stack of the open arrays and objects,
// written into one growing buffer. With a Vm the member reads, "toJSON" and
// the replacer run script; without one nothing does.
#include <cmath>
#include <unordered_set>

#include "base/utf8.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/json.h"
#include "js/number_text.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kWriteCircular = "TypeError: Converting circular structure to JSON";
constexpr std::string_view kWriteTooDeep = "RangeError: JSON nesting too deep";
// ECMA-262 §25.5.2.2 step 10: a BigInt (without a toJSON of its own) has no
// JSON text.
constexpr std::string_view kWriteBigInt = "TypeError: Do not know how to serialize a BigInt";
// The open containers a cycle check compares one by one; deeper ones are
// looked up in a set.
constexpr size_t kLinearCycleScan = 64;

constexpr char kHex[] = "0123456789abcdef";
// The writer's one buffer starts this large and grows by doubling.
constexpr size_t kInitialReserve = 1024;

void append_unit_escape(std::string& out, uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

bool is_container(const Value& v) { return v.is_array() || (v.is_object() && !is_callable(v)); }

// Wrapper objects of primitives (new Number(1), Object("s")) write as their
// primitive: Number and String wrappers through ToNumber and ToString, so a
// script valueOf or toString is heard.
Completion unwrapped(Vm* vm, Value v) {
  if (!v.is_object()) return Completion::normal(std::move(v));
  auto p = get_own(v, "__primitive__");
  if (!p || p->is_heap_kind(HeapKind::Symbol) || p->is_object()) return Completion::normal(std::move(v));
  if (!vm || !(p->is_number() || p->is_str())) return Completion::normal(std::move(*p));
  if (p->is_str()) return coerce_to_string(*vm, v);
  Completion prim = to_primitive(*vm, v, "number");
  if (prim.thrown) return prim;
  return Completion::normal(Value::number(prim.value.to_number()));
}

// A method a script put on BigInt.prototype, or undefined.
Value bigint_prototype_method(Vm& vm, std::string_view name) {
  auto ctor = vm.globals.find("BigInt");
  if (ctor == vm.globals.end() || !ctor->second.is_object()) return Value();
  auto proto = get_own(ctor->second, "prototype");
  if (!proto || !proto->is_object()) return Value();
  return get_own(*proto, name).value_or(Value());
}

class JsonWriter {
 public:
  JsonWriter(Vm* vm, const StringifyOptions& options) : vm_(vm), options_(options) {}

  Completion run(const Value& root) {
    out_.reserve(kInitialReserve);
    Value holder;
    if (vm_ && !options_.replacer.is_undefined()) holder = Value::object_from_plain_pairs({{"", root}});
    Value v;
    if (!resolve(holder, "", root, v)) return Completion::thrown_value(std::move(error_));
    if (!write_value(v)) {
      if (thrown_) return Completion::thrown_value(std::move(error_));
      return Completion::normal(Value());
    }
    while (!open_.empty()) {
      if (!step()) return Completion::thrown_value(std::move(error_));
    }
    return Completion::normal(Value::from_string(std::move(out_)));
  }

 private:
  struct Frame {
    Value container;
    Value source;  // a proxy's target, else the container
    bool is_array = false;
    bool wrote = false;
    size_t next = 0, length = 0;
    std::vector<std::string> keys;  // an object's member keys, stored form
  };

  bool fail(std::string_view message) {
    thrown_ = true;
    error_ = error_from_message(message);
    return false;
  }
  bool fail_with(Value thrown) {
    thrown_ = true;
    error_ = std::move(thrown);
    return false;
  }

  Completion call(const Value& fn, const Value& self, std::initializer_list<Value> args) {
    if (vm_) return call_function(*vm_, fn, self, args.begin(), args.size());
    return fn.native_fn()(self, args.begin(), args.size());
  }

  // "toJSON", the replacer and the unwrapping of one member's value.
  bool resolve(const Value& holder, std::string_view shown, Value value, Value& out) {
    if (value.is_heap() && (value.is_object() || value.is_array() || value.is_function() ||
                            value.is_heap_kind(HeapKind::BigInt))) {
      Value to_json;
      if (vm_ && value.is_heap_kind(HeapKind::BigInt)) {
        // A BigInt's methods are its prototype's: BigInt.prototype.toJSON.
        to_json = bigint_prototype_method(*vm_, "toJSON");
      } else if (vm_) {
        Completion m = read_member(*vm_, value, "toJSON");
        if (m.thrown) return fail_with(std::move(m.value));
        to_json = std::move(m.value);
      } else if (value.is_object()) {
        to_json = get_own(value, "toJSON").value_or(Value());
        if (!to_json.is_heap_kind(HeapKind::Native)) to_json = Value();
      }
      if (is_callable(to_json)) {
        Completion r = call(to_json, value, {Value::from_str(shown)});
        if (r.thrown && vm_) return fail_with(std::move(r.value));
        if (!r.thrown) value = std::move(r.value);  // without script, a failing toJSON is passed over
      }
    }
    if (vm_ && !options_.replacer.is_undefined()) {
      Completion r = call(options_.replacer, holder, {Value::from_str(shown), value});
      if (r.thrown) return fail_with(std::move(r.value));
      value = std::move(r.value);
    }
    Completion plain = unwrapped(vm_, std::move(value));
    if (plain.thrown) return fail_with(std::move(plain.value));
    out = std::move(plain.value);
    return true;
  }

  void newline_and_indent(size_t depth) {
    out_ += '\n';
    for (size_t i = 0; i < depth; ++i) out_ += options_.indent;
  }

  // Writes a resolved value: its text, or the opening of a container (which
  // the stack then fills). False: nothing to write, or a failure (thrown_).
  bool write_value(const Value& v) {
    switch (v.kind()) {
      case ValueKind::Null: out_ += "null"; return true;
      case ValueKind::Bool: out_ += v.as_bool() ? "true" : "false"; return true;
      case ValueKind::Number: {
        double d = v.as_number();
        if (d != d || std::isinf(d)) {
          out_ += "null";
        } else {
          char buf[kNumberTextMax];
          out_.append(buf, number_to_chars(d, buf));
        }
        return true;
      }
      case ValueKind::Str: json_quote(v.str(), out_); return true;
      case ValueKind::BigInt: return fail(kWriteBigInt);
      case ValueKind::Regex:
      case ValueKind::Dom:
      case ValueKind::DomStyle:
      case ValueKind::DomClassList:
      case ValueKind::DomDataset:
      case ValueKind::CanvasCtx: out_ += "{}"; return true;
      case ValueKind::Array:
      case ValueKind::Object:
        if (is_raw_json(v)) {
          out_ += get_own(v, "rawJSON").value_or(Value()).to_string();
          return true;
        }
        if (is_container(v)) return open(v);
        return false;
      default: return false;
    }
  }

  bool on_stack(const HeapCell* cell) const {
    size_t linear = std::min(open_.size(), kLinearCycleScan);
    for (size_t i = 0; i < linear; ++i)
      if (open_[i].container.cell() == cell) return true;
    return open_.size() > kLinearCycleScan && deep_.contains(cell);
  }

  bool open(const Value& v) {
    if (on_stack(v.cell())) return fail(kWriteCircular);
    if (open_.size() >= kJsonMaxDepth) return fail(kWriteTooDeep);
    Frame f;
    f.container = v;
    f.source = v;
    if (vm_ && is_proxy(v)) {
      if (!open_proxy(f)) return false;
    } else {
      if (v.is_object()) {
        if (auto target = get_own(v, "__proxy_target__")) f.source = *target;
      }
      f.is_array = f.source.is_array();
      if (f.is_array) f.length = f.source.array_data()->items.size();
      else f.keys = options_.keys ? *options_.keys : own_enumerable_keys(f.source);
    }
    if (!f.is_array) f.length = f.keys.size();
    out_ += f.is_array ? '[' : '{';
    if (open_.size() >= kLinearCycleScan) deep_.insert(v.cell());
    open_.push_back(std::move(f));
    return true;
  }

  // A proxy is an array when its target is one (IsArray); its length,
  // elements, keys and members are asked of its traps (ECMA-262 §25.5.2.5
  // SerializeJSONObject, §25.5.2.6 SerializeJSONArray).
  bool open_proxy(Frame& f) {
    const Value& v = f.container;
    if (Completion c = is_array_seen_through(v, f.is_array); c.thrown) return fail_with(std::move(c.value));
    if (!f.is_array) {
      if (options_.keys) {
        f.keys = *options_.keys;
        return true;
      }
      Completion c = enumerable_own_keys_of(v, f.keys);
      return c.thrown ? fail_with(std::move(c.value)) : true;
    }
    Completion c = length_of_array_like(*vm_, v, f.length);
    return c.thrown ? fail_with(std::move(c.value)) : true;
  }

  void close() {
    Frame& f = open_.back();
    if (f.wrote && !options_.indent.empty()) newline_and_indent(open_.size() - 1);
    out_ += f.is_array ? ']' : '}';
    if (open_.size() > kLinearCycleScan) deep_.erase(f.container.cell());
    open_.pop_back();
  }

  // The next member of the innermost open container (or its closing).
  bool step() {
    Frame& f = open_.back();
    if (f.next >= f.length) {
      close();
      return true;
    }
    size_t at = f.next++;
    Value container = f.container;  // script below may grow the stack
    Value raw;
    std::string key_text;
    std::string_view shown;
    if (f.is_array) {
      key_text = std::to_string(at);
      shown = key_text;
      if (vm_ && container.is_object()) {
        Completion r = read_member(*vm_, container, key_text);
        if (r.thrown) return fail_with(std::move(r.value));
        raw = std::move(r.value);
      } else if (vm_ && container.is_array() && array_hole_at(*container.array_data(), at)) {
        // A hole reads as script reads it (an accessor defined there).
        Completion r = read_index(*vm_, container, Value::number(static_cast<double>(at)));
        if (r.thrown) return fail_with(std::move(r.value));
        raw = std::move(r.value);
      } else {
        const std::vector<Value>& items = f.source.array_data()->items;
        if (at < items.size()) raw = items[at];
      }
    } else {
      key_text = f.keys[at];
      shown = shown_key(key_text);
      if (vm_) {
        Completion r = read_member(*vm_, container, key_text);
        if (r.thrown) return fail_with(std::move(r.value));
        raw = std::move(r.value);
      } else {
        raw = get_own(f.source, key_text).value_or(Value());
      }
    }
    Value v;
    if (!resolve(container, shown, std::move(raw), v)) return false;
    // The separator and key go first; a member that writes nothing is taken back.
    Frame& g = open_.back();
    size_t mark = out_.size();
    bool wrote_before = g.wrote;
    if (g.wrote) out_ += ',';
    if (!options_.indent.empty()) newline_and_indent(open_.size());
    if (!g.is_array) {
      json_quote(shown, out_);
      out_ += ':';
      if (!options_.indent.empty()) out_ += ' ';
    }
    g.wrote = true;
    if (write_value(v)) return true;
    if (thrown_) return false;
    if (g.is_array) {
      out_ += "null";
      return true;
    }
    out_.resize(mark);
    g.wrote = wrote_before;
    return true;
  }

  Vm* vm_;
  const StringifyOptions& options_;
  std::string out_;
  std::vector<Frame> open_;
  std::unordered_set<const HeapCell*> deep_;
  bool thrown_ = false;
  Value error_;
};

}  // namespace

bool is_raw_json(const Value& v) { return v.is_object() && has_own(v, kRawJsonSlot); }

void json_quote(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (i < text.size()) {
      auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++i;
    }
    out.append(text.substr(run, i - run));
    if (i >= text.size()) break;
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      // A surrogate's three-byte form (WTF-8) is written as its escape.
      if (b == 0xED && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0 &&
          (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
        uint32_t unit = 0xD000 | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                        (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        append_unit_escape(out, unit);
        i += 3;
        continue;
      }
      size_t next = i;
      char32_t cp = base::utf8_next(text, next);
      if (cp == base::kReplacementChar && text.substr(i, next - i) != "\xEF\xBF\xBD") base::utf8_append(out, cp);
      else out.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    ++i;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: append_unit_escape(out, b);
    }
  }
  out += '"';
}

std::string json_quote(std::string_view text) {
  std::string out;
  json_quote(text, out);
  return out;
}

Completion json_stringify_with_callbacks(Vm* vm, const Value& value, const StringifyOptions& options) {
  return JsonWriter(vm, options).run(value);
}

std::optional<std::string> json_stringify_value(const Value& value, std::string_view indent) {
  StringifyOptions options;
  options.indent = std::string(indent);
  Completion c = JsonWriter(nullptr, options).run(value);
  if (c.thrown || !c.value.is_str()) return std::nullopt;
  return std::string(c.value.str());
}

}  // namespace js
