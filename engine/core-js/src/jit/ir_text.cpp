// The text form of the JIT's ops and of a translated loop.
#include <cmath>
#include <cstdio>

#include "base/debug_quote.h"
#include "jit/loop_ir.h"

namespace js {

namespace {

// Whole numbers keep a ".0" so the listing tells a number from a count.
std::string ir_number_text(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  // The bound keeps the text within the buffer: below 1e16, "%.1f" gives at most 16 digits, a
  // sign, the point and one decimal, 19 characters plus the terminator. So 3 prints as "3.0",
  // while 2.5 and 1e16 take the general number text below.
  if (d == std::trunc(d) && std::fabs(d) < 1e16) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", d);
    return buf;
  }
  return number_to_string(d);
}

}  // namespace

// The tag's number indexes the table, so the names must stand in the enum's order. A name too many
// fails to compile, but one too few leaves a null entry at the end, which jit_op_text would turn
// into a std::string.
const char* jit_op_name(JitOpTag tag) {
  static constexpr const char* kNames[kJitOpTagCount] = {
      "PushNum", "PushBool", "PushStrVal", "TypeOf", "LoadReg", "StoreReg", "DeclareReg", "DeclareLetReg", "Bin",
      "Neg", "BitNot", "Not", "IterArr", "GetIndex", "SetIndex", "ArrayPush", "SetProp", "GetProp", "MakeObject",
      "ArrayLen", "JumpIfFalseExit", "JumpIfFalseInner", "JumpInner", "Back", "Pop", "PopCompletion",
      "ClearCompletion", "Dup", "StrCharCodeAt", "MathCall", "LoadArg", "LoadLocal", "StoreLocal", "DeclareLocal",
      "PushUndef", "PopVal", "CallInline", "CallInlineRecv", "SelfCall", "LoadUpvalue", "LoadThisProp", "Nop",
      "ToNumeric", "Dup2", "Swap"};
  auto i = static_cast<size_t>(tag);
  return i < kJitOpTagCount ? kNames[i] : "?";
}

std::string jit_op_text(const JitOp& op) {
  std::string out = jit_op_name(op.tag);
  auto paren = [&](const std::string& fields) { out += "(" + fields + ")"; };
  switch (op.tag) {
    case JitOpTag::PushNum: paren(ir_number_text(op.num)); break;
    case JitOpTag::PushBool: paren(op.flag ? "true" : "false"); break;
    case JitOpTag::PushStrVal: paren(base::debug_quoted(op.text ? std::string_view(op.text->text) : "")); break;
    case JitOpTag::Bin: paren(binop_name(static_cast<BinOp>(op.flag))); break;
    // The flag is a uint8_t; to_string promotes it, so it prints as a decimal number and not as a
    // character.
    case JitOpTag::ToNumeric: paren(std::to_string(op.flag)); break;
    case JitOpTag::LoadReg:
    case JitOpTag::StoreReg:
    case JitOpTag::DeclareReg:
    case JitOpTag::DeclareLetReg:
    case JitOpTag::ArrayPush:
    case JitOpTag::SetProp:
    case JitOpTag::GetProp:
    case JitOpTag::ArrayLen:
    case JitOpTag::LoadArg:
    case JitOpTag::LoadLocal:
    case JitOpTag::StoreLocal:
    case JitOpTag::DeclareLocal:
    case JitOpTag::SelfCall:
    case JitOpTag::LoadUpvalue:
    case JitOpTag::LoadThisProp:
    case JitOpTag::Swap: paren(std::to_string(op.a)); break;
    case JitOpTag::JumpIfFalseInner:
    case JitOpTag::JumpInner: paren(std::to_string(op.target)); break;
    // Keys "x" and "y" with the flag set give MakeObject(["x", "y"], true); an op without a key
    // list prints [].
    case JitOpTag::MakeObject: {
      std::string list = "[";
      if (op.keys)
        for (size_t i = 0; i < op.keys->size(); ++i) list += (i ? ", " : "") + base::debug_quoted((*op.keys)[i]->text);
      paren(list + "], " + (op.flag ? "true" : "false"));
      break;
    }
    case JitOpTag::MathCall:
      out += " { method: " + std::to_string(op.a) + ", argc: " + std::to_string(op.b) + " }";
      break;
    case JitOpTag::CallInline:
      out += " { call: " + std::to_string(op.a) + ", argc: " + std::to_string(op.b) + " }";
      break;
    case JitOpTag::CallInlineRecv:
      out += " { call: " + std::to_string(op.a) + ", prop: " + std::to_string(op.b) + ", argc: " +
             std::to_string(op.c) + " }";
      break;
    // Ops without operands print as the bare name. A new tag that carries operands also lands
    // here, without them, until it gets a case above.
    default: break;
  }
  return out;
}

std::string translated_loop_listing(const TranslatedLoop& loop) {
  std::string out;
  for (size_t i = 0; i < loop.ops.size(); ++i) out += std::to_string(i) + " " + jit_op_text(loop.ops[i]) + "\n";
  // `marks` is compared by address only, to pick out the register table; the marks are then read
  // from the loop itself. Both var_regs and let_regs must therefore be at least as long as regs.
  auto names = [&](const char* label, const std::vector<std::string>& list, const std::vector<bool>* marks) {
    if (list.empty()) return;
    out += label;
    for (size_t i = 0; i < list.size(); ++i) {
      out += " " + base::debug_quoted(list[i]);
      if (marks == &loop.var_regs && loop.var_regs[i]) out += "(var)";
      if (marks == &loop.var_regs && loop.let_regs[i]) out += "(let)";
    }
    out += "\n";
  };
  // Operands in the op lines are positions in these tables, counted from 0: after regs: "i" "sum",
  // LoadReg(1) means "sum". An empty table leaves out its whole line, and written_names is not
  // printed.
  names("regs:", loop.regs, &loop.var_regs);
  names("props:", loop.prop_names, nullptr);
  names("math:", loop.math_names, nullptr);
  names("calls:", loop.call_names, nullptr);
  return out;
}

}  // namespace js
