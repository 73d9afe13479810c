// Text listings of compiled code.
#include "base/debug_quote.h"
#include "js/bytecode.h"

namespace js {

namespace {

std::string bigint_digits(i128 v) { return Value::new_bigint(v).to_string(); }

// A null string prints as the bare word none, so callers can pass an optional name without
// checking it first.
std::string quoted(const StrData* s) { return s ? base::debug_quoted(s->text) : std::string("none"); }

// The opcode decides which accessor is read and what small and n mean, so a case must match how
// its opcode is encoded. An empty result tells instruction_text to print the name alone.
std::string operands(const Op& op) {
  switch (op.op) {
    case OpCode::PushNum: return number_to_string(op.num());
    case OpCode::PushBigInt: return bigint_digits(op.big());
    case OpCode::PushRegex: return base::debug_quoted("/" + op.regex()->source + "/" + op.regex()->flags);
    case OpCode::PushBool: return op.small ? "true" : "false";
    case OpCode::Declare: return quoted(op.text()) + (op.small == kDeclareIfMissing ? " if-missing" : "");
    case OpCode::ToNum: {
      static constexpr const char* kModes[] = {"", "numeric", "increment", "decrement", "string"};
      // Mode 0 is an empty string and prints nothing, and 2 prints increment. Values from 5 up are
      // printed as numbers, which keeps the index inside the table.
      return op.small < 5 ? kModes[op.small] : std::to_string(op.small);
    }
    case OpCode::Dup: return op.small == kDupTwo ? "two" : "";
    case OpCode::Swap: return op.small ? "sink " + std::to_string(op.small) : std::string();
    case OpCode::PushStr:
    case OpCode::Load:
    case OpCode::LoadOrUndefined:
    case OpCode::DeclareLet:
      return quoted(op.text()) + (op.small == kDeclareUninitialized ? " uninitialized" : "");
    case OpCode::Store:
    case OpCode::GetMember:
    case OpCode::SetMember:
    case OpCode::DeleteMember: return quoted(op.text());
    case OpCode::Bin: return binop_name(static_cast<BinOp>(op.small));
    case OpCode::JumpIfFalse:
    case OpCode::JumpIfNotNullish:
    case OpCode::Jump:
    case OpCode::PushHandler:
    case OpCode::JumpThroughFinally:
    case OpCode::PushFinally: return "->" + std::to_string(op.n);
    // Only the function's one-line summary is embedded. debug_listing never walks instructions, so
    // nested functions cannot make the listing recurse.
    case OpCode::MakeFunction: return op.fn()->debug_listing();
    case OpCode::Call:
    case OpCode::CallMethod:
    // The name is optional here and is tested first, because quoted would turn a missing one into
    // none. With n at 2 and no name the operand is just 2.
    case OpCode::New: return std::to_string(op.n) + (op.text() ? " " + quoted(op.text()) : std::string());
    case OpCode::MakeArray:
    case OpCode::DirectEval: return std::to_string(op.n);
    case OpCode::MakeArraySpread: {
      std::string out = "[";
      for (size_t i = 0; i < op.list()->flags.size(); ++i) out += (i ? "," : "") + std::to_string(op.list()->flags[i]);
      return out + "]";
    }
    case OpCode::MakeObject:
    case OpCode::MakeObjectSpread: {
      std::string out = "[";
      for (size_t i = 0; i < op.list()->keys.size(); ++i) {
        if (i) out += ",";
        // kinds is read at the index of keys, so it must be at least as long. Only Named entries
        // read their key; a named, a computed and a spread entry give the quoted key, then
        // computed,spread.
        switch (op.list()->kinds[i]) {
          case PropKind::Named: out += quoted(op.list()->keys[i].get()); break;
          case PropKind::Computed: out += "computed"; break;
          case PropKind::Spread: out += "spread"; break;
        }
      }
      return out + "]";
    }
    // An opcode without a case lists as its name only, so a new one with operands needs a case
    // above for them to show.
    default: return {};
  }
}

template <class Product>
const char* tier_cell_state(const TierCell<Product>* cell) {
  // The null test must come first, as the state is read through the pointer. Any state other than
  // NotTried or Rejected counts as present.
  if (!cell || cell->state == TierCell<Product>::State::NotTried) return "not tried";
  return cell->state == TierCell<Product>::State::Rejected ? "rejected" : "present";
}

}  // namespace

// params must be non-null, while call_names, code and name may be null.
std::string FnDef::debug_listing() const {
  std::string out = "FnDef { params: [";
  for (size_t i = 0; i < params->size(); ++i) out += (i ? ", " : "") + base::debug_quoted((*params)[i]);
  out += "]";
  // The top-level names the call binds with the parameters.
  if (call_names && !call_names->locals.empty()) {
    out += ", locals: [";
    for (size_t i = 0; i < call_names->locals.size(); ++i)
      out += (i ? ", " : "") + base::debug_quoted(call_names->locals[i].first->text);
    out += "]";
  }
  out += ", entry: " + std::to_string(entry);
  out += ", code: ";
  out += code ? "own" : "main";
  out += ", props: ";
  // The property table is reached only after the is_object test; anything else counts as 0.
  out += props.is_object() ? std::to_string(props.props()->entries.size()) : "0";
  out += std::string(", is_async: ") + (is_async ? "true" : "false");
  out += std::string(", is_generator: ") + (is_generator ? "true" : "false");
  out += std::string(", is_arrow: ") + (is_arrow ? "true" : "false");
  out += std::string(", sloppy: ") + (sloppy ? "true" : "false");
  out += ", hot: " + std::to_string(hot);
  out += std::string(", fast: ") + tier_cell_state(fast.get());
  out += std::string(", native_entry: ") + tier_cell_state(native_entry.get());
  out += ", name: " + quoted(name.get()) + " }";
  return out;
}

std::string instruction_text(const Op& op) {
  std::string out = opcode_name(op.op);
  std::string args = operands(op);
  if (!args.empty()) out += " " + args;
  return out;
}

std::string code_listing(const CodeVec& code) {
  std::string out;
  for (size_t i = 0; i < code.ops.size(); ++i) out += std::to_string(i) + " " + instruction_text(code.ops[i]) + "\n";
  for (const LineEntry& l : code.lines) out += "line " + std::to_string(l.line) + " @" + std::to_string(l.index) + "\n";
  return out;
}

}  // namespace js
