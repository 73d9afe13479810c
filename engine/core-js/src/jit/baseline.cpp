// The baseline tier's run of one loop. Each iteration works on copies of the
// registers and holds its heap writes in small buffers; the back edge
// commits them. A value or a situation the tier does not handle abandons the
// iteration: nothing it did is applied, and the interpreter runs it again.
#include "jit/baseline.h"

#include <cmath>

#include "base/numeric.h"
#include "js/builtins.h"
#include "js/interp_ops.h"
#include "js/object.h"
#include "js/vm.h"
#include "jit/register_binding.h"

namespace js {

namespace {

constexpr size_t kMaxPending = 64;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
// The longest string a concatenation may make (the interpreter's limit).
constexpr size_t kMaxConcatBytes = size_t{1} << 30;

struct PendingElement {
  Value array;
  uint64_t index;
  Value value;
};
struct PendingPush {
  Value array;
  Value value;
};
struct PendingProperty {
  Value object;
  uint16_t prop;
  Value value;
};

// Neither an object nor anything whose conversion could run script.
bool plain_primitive(const Value& v) { return v.is_number() || v.is_str() || v.is_bool() || v.is_nullish(); }

// An element index the interpreter reads in place: a whole number in
// [0, 2^32 - 1), -0 included.
bool number_element_index(const Value& key, uint64_t& index) {
  if (!key.is_number()) return false;
  int64_t i = element_index_of(key);
  if (i < 0) return false;
  index = static_cast<uint64_t>(i);
  return true;
}

struct BaselineRun {
  const TranslatedLoop& loop;
  Vm& vm;
  Env& env;
  BoundRegisters bound;
  std::vector<Value> regs;  // the running iteration's
  Value committed_completion, completion;
  std::vector<Value> stack;
  std::vector<PendingElement> elements;
  std::vector<PendingPush> pushes;
  std::vector<PendingProperty> properties;
  std::vector<uint32_t> ic;
  NativeFn char_code_at = nullptr;
  uint64_t iterations = 0;

  BaselineRun(const TranslatedLoop& l, Vm& v, Env& e, BoundRegisters b, Value entry_completion)
      : loop(l), vm(v), env(e), bound(std::move(b)), committed_completion(std::move(entry_completion)),
        ic(l.prop_names.size(), kNoPosition) {
    stack.reserve(8);
  }

  Value pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  }
  const Value& top() const {
    static const Value kUndefined;
    return stack.empty() ? kUndefined : stack.back();
  }

  BaselineOutcome finish(BaselineOutcome::Status status, Value value) {
    jit_write_back_registers(loop.regs, bound.values, bound.bindings, vm.globals, env);
    return {status, std::move(value), iterations};
  }
  BaselineOutcome hand_back() { return finish(BaselineOutcome::HandedBack, std::move(committed_completion)); }

  void start_iteration() {
    regs = bound.values;
    completion = committed_completion;
    stack.clear();
    elements.clear();
    pushes.clear();
    properties.clear();
  }

  void commit() {
    for (PendingElement& w : elements) {
      ArrayData& data = *w.array.array_data();
      Value old;  // released once the borrow has ended
      WriteBorrow writing(data.borrow);
      if (w.index >= data.items.size()) data.items.resize(w.index + 1);
      old = std::move(data.items[w.index]);
      data.items[w.index] = std::move(w.value);
    }
    for (PendingPush& w : pushes) {
      ArrayData& data = *w.array.array_data();
      WriteBorrow writing(data.borrow);
      data.items.push_back(std::move(w.value));
    }
    for (PendingProperty& w : properties) set_property(w.object, loop.prop_names[w.prop], std::move(w.value));
    bound.values.swap(regs);
    committed_completion = std::move(completion);
    ++iterations;
  }

  // The position of an own key (its value may be undefined), through the
  // name's position hint.
  std::optional<size_t> own_position(const PropList& list, uint16_t prop) {
    const std::string& name = loop.prop_names[prop];
    uint32_t hint = ic[prop];
    if (hint < list.entries.size() && list.entries[hint].first == name) return hint;
    for (size_t i = 0; i < list.entries.size(); ++i) {
      if (list.entries[i].first == name) {
        if (i < kNoPosition) ic[prop] = static_cast<uint32_t>(i);
        return i;
      }
    }
    return std::nullopt;
  }

  const PendingProperty* pending_property(const PropList* list, uint16_t prop) const {
    for (size_t i = properties.size(); i-- > 0;)
      if (properties[i].object.props() == list && properties[i].prop == prop) return &properties[i];
    return nullptr;
  }

  // An own data property that is not undefined, as the interpreter's member
  // read finds it when the object has no proxy and no getter; none refuses.
  std::optional<Value> read_property(const Value& object, uint16_t prop) {
    const PropList* list = object.props();
    if (const PendingProperty* w = pending_property(list, prop)) return w->value;
    if (accessor_flag() && in_accessor_set(list)) return std::nullopt;
    std::optional<size_t> at = own_position(*list, prop);
    if (!at || list->entries[*at].second.is_undefined()) return std::nullopt;
    return list->entries[*at].second;
  }

  // A plain own write: no proxy, accessor or write mark on the object, and
  // no prototype whose setter a new key could meet.
  bool write_property(const Value& object, uint16_t prop, Value v) {
    PropList& list = *object.props();
    if (list.write_marks || (accessor_flag() && in_accessor_set(&list))) return false;
    if (properties.size() >= kMaxPending) return false;
    if (!own_position(list, prop) && !pending_property(&list, prop) && get_prototype(object)) return false;
    properties.push_back({object, prop, std::move(v)});
    return true;
  }

  bool pushes_pending_to(const ArrayData* data) const {
    for (const PendingPush& w : pushes)
      if (w.array.array_data() == data) return true;
    return false;
  }
  bool elements_pending_to(const ArrayData* data) const {
    for (const PendingElement& w : elements)
      if (w.array.array_data() == data) return true;
    return false;
  }

  std::optional<Value> read_element(const Value& array, uint64_t index) const {
    const ArrayData* data = array.array_data();
    for (size_t i = elements.size(); i-- > 0;)
      if (elements[i].array.array_data() == data && elements[i].index == index) return elements[i].value;
    size_t length = data->items.size();
    if (index >= length) {
      uint64_t k = index - length, seen = 0;
      for (const PendingPush& w : pushes) {
        if (w.array.array_data() != data) continue;
        if (seen++ == k) return w.value;
      }
      return Value();
    }
    return data->items[index];
  }

  double array_length(const Value& array) const {
    const ArrayData* data = array.array_data();
    uint64_t length = data->items.size();
    for (const PendingElement& w : elements)
      if (w.array.array_data() == data && w.index + 1 > length) length = w.index + 1;
    for (const PendingPush& w : pushes)
      if (w.array.array_data() == data) ++length;
    return static_cast<double>(length);
  }

  // The binary operators on values that need no conversion that could run
  // script: numbers, strings, booleans, undefined and null, as the
  // interpreter's Bin computes them. None hands back.
  std::optional<Value> binary(BinOp op, Value left, Value right) {
    if (left.is_number() && right.is_number()) return number_op(op, left.as_number(), right.as_number());
    if (op == BinOp::StrictEq || op == BinOp::StrictNe) return binary_op(op, std::move(left), std::move(right));
    if (!plain_primitive(left) || !plain_primitive(right)) return std::nullopt;
    if (op == BinOp::Add && (left.is_str() || right.is_str())) {
      if (left.is_str() && right.is_str() && left.str_record()->size() + right.str_record()->size() > kMaxConcatBytes)
        return std::nullopt;
      Value out = binary_op(op, std::move(left), std::move(right));
      if (out.is_str() && out.str_record()->size() > kMaxConcatBytes) return std::nullopt;
      return out;
    }
    return binary_op(op, std::move(left), std::move(right));
  }

  std::optional<Value> char_code(const Value& text, const Value& position) {
    if (!text.is_str() || !position.is_number()) return std::nullopt;
    if (!char_code_at) {
      Value method = get_member(text, "charCodeAt");
      if (!method.is_heap_kind(HeapKind::Native)) return std::nullopt;
      char_code_at = method.native_fn();
    }
    Completion c = char_code_at(text, &position, 1);
    if (c.thrown) return std::nullopt;
    return std::move(c.value);
  }

  Value object_literal(const JitOp& op) {
    size_t k = op.keys->size();
    size_t base = stack.size() - k;
    if (op.flag) {
      std::vector<std::pair<std::string, Value>> pairs;
      pairs.reserve(k);
      for (size_t i = 0; i < k; ++i) pairs.emplace_back((*op.keys)[i]->text, std::move(stack[base + i]));
      stack.resize(base);
      return Value::object_from_plain_pairs(std::move(pairs));
    }
    Value object = Value::new_object();
    for (size_t i = 0; i < k; ++i) set_property(object, (*op.keys)[i]->text, std::move(stack[base + i]));
    stack.resize(base);
    return object;
  }

  BaselineOutcome run();
};

BaselineOutcome BaselineRun::run() {
  const std::vector<JitOp>& ops = loop.ops;
  const size_t count = ops.size();
  const uint64_t limit = vm.step_limit;
  start_iteration();
  size_t pc = 0;
  while (true) {
    if (pc >= count) std::abort();  // a translated loop ends with Back
    if (++vm.steps > limit && limit != 0)
      return finish(BaselineOutcome::Threw, error_from_message("execution step limit exceeded"));
    const JitOp& op = ops[pc];
    switch (op.tag) {
      case JitOpTag::PushNum: stack.push_back(Value::number(op.num)); break;
      case JitOpTag::PushBool: stack.push_back(Value::boolean(op.flag != 0)); break;
      case JitOpTag::PushStrVal: stack.push_back(Value::from_rc_str(op.text)); break;
      case JitOpTag::PushUndef: stack.emplace_back(); break;
      case JitOpTag::TypeOf: {
        Value v = pop();
        stack.push_back(intern_str(type_of(v)));
        break;
      }
      case JitOpTag::LoadReg: stack.push_back(regs.at(op.a)); break;
      case JitOpTag::StoreReg:
        if (stack.empty()) stack.emplace_back();
        regs.at(op.a) = stack.back();
        break;
      case JitOpTag::DeclareReg:
      case JitOpTag::DeclareLetReg: regs.at(op.a) = pop(); break;
      case JitOpTag::Bin: {
        if (stack.size() >= 2 && stack[stack.size() - 2].is_number() && stack.back().is_number()) {
          double b = stack.back().as_number();
          stack.pop_back();
          stack.back() = number_op(static_cast<BinOp>(op.flag), stack.back().as_number(), b);
          break;
        }
        Value right = pop();
        Value left = pop();
        std::optional<Value> out = binary(static_cast<BinOp>(op.flag), std::move(left), std::move(right));
        if (!out) return hand_back();
        stack.push_back(std::move(*out));
        break;
      }
      case JitOpTag::Neg:
        if (stack.empty() || !stack.back().is_number()) return hand_back();
        stack.back() = Value::number(-stack.back().as_number());
        break;
      case JitOpTag::BitNot:
        if (stack.empty() || !stack.back().is_number()) return hand_back();
        stack.back() = Value::number(~base::to_int32(stack.back().as_number()));
        break;
      case JitOpTag::Not:
        if (stack.empty()) stack.emplace_back();
        stack.back() = Value::boolean(!stack.back().to_boolean());
        break;
      case JitOpTag::ToNumeric: {
        if (stack.empty()) stack.emplace_back();
        Value& v = stack.back();
        if (!v.is_number()) return hand_back();
        if (op.flag == kIncrement) v.overwrite_plain_with_number(v.as_number() + 1);
        else if (op.flag == kDecrement) v.overwrite_plain_with_number(v.as_number() - 1);
        break;
      }
      case JitOpTag::IterArr: {
        const Value& v = top();
        if (!(v.is_nullish() || v.is_str() || v.is_array())) return hand_back();
        if (stack.empty()) stack.emplace_back();
        break;
      }
      case JitOpTag::GetIndex: {
        Value key = pop();
        Value receiver = pop();
        uint64_t index = 0;
        if (receiver.is_array() && number_element_index(key, index)) {
          std::optional<Value> v = read_element(receiver, index);
          stack.push_back(std::move(*v));
          break;
        }
        if (receiver.is_str() && number_element_index(key, index)) {
          stack.push_back(get_index(receiver, key));
          break;
        }
        return hand_back();
      }
      case JitOpTag::SetIndex: {
        Value v = pop();
        Value key = pop();
        Value receiver = pop();
        uint64_t index = 0;
        if (!receiver.is_array() || !number_element_index(key, index)) return hand_back();
        // Past the element cap the interpreter raises its RangeError.
        if (index >= kMaxArrayLength) return hand_back();
        if (elements.size() >= kMaxPending || pushes_pending_to(receiver.array_data())) return hand_back();
        elements.push_back({std::move(receiver), index, v});
        stack.push_back(std::move(v));
        break;
      }
      case JitOpTag::ArrayPush: {
        size_t n = op.a;
        if (stack.size() < n + 1) return hand_back();
        const Value& receiver = stack[stack.size() - n - 1];
        if (!receiver.is_array()) return hand_back();
        const ArrayData* data = receiver.array_data();
        // Named properties might hold an own "push".
        if (data->named.is_object() || elements_pending_to(data)) return hand_back();
        if (pushes.size() + n > kMaxPending) return hand_back();
        Value array = receiver;
        for (size_t i = stack.size() - n; i < stack.size(); ++i) pushes.push_back({array, std::move(stack[i])});
        stack.resize(stack.size() - n - 1);
        stack.push_back(Value::number(array_length(array)));
        break;
      }
      case JitOpTag::SetProp: {
        Value v = pop();
        Value object = pop();
        if (!object.is_object() || !write_property(object, op.a, v)) return hand_back();
        stack.push_back(std::move(v));
        break;
      }
      case JitOpTag::GetProp: {
        Value object = pop();
        if (!object.is_object()) return hand_back();
        std::optional<Value> v = read_property(object, op.a);
        if (!v) return hand_back();
        stack.push_back(std::move(*v));
        break;
      }
      case JitOpTag::ArrayLen: {
        Value v = pop();
        if (v.is_array()) {
          stack.push_back(Value::number(array_length(v)));
        } else if (v.is_str()) {
          stack.push_back(Value::number(static_cast<double>(v.str_record()->chars)));
        } else if (v.is_object()) {
          std::optional<Value> length = read_property(v, op.a);
          if (!length) return hand_back();
          stack.push_back(std::move(*length));
        } else {
          return hand_back();
        }
        break;
      }
      case JitOpTag::MakeObject:
        if (stack.size() < op.keys->size()) return hand_back();
        stack.push_back(object_literal(op));
        break;
      case JitOpTag::JumpIfFalseExit:
        if (!top().to_boolean()) return finish(BaselineOutcome::Exit, std::move(committed_completion));
        break;
      case JitOpTag::JumpIfFalseInner:
        if (!top().to_boolean()) {
          pc = op.target;
          continue;
        }
        break;
      case JitOpTag::JumpInner: pc = op.target; continue;
      case JitOpTag::Back:
        // A body that leaves values behind is not one the tier keeps in step.
        if (!stack.empty()) return hand_back();
        commit();
        start_iteration();
        pc = 0;
        continue;
      case JitOpTag::Pop:
        if (!stack.empty()) stack.pop_back();
        break;
      case JitOpTag::PopCompletion: completion = pop(); break;
      case JitOpTag::ClearCompletion: completion = Value(); break;
      case JitOpTag::Dup: stack.push_back(top()); break;
      case JitOpTag::Dup2:
        if (stack.size() < 2) stack.insert(stack.begin(), 2 - stack.size(), Value());
        stack.push_back(stack[stack.size() - 2]);
        stack.push_back(stack[stack.size() - 2]);
        break;
      case JitOpTag::Swap: {
        size_t sink = op.a;
        if (stack.size() >= sink + 2) {
          if (sink == 0) std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
          else std::rotate(stack.end() - 2 - static_cast<ptrdiff_t>(sink), stack.end() - 2, stack.end() - 1);
        }
        break;
      }
      case JitOpTag::StrCharCodeAt: {
        Value position = pop();
        Value text = pop();
        std::optional<Value> code = char_code(text, position);
        if (!code) return hand_back();
        stack.push_back(std::move(*code));
        break;
      }
      case JitOpTag::Nop: break;
      // Calls run inline once their callees are resolved before the run;
      // until then they are the interpreter's.
      case JitOpTag::MathCall:
      case JitOpTag::CallInline:
      case JitOpTag::CallInlineRecv:
      default: return hand_back();
    }
    ++pc;
  }
}

}  // namespace

BaselineOutcome jit_run_baseline(const TranslatedLoop& loop, Vm& vm, Env& env, Value completion) {
  std::optional<BoundRegisters> bound = jit_bind_registers(loop, vm.globals, env);
  if (!bound) return {BaselineOutcome::HandedBack, std::move(completion)};
  BaselineRun run(loop, vm, env, std::move(*bound), std::move(completion));
  return run.run();
}

}  // namespace js
