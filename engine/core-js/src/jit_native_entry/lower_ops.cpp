// Operator lowerings shared by the native tiers: the binary operators on
// numbers and the ToInt32 / ToUint32 conversion (ECMA-262 §7.1.6, §7.1.7),
// inline within the 32-bit range and through the runtime helper outside it.
#include "jit_native_entry/native_entry.h"

namespace js {

using machine::FloatCC;
using machine::Type;

// Emits a range test with a quick path and a helper path that meet in a new block. The builder is
// left in that block, so the caller's next instructions go there and not where it started.
machine::Value jit_lower_to_int32(machine::FunctionBuilder& b, machine::FuncRef helper, machine::Value x,
                                  bool is_signed) {
  // 1-2. In range when lo < x < hi (ordered), so NaN never is.
  machine::Value lo = b.f64const(is_signed ? -2147483649.0 : -1.0);
  // Both limits are exclusive and lie one past the integer range, so fractions at the edge still
  // pass: 2147483647.5 is below 2147483648 and truncates to 2147483647.
  machine::Value hi = b.f64const(is_signed ? 2147483648.0 : 4294967296.0);
  machine::Value above = b.fcmp(FloatCC::Greater, x, lo);
  machine::Value below = b.fcmp(FloatCC::Less, x, hi);
  // The quick conversion below is computed for every input, before the branch. It saturates, so an
  // input out of range gives a value that is simply not used.
  machine::Value in_range = b.band(above, below);
  // 3. The truncation toward zero.
  machine::Value fast = is_signed ? b.fcvt_to_sint_sat(Type::I32, x) : b.fcvt_to_uint_sat(Type::I32, x);
  // 4-6. The join takes the fast value or the helper's.
  machine::Block join = b.create_block();
  machine::Value result = b.append_block_param(join, Type::I32);
  machine::Block slow = b.create_block();
  b.brif(in_range, join, {fast}, slow, {});
  b.switch_to_block(slow);
  std::optional<machine::Value> converted = b.call(helper, {x});
  // The constant is there only for a call that yields no value, so that the join always receives
  // its argument.
  b.jump(join, {converted ? *converted : b.iconst(Type::I32, 0)});
  b.switch_to_block(join);
  return result;
}

// Some operators need several blocks, so the builder may stand in another block afterwards; the
// caller must go on from there. The boolean flag of the result tells it which type to record.
LoweredBinop jit_lower_binop(machine::FunctionBuilder& b, BinOp op, machine::Value a, machine::Value c,
                             const BinopHelpers& helpers) {
  auto call2 = [&](machine::FuncRef f) {
    std::optional<machine::Value> r = b.call(f, {a, c});
    return LoweredBinop{r ? *r : b.f64const(0), false};
  };
  auto compare = [&](FloatCC cc) { return LoweredBinop{b.fcmp(cc, a, c), true}; };
  auto int_result = [&](machine::Value i32, bool is_unsigned) {
    return LoweredBinop{is_unsigned ? b.fcvt_from_uint(i32) : b.fcvt_from_sint(i32), false};
  };
  switch (op) {
    case BinOp::Add: return {b.fadd(a, c), false};
    case BinOp::Sub: return {b.fsub(a, c), false};
    case BinOp::Mul: return {b.fmul(a, c), false};
    case BinOp::Div: return {b.fdiv(a, c), false};
    case BinOp::Rem: {
      // Whole numbers from 1 to 2^31 - 1 take the integer remainder inline
      // (fmod's result there); everything else calls the helper.
      machine::Value ia = b.fcvt_to_sint_sat(Type::I32, a), ic = b.fcvt_to_sint_sat(Type::I32, c);
      machine::Block join = b.create_block(), slow = b.create_block();
      machine::Value result = b.append_block_param(join, Type::F64);
      // Demanding at least 1 keeps a zero divisor away from the integer remainder, and also
      // negative dividends, whose zero result has to be -0, as in -4 % 2.
      const machine::Value checks[] = {b.fcmp(FloatCC::GreaterEqual, a, b.f64const(1.0)),
                                       b.fcmp(FloatCC::GreaterEqual, c, b.f64const(1.0)),
                                       b.fcmp(FloatCC::Equal, a, b.fcvt_from_sint(ia)),
                                       b.fcmp(FloatCC::Equal, c, b.fcvt_from_sint(ic))};
      // Each check has its own branch, and the first to fail goes to the helper.
      for (machine::Value ok : checks) {
        machine::Block next = b.create_block();
        b.brif(ok, next, {}, slow, {});
        b.switch_to_block(next);
      }
      // For 7 % 3 this gives 1; the remainder is below the divisor, so it fits either signedness.
      b.jump(join, {b.fcvt_from_uint(b.urem(ia, ic))});
      b.switch_to_block(slow);
      std::optional<machine::Value> r = b.call(helpers.fmod, {a, c});
      b.jump(join, {r ? *r : b.f64const(0)});
      b.switch_to_block(join);
      return {result, false};
    }
    case BinOp::Pow: return call2(helpers.pow);
    case BinOp::Lt: return compare(FloatCC::Less);
    case BinOp::Gt: return compare(FloatCC::Greater);
    case BinOp::Le: return compare(FloatCC::LessEqual);
    case BinOp::Ge: return compare(FloatCC::GreaterEqual);
    // Both operands are known to be numbers, so loose equality has nothing to convert and equals
    // the strict one.
    case BinOp::LooseEq:
    case BinOp::StrictEq: return compare(FloatCC::Equal);
    case BinOp::LooseNe:
    case BinOp::StrictNe: return compare(FloatCC::NotEqual);
    case BinOp::BitAnd:
    case BinOp::BitOr:
    case BinOp::BitXor: {
      machine::Value x = jit_lower_to_int32(b, helpers.to_int32, a, true);
      machine::Value y = jit_lower_to_int32(b, helpers.to_int32, c, true);
      machine::Value r = op == BinOp::BitAnd ? b.band(x, y) : op == BinOp::BitOr ? b.bor(x, y) : b.bxor(x, y);
      return int_result(r, false);
    }
    case BinOp::Shl:
    case BinOp::Shr: {
      machine::Value x = jit_lower_to_int32(b, helpers.to_int32, a, true);
      machine::Value y = jit_lower_to_int32(b, helpers.to_uint32, c, false);
      // Only the low five bits of the count matter: 1 << 33 shifts by 1 and gives 2.
      machine::Value count = b.band(y, b.iconst(Type::I32, 31));
      return int_result(op == BinOp::Shl ? b.ishl(x, count) : b.sshr(x, count), false);
    }
    case BinOp::UShr: {
      // The left operand is read as unsigned and the result converted as unsigned, so -1 >>> 0
      // gives 4294967295. The value -1 lies outside the inline range and takes the helper.
      machine::Value x = jit_lower_to_int32(b, helpers.to_uint32, a, false);
      machine::Value y = jit_lower_to_int32(b, helpers.to_uint32, c, false);
      machine::Value count = b.band(y, b.iconst(Type::I32, 31));
      return int_result(b.ushr(x, count), true);
    }
  }
  // Reached only by a value outside the enumerators above.
  return {b.f64const(0), false};
}

}  // namespace js
