// The WebAssembly binary decoder: one forward pass that checks the framing
// (magic, version, section bounds, LEB128, UTF-8 names, the supported value
// types, block types and opcodes) and decodes every function body once into
// instructions with their block ends resolved. Types, indices and stack
// shapes are not validated here: the interpreter traps where they are wrong.
#include <cstring>
#include <string>

#include "base/utf8.h"
#include "js/wasm.h"
#include "wasm/wasm_text.h"

namespace js {

namespace {

// Turns module bytes into a WasmModule. wasm_decode_module checks the header, then narrows one
// shared WasmReader to each section in turn and lets WasmModuleDecoder append what it finds to the
// module. The small readers at the top advance that reader's position and report failure as a text
// in base::Result, which each caller passes up, so the first error ends the decoding. Sections
// lean on earlier ones: code bodies need the types, the function section's indices and the
// imported function count already read. wasm_decode_body emits a flat instruction list and patches
// each block's head once its end is known.
constexpr uint32_t kWasmMaxLocals = 50000;  // per function, parameters not included
constexpr uint32_t kWasmMaxNesting = 10000;  // open blocks in one body

std::unexpected<std::string> wasm_decode_fail(std::string_view text) { return base::fail(text); }

}  // namespace

base::Result<uint8_t> wasm_read_byte(WasmReader& r) {
  if (r.pos >= r.size) return wasm_decode_fail("wasm: unexpected end");
  return r.bytes[r.pos++];
}

// Seven payload bits per byte, lowest group first, until a byte without the top bit. E5 8E 26
// gives 0x65 + (0x0E << 7) + (0x26 << 14) = 624485. The fifth byte supplies only its low four
// bits, since 28 are already filled.
base::Result<uint32_t> wasm_read_uleb(WasmReader& r) {
  uint32_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (r.pos >= r.size) return wasm_decode_fail("wasm: unexpected end");
    uint8_t byte = r.bytes[r.pos++];
    if (i < 4) value |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
    else if (i == 4) value |= static_cast<uint32_t>(byte & 0x0F) << 28;
    if (!(byte & 0x80)) return value;
  }
  return wasm_decode_fail("wasm: LEB128 overflow");
}

// Decodes at 64 bits for i32 and i64 alike; a caller that wants an i32 cuts the result down
// itself. Work is done on an unsigned value so that the shifts and the sign fill stay well
// defined.
base::Result<int64_t> wasm_read_sleb(WasmReader& r) {
  uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (r.pos >= r.size) return wasm_decode_fail("wasm: unexpected end");
    uint8_t byte = r.bytes[r.pos++];
    if (i < 9) {
      value |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
      if (!(byte & 0x80)) {
        int shift = 7 * (i + 1);
        // Bit 0x40 of the last byte is the sign, and everything above the bits read is filled with
        // it. The single byte 7F gives 0x7F with shift 7, which fills up to all ones, or -1; 3F
        // has the bit clear and stays 63.
        if ((byte & 0x40) && shift < 64) value |= ~uint64_t{0} << shift;
        return static_cast<int64_t>(value);
      }
    } else {
      // Nine bytes have filled bits 0 to 62, so the tenth can add only bit 63 and must be the
      // last.
      if (byte & 0x80) return wasm_decode_fail("wasm: LEB128 overflow");
      value |= static_cast<uint64_t>(byte & 1) << 63;
      return static_cast<int64_t>(value);
    }
  }
  return wasm_decode_fail("wasm: LEB128 overflow");
}

base::Result<std::string> wasm_read_name(WasmReader& r) {
  auto len = wasm_read_uleb(r);
  if (!len) return std::unexpected(len.error());
  // Checked before the view is formed, which would otherwise reach beyond the reader's end.
  // Comparing with what is left also avoids a sum of position and length.
  if (*len > r.left()) return wasm_decode_fail("wasm: unexpected end");
  std::string_view text(reinterpret_cast<const char*>(r.bytes + r.pos), *len);
  r.pos += *len;
  if (!base::utf8_valid(text)) return wasm_decode_fail("wasm: bad utf8 name");
  return std::string(text);
}

base::Result<uint8_t> wasm_read_valtype(WasmReader& r) {
  auto byte = wasm_read_byte(r);
  if (!byte) return byte;
  // The four number types count downwards in the binary, so the subtraction numbers them from
  // zero: 7F (i32) becomes 0, 7E (i64) 1, 7D (f32) 2 and 7C (f64) 3. The two reference types get
  // their tags separately below.
  if (*byte >= 0x7C && *byte <= 0x7F) return static_cast<uint8_t>(0x7F - *byte);
  if (*byte == 0x70) return static_cast<uint8_t>(kWasmFuncRef);
  if (*byte == 0x6F) return static_cast<uint8_t>(kWasmExternRef);
  return wasm_decode_fail("wasm: unsupported value type " + wasm_hex(*byte));
}

base::Result<WasmLimits> wasm_read_limits(WasmReader& r) {
  auto flag = wasm_read_byte(r);
  if (!flag) return std::unexpected(flag.error());
  if (*flag > 1) return wasm_decode_fail("wasm: unsupported limits flag " + wasm_hex(*flag));
  WasmLimits limits;
  auto min = wasm_read_uleb(r);
  if (!min) return std::unexpected(min.error());
  limits.min = *min;
  // Flag 0 means that no maximum follows, and `max` then keeps its default. The two bounds are not
  // compared with each other here.
  if (*flag == 1) {
    auto max = wasm_read_uleb(r);
    if (!max) return std::unexpected(max.error());
    limits.max = *max;
  }
  return limits;
}

namespace {

// Reads little-endian whatever the host's byte order. Floats pass through as raw bits, so NaN
// payloads survive: 00 00 80 3F gives 0x3F800000, the pattern of 1.0f.
base::Result<uint64_t> wasm_read_fixed(WasmReader& r, int width) {
  if (r.left() < static_cast<size_t>(width)) return wasm_decode_fail("wasm: unexpected end");
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint64_t>(r.bytes[r.pos + i]) << (8 * i);
  r.pos += width;
  return value;
}

}  // namespace

// Reads one constant instruction and its closing end, and returns the value as 64 raw bits that
// the caller narrows to its type. For global.get the returned value is 0 and the index goes to
// `*global`, so a caller that passes `global` has to look there first. A caller that passes none
// has global.get refused.
base::Result<uint64_t> wasm_read_const_expr(WasmReader& r, std::optional<uint32_t>* global) {
  auto op = wasm_read_byte(r);
  if (!op) return std::unexpected(op.error());
  base::Result<uint64_t> value = 0;
  switch (*op) {
    case 0x41:
    case 0x42: {
      auto v = wasm_read_sleb(r);
      if (!v) return std::unexpected(v.error());
      value = static_cast<uint64_t>(*v);
      break;
    }
    case 0x43: value = wasm_read_fixed(r, 4); break;
    case 0x44: value = wasm_read_fixed(r, 8); break;
    case 0xD0: {
      auto type = wasm_read_valtype(r);
      if (!type) return std::unexpected(type.error());
      // The type of a null reference is read to move past it but not returned; the caller knows
      // its type from elsewhere.
      value = kWasmNullRef;
      break;
    }
    case 0xD2: {
      auto index = wasm_read_uleb(r);
      if (!index) return std::unexpected(index.error());
      value = *index;
      break;
    }
    case 0x23: {
      if (!global) return wasm_decode_fail("wasm: unsupported const expr op " + wasm_hex(*op));
      auto index = wasm_read_uleb(r);
      if (!index) return std::unexpected(index.error());
      *global = *index;
      break;
    }
    default: return wasm_decode_fail("wasm: unsupported const expr op " + wasm_hex(*op));
  }
  // Catches a failed read of a float constant, whose result was assigned above without a check.
  if (!value) return value;
  auto end = wasm_read_byte(r);
  if (!end) return std::unexpected(end.error());
  if (*end != 0x0B) return wasm_decode_fail("wasm: const expr missing end");
  return value;
}

// The first byte is only peeked at: the short forms consume it themselves, while a type index must
// be read from that same byte on. A type index gives the block the parameter and result counts of
// that function type, so the type section has to come before the code.
base::Result<WasmBlockType> wasm_read_block_type(WasmReader& r, std::span<const WasmFuncType> types) {
  if (r.pos >= r.size) return wasm_decode_fail("wasm: unexpected end");
  uint8_t byte = r.bytes[r.pos];
  if (byte == 0x40) {
    ++r.pos;
    return WasmBlockType{0, 0};
  }
  if ((byte >= 0x7C && byte <= 0x7F) || byte == 0x70 || byte == 0x6F) {
    ++r.pos;
    return WasmBlockType{0, 1};
  }
  // Any other single-byte negative number is a value type this engine does
  // not have (references, vectors); otherwise a type index follows.
  if (byte & 0x40) {
    ++r.pos;
    return wasm_decode_fail("wasm: unsupported value type " + wasm_hex(byte));
  }
  auto index = wasm_read_sleb(r);
  if (!index) return std::unexpected(index.error());
  if (*index < 0 || static_cast<uint64_t>(*index) >= types.size())
    return wasm_decode_fail("wasm: bad block type index");
  const WasmFuncType& type = types[static_cast<size_t>(*index)];
  // The parameter count is later stored in the instruction's 16-bit `c` field, and a larger one
  // would be cut off there.
  if (type.params.size() > 0xFFFF) return wasm_decode_fail("wasm: unsupported block type size");
  return WasmBlockType{static_cast<uint32_t>(type.params.size()), static_cast<uint32_t>(type.results.size())};
}

namespace {

// A block whose end has not been met yet; the innermost is last in the list.
struct WasmOpenBlock {
  uint8_t kind;  // 0 block, 1 loop, 2 if
  // Position of the block's opening instruction in body.code. An index is kept because a pointer
  // would dangle when the vector grows.
  uint32_t index;
};

// Immediates of one non-control instruction into `instr`.
base::Result<bool> wasm_read_immediates(WasmReader& r, uint8_t op, WasmInstr& instr, WasmBody& body) {
  auto uleb_into_a = [&]() -> base::Result<bool> {
    auto v = wasm_read_uleb(r);
    if (!v) return std::unexpected(v.error());
    instr.a = *v;
    return true;
  };
  switch (op) {
    case 0x00: case 0x01: case 0x0F: case 0x1A: case 0x1B: case 0xD1: return true;
    case 0xD2: case 0x25: case 0x26: return uleb_into_a();
    case 0xD0: {
      auto type = wasm_read_valtype(r);
      if (!type) return std::unexpected(type.error());
      if (*type < kWasmFuncRef) return wasm_decode_fail("wasm: unsupported reference type");
      instr.a = *type;
      return true;
    }
    case 0x0C: case 0x0D: case 0x10: case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: return uleb_into_a();
    case 0x0E: {
      auto count = wasm_read_uleb(r);
      if (!count) return std::unexpected(count.error());
      // The depths of all br_table instructions in a body share one array; `a` is where this one
      // starts and `b` its count without the default. With 3 depths stored already and a count of
      // 2, `a` is 3 and the entries are 3, 4 and the default at 5.
      instr.a = static_cast<uint32_t>(body.branch_table.size());
      instr.b = *count;
      // Each depth takes at least one byte, so the count is bounded by the
      // bytes before anything is appended.
      if (*count >= r.left()) return wasm_decode_fail("wasm: unexpected end");
      // One round more than the count, for the default depth that follows the listed ones. The
      // interpreter clamps an index that is too large to `b`, which lands on it.
      for (uint32_t i = 0; i <= *count; ++i) {
        auto depth = wasm_read_uleb(r);
        if (!depth) return std::unexpected(depth.error());
        body.branch_table.push_back(*depth);
      }
      return true;
    }
    case 0x11: {
      if (auto v = uleb_into_a(); !v) return v;
      auto table = wasm_read_uleb(r);
      if (!table) return std::unexpected(table.error());
      instr.b = *table;
      return true;
    }
    case 0x1C: {  // select with its operand type: one numeric type only
      auto count = wasm_read_uleb(r);
      if (!count) return std::unexpected(count.error());
      if (*count != 1) return wasm_decode_fail("wasm: unsupported select arity " + std::to_string(*count));
      auto type = wasm_read_valtype(r);
      if (!type) return std::unexpected(type.error());
      // The type has been read past and is not kept, so the instruction runs as the plain select.
      instr.op = 0x1B;
      return true;
    }
    case 0x3F: case 0x40: {
      auto mem = wasm_read_byte(r);
      if (!mem) return std::unexpected(mem.error());
      if (*mem != 0) return wasm_decode_fail("wasm: unsupported memory index " + std::to_string(*mem));
      return true;
    }
    case 0x41: {
      auto v = wasm_read_sleb(r);
      if (!v) return std::unexpected(v.error());
      // Keeps the low 32 bits of the sign-extended value, so -1 is stored as 0xFFFFFFFF.
      instr.a = static_cast<uint32_t>(*v);
      return true;
    }
    case 0x42: {
      auto v = wasm_read_sleb(r);
      if (!v) return std::unexpected(v.error());
      instr.b = static_cast<uint64_t>(*v);
      return true;
    }
    case 0x43: {
      auto v = wasm_read_fixed(r, 4);
      if (!v) return std::unexpected(v.error());
      instr.a = static_cast<uint32_t>(*v);
      return true;
    }
    case 0x44: {
      auto v = wasm_read_fixed(r, 8);
      if (!v) return std::unexpected(v.error());
      instr.b = *v;
      return true;
    }
    case 0xFC: {
      auto sub = wasm_read_uleb(r);
      if (!sub) return std::unexpected(sub.error());
      if (*sub >= 18) return wasm_decode_fail("wasm: unsupported 0xfc op " + std::to_string(*sub));
      // Folds the two-part opcode into one byte, so that the interpreter can dispatch on `op`
      // alone. Sub-opcode 10, memory.copy, becomes 0xE0 + 10 = 0xEA; the limit of 18 above keeps
      // the highest at 0xF1.
      instr.op = static_cast<uint8_t>(kWasmOpPrefixed + *sub);
      if (*sub >= 12) {  // table.init, elem.drop, table.copy, table.grow, table.size, table.fill
        if (auto v = uleb_into_a(); !v) return v;
        // table.init stores its segment in `a` and its table in `b`; table.copy stores the
        // destination table in `a` and the source in `b`. The interpreter relies on that
        // difference.
        if (*sub == 12 || *sub == 14) {
          auto second = wasm_read_uleb(r);
          if (!second) return std::unexpected(second.error());
          instr.b = *second;
        }
        return true;
      }
      if (*sub == 8 || *sub == 9) {
        auto segment = wasm_read_uleb(r);
        if (!segment) return std::unexpected(segment.error());
        instr.a = *segment;
      }
      // Memory index bytes that follow: one for memory.init and memory.fill, two for memory.copy,
      // and none for data.drop and the saturating truncations. The segment index of memory.init
      // comes before its memory byte, hence the order of these two steps.
      int memory_bytes = (*sub == 8 || *sub == 11) ? 1 : *sub == 10 ? 2 : 0;
      for (int i = 0; i < memory_bytes; ++i) {
        auto mem = wasm_read_byte(r);
        if (!mem) return std::unexpected(mem.error());
        if (*mem != 0) return wasm_decode_fail("wasm: unsupported memory index " + std::to_string(*mem));
      }
      return true;
    }
    default: break;
  }
  if (op >= 0x28 && op <= 0x3E) {
    auto align = wasm_read_uleb(r);
    if (!align) return std::unexpected(align.error());
    // The alignment itself is only a hint and is dropped; a value of 64 or more has the bit that
    // announces an explicit memory index. The offset read next goes into `a`.
    if (*align >= 64) return wasm_decode_fail("wasm: unsupported memory index in alignment field");
    return uleb_into_a();
  }
  if (op >= 0x45 && op <= 0xC4) return true;
  return wasm_decode_fail("wasm: unsupported opcode " + wasm_hex(op));
}

}  // namespace

// Decodes up to the end that closes the function, or to `end` if that never comes. Jump targets
// are positions in body.code, not byte offsets. For a block, loop or if, the high half of the
// head's `b` holds the position of its end; for an if, the low half holds where a false condition
// goes.
base::Result<WasmBody> wasm_decode_body(WasmReader& r, size_t end, std::span<const WasmFuncType> types) {
  WasmBody body;
  std::vector<WasmOpenBlock> open;
  while (r.pos < end) {
    auto op = wasm_read_byte(r);
    if (!op) return std::unexpected(op.error());
    WasmInstr instr;
    instr.op = *op;
    // The position this instruction will have, as it is appended after the switch. Each case that
    // breaks out must therefore lead to exactly one push, or the recorded targets would be off.
    uint32_t index = static_cast<uint32_t>(body.code.size());
    switch (*op) {
      case 0x02:
      case 0x03:
      case 0x04: {
        auto block_type = wasm_read_block_type(r, types);
        if (!block_type) return std::unexpected(block_type.error());
        // Tested before the push, so 10000 blocks may be open at once and the next one is refused.
        if (open.size() >= kWasmMaxNesting) return wasm_decode_fail("wasm: blocks nested too deeply");
        instr.a = block_type->results;
        instr.c = static_cast<uint16_t>(block_type->params);
        open.push_back({static_cast<uint8_t>(*op - 0x02), index});
        break;
      }
      case 0x05: {
        if (open.empty()) return wasm_decode_fail("wasm: else without if");
        if (open.back().kind == 2) {
          WasmInstr& head = body.code[open.back().index];
          // A false condition enters just after the else, since the else instruction itself jumps
          // to the end of the block. The high half is left for the matching end to fill.
          head.b = (head.b & 0xFFFFFFFF00000000ull) | (index + 1);
        }
        break;
      }
      case 0x0B: {
        if (open.empty()) {
          // With no block open, this end closes the function itself. Any bytes after it are not
          // decoded; read_code steps over them by the body's declared size.
          body.code.push_back(instr);
          body.code.push_back({kWasmOpFallOff, 0, 0});
          return body;
        }
        WasmOpenBlock block = open.back();
        open.pop_back();
        WasmInstr& head = body.code[block.index];
        // A loop learns its end too: an else directly inside it jumps there.
        if (block.kind != 2) head.b = static_cast<uint64_t>(index) << 32;
        if (block.kind == 2) {
          uint32_t else_target = static_cast<uint32_t>(head.b);
          // Zero can stand for no else, because an else target is at least 1. With if at 0, else
          // at 2 and end at 4, `b` becomes 4 in the high half and 3 in the low. Without an else, a
          // false condition goes to the end instruction, which still has to pop the label.
          head.b = static_cast<uint64_t>(index) << 32 | (else_target ? else_target : index);
        }
        break;
      }
      default: {
        auto ok = wasm_read_immediates(r, *op, instr, body);
        if (!ok) return std::unexpected(ok.error());
      }
    }
    body.code.push_back(instr);
  }
  // The bytes ended before the final end: constructs still open end where
  // the body ends, so every jump stays inside the body and goes forward.
  uint32_t fall_off = static_cast<uint32_t>(body.code.size());
  for (const WasmOpenBlock& block : open) {
    WasmInstr& head = body.code[block.index];
    uint32_t else_target = static_cast<uint32_t>(head.b);
    head.b = static_cast<uint64_t>(fall_off) << 32 | (block.kind == 2 && else_target ? else_target : fall_off);
    // Blocks and loops keep a zero low half, as they do when closed by an end of their own.
    if (block.kind != 2) head.b &= 0xFFFFFFFF00000000ull;
  }
  // Two are needed: a branch out of a block resumes one past its end. If the body stops at
  // position 5, unclosed blocks get 5 as their end, and a branch out of them lands on 6.
  body.code.push_back({kWasmOpFallOff, 0, 0});
  body.code.push_back({kWasmOpFallOff, 0, 0});
  return body;
}

namespace {

// Holds the state of one decoding: the reader, the module being filled and what one section leaves
// for a later one. The section methods append in file order, and that order is what gives
// functions, tables, globals and segments their indices.
struct WasmModuleDecoder {
  WasmReader r;
  WasmModule m;
  std::vector<uint32_t> function_types;  // the function section, consumed by the code section

  // Carries the error text from a result of one type to a method that returns another.
  template <class T>
  static std::unexpected<std::string> err(const base::Result<T>& failed) {
    return std::unexpected(failed.error());
  }

  // A vector count, refused when the entries could not fit in what is left
  // of the section (each entry takes at least `min_entry` bytes).
  base::Result<uint32_t> read_count(size_t section_end, size_t min_entry = 1) {
    auto count = wasm_read_uleb(r);
    if (!count) return count;
    size_t room = section_end > r.pos ? section_end - r.pos : 0;
    // Multiplied in 64 bits, so a huge count cannot wrap. With 14 bytes left, 5 entries of at
    // least 3 bytes need 15 and are refused before the loop starts, which keeps a tiny module from
    // asking for billions of rounds.
    if (static_cast<uint64_t>(*count) * min_entry > room) return wasm_decode_fail("wasm: unexpected end");
    return count;
  }

  base::Result<bool> read_types(size_t end) {
    // The shortest function type takes three bytes: the form byte and two zero counts.
    auto count = read_count(end, 3);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto form = wasm_read_byte(r);
      if (!form) return err(form);
      if (*form != 0x60) return wasm_decode_fail("wasm: expected func type");
      WasmFuncType type;
      for (auto* list : {&type.params, &type.results}) {
        auto n = read_count(end);
        if (!n) return err(n);
        for (uint32_t k = 0; k < *n; ++k) {
          auto t = wasm_read_valtype(r);
          if (!t) return err(t);
          list->push_back(*t);
        }
      }
      m.types.push_back(std::move(type));
    }
    return true;
  }

  // Serves both imported and defined tables; `import` holds the module and field names for the
  // former and is empty for the latter.
  base::Result<bool> read_table_type(std::optional<std::pair<std::string, std::string>> import = std::nullopt) {
    auto elem = wasm_read_byte(r);
    if (!elem) return err(elem);
    if (*elem != 0x70 && *elem != 0x6F)
      return wasm_decode_fail("wasm: unsupported table element type " + wasm_hex(*elem));
    auto limits = wasm_read_limits(r);
    if (!limits) return err(limits);
    m.tables.push_back({static_cast<uint8_t>(*elem == 0x70 ? kWasmFuncRef : kWasmExternRef), *limits, std::move(import)});
    return true;
  }

  base::Result<bool> read_memory_type() {
    auto limits = wasm_read_limits(r);
    if (!limits) return err(limits);
    // Imported and defined memories both come through here, so one of each is refused just as two
    // of the same kind are.
    if (m.has_memory) return wasm_decode_fail("wasm: unsupported second memory");
    m.has_memory = true;
    m.memory_limits = *limits;
    return true;
  }

  base::Result<bool> read_imports(size_t end) {
    auto count = read_count(end, 4);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto module = wasm_read_name(r);
      if (!module) return err(module);
      auto field = wasm_read_name(r);
      if (!field) return err(field);
      auto kind = wasm_read_byte(r);
      if (!kind) return err(kind);
      switch (*kind) {
        case 0: {
          auto type = wasm_read_uleb(r);
          if (!type) return err(type);
          m.function_imports.push_back({std::move(*module), std::move(*field), *type});
          // Imported functions take the first function indices; read_code adds this count to
          // number the defined ones.
          ++m.imported_function_count;
          break;
        }
        case 1: {
          if (auto ok = read_table_type(std::make_pair(std::move(*module), std::move(*field))); !ok) return ok;
          break;
        }
        case 2: {
          if (auto ok = read_memory_type(); !ok) return ok;
          m.memory_import.emplace(std::move(*module), std::move(*field));
          break;
        }
        case 3: {
          auto type = wasm_read_valtype(r);
          if (!type) return err(type);
          auto mut = wasm_read_byte(r);
          if (!mut) return err(mut);
          // An imported global takes its place in the shared index space with a placeholder value
          // of 0, and the last field marks it as imported. Its names go into a list of their own.
          m.globals.push_back({0, std::nullopt, *type, *mut == 1, true});
          m.global_imports.push_back({std::move(*module), std::move(*field)});
          break;
        }
        default: return wasm_decode_fail("wasm: bad import kind " + wasm_hex(*kind));
      }
      // Each kind of import has a separate list, so this record is what preserves their order
      // across kinds.
      m.import_kinds.push_back(*kind);
    }
    return true;
  }

  base::Result<bool> read_globals(size_t end) {
    auto count = read_count(end, 4);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto type = wasm_read_valtype(r);
      if (!type) return err(type);
      auto mut = wasm_read_byte(r);
      if (!mut) return err(mut);
      std::optional<uint32_t> from;
      // An initializer that copies another global leaves its index in `from` and 0 in `init`. Both
      // are stored, as the copied value is not known while decoding.
      auto init = wasm_read_const_expr(r, &from);
      if (!init) return err(init);
      m.globals.push_back({*init, from, *type, *mut == 1, false});
    }
    return true;
  }

  base::Result<bool> read_exports(size_t end) {
    auto count = read_count(end, 3);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto name = wasm_read_name(r);
      if (!name) return err(name);
      auto kind = wasm_read_byte(r);
      if (!kind) return err(kind);
      auto index = wasm_read_uleb(r);
      if (!index) return err(index);
      m.exports.push_back({std::move(*name), *kind, *index});
    }
    return true;
  }

  base::Result<bool> read_function_indices(size_t end, std::vector<uint32_t>* into) {
    auto count = read_count(end);
    if (!count) return err(count);
    for (uint32_t k = 0; k < *count; ++k) {
      auto f = wasm_read_uleb(r);
      if (!f) return err(f);
      into->push_back(*f);
    }
    return true;
  }

  // Element segments of every form: bit 0 passive or declarative, bit 1 an
  // explicit table (or declarative), bit 2 expressions in place of indices.
  // Only active segments are kept.
  base::Result<bool> read_elements(size_t end) {
    auto count = read_count(end);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto flags = wasm_read_uleb(r);
      if (!flags) return err(flags);
      if (*flags > 7) return wasm_decode_fail("wasm: unsupported element segment form " + std::to_string(*flags));
      bool active = !(*flags & 1);
      bool expressions = *flags & 4;
      WasmElemSegment segment;
      // Only forms 2 and 6 name a table. In forms 3 and 7 the same bit means declarative, and no
      // table index follows.
      if (*flags == 2 || *flags == 6) {
        auto table = wasm_read_uleb(r);
        if (!table) return err(table);
        segment.table = *table;
      }
      if (active) {
        auto offset = wasm_read_const_expr(r, &segment.offset_global);
        if (!offset) return err(offset);
        // Cut to 32 bits, so an offset of -1 becomes 0xFFFFFFFF. It is 0 when offset_global holds
        // the source instead.
        segment.offset = static_cast<uint32_t>(*offset);
      }
      // Forms 0 and 4 leave out this byte. Where it is present, the expression forms give a
      // reference type and the index forms an element kind, for which only 0 is accepted.
      if (*flags & 3) {  // an element kind or reference type
        auto kind = wasm_read_byte(r);
        if (!kind) return err(kind);
        bool known = expressions ? (*kind == 0x70 || *kind == 0x6F) : *kind == 0x00;
        if (!known) return wasm_decode_fail("wasm: unsupported element kind " + wasm_hex(*kind));
      }
      auto n = read_count(end);
      if (!n) return err(n);
      for (uint32_t k = 0; k < *n; ++k) {
        base::Result<uint64_t> f = 0;
        // No place for a global is passed, so global.get is refused as an element. A ref.null item
        // is stored as kWasmNullRef among the function indices.
        if (expressions) f = wasm_read_const_expr(r);
        else if (auto index = wasm_read_uleb(r)) f = *index;
        else f = std::unexpected(index.error());
        if (!f) return err(f);
        segment.functions.push_back(static_cast<uint32_t>(*f));
      }
      segment.active = active;
      segment.declarative = (*flags & 3) == 3;
      // Appended whatever its form, with `active` and `declarative` telling the forms apart.
      // table.init and elem.drop name segments by position, so leaving one out would shift those
      // after it.
      m.elem_segments.push_back(std::move(segment));
    }
    return true;
  }

  base::Result<bool> read_code(size_t end) {
    auto count = read_count(end);
    if (!count) return err(count);
    // The two sections are matched entry by entry, and function_types[i] below depends on equal
    // lengths.
    if (*count != function_types.size()) return wasm_decode_fail("wasm: code/function count mismatch");
    for (uint32_t i = 0; i < *count; ++i) {
      auto size = wasm_read_uleb(r);
      if (!size) return err(size);
      if (*size > r.left()) return wasm_decode_fail("wasm: unexpected end");
      size_t body_end = r.pos + *size;
      // A second reader that ends with this body, so a damaged body fails there instead of reading
      // into the next one.
      WasmReader body_reader{r.bytes, body_end, r.pos};
      WasmFunction f;
      auto decls = wasm_read_uleb(body_reader);
      if (!decls) return err(decls);
      uint64_t total = 0;
      for (uint32_t d = 0; d < *decls; ++d) {
        auto n = wasm_read_uleb(body_reader);
        if (!n) return err(n);
        auto type = wasm_read_valtype(body_reader);
        if (!type) return err(type);
        total += *n;
        // Checked before the locals are inserted, since a few bytes can declare four billion of
        // them. The 64-bit total cannot wrap past the limit when several such runs are added up.
        if (total > kWasmMaxLocals) return wasm_decode_fail("wasm: too many locals");
        f.locals.insert(f.locals.end(), *n, *type);
      }
      auto body = wasm_decode_body(body_reader, body_end, m.types);
      if (!body) return err(body);
      f.body = std::make_shared<const WasmBody>(std::move(*body));
      f.type_index = function_types[i];
      // With 2 imported functions, the first body is function 2.
      f.function_index = m.imported_function_count + i;
      m.functions.push_back(std::move(f));
      // Moves on by the declared size, wherever the body's decoding stopped.
      r.pos = body_end;
    }
    return true;
  }

  base::Result<bool> read_data(size_t end) {
    auto count = read_count(end);
    if (!count) return err(count);
    for (uint32_t i = 0; i < *count; ++i) {
      auto flags = wasm_read_uleb(r);
      if (!flags) return err(flags);
      if (*flags > 2) return wasm_decode_fail("wasm: unsupported data segment form " + std::to_string(*flags));
      if (*flags == 2) {
        auto mem = wasm_read_uleb(r);
        if (!mem) return err(mem);
        if (*mem != 0) return wasm_decode_fail("wasm: unsupported memory index " + std::to_string(*mem));
      }
      uint64_t offset = 0;
      std::optional<uint32_t> offset_global;
      // Form 1 is passive and has no offset: its bytes wait for memory.init. Forms 0 and 2 are
      // active and differ only in the explicit memory index, which must be 0.
      if (*flags != 1) {
        auto expr = wasm_read_const_expr(r, &offset_global);
        if (!expr) return err(expr);
        offset = *expr;
      }
      auto len = wasm_read_uleb(r);
      if (!len) return err(len);
      if (*len > r.left()) return wasm_decode_fail("wasm: unexpected end");
      WasmDataSegment segment;
      segment.offset = static_cast<uint32_t>(offset);
      segment.offset_global = offset_global;
      segment.passive = *flags == 1;
      // The bytes are copied, so the segment does not depend on the input buffer staying alive.
      segment.bytes.assign(r.bytes + r.pos, r.bytes + r.pos + *len);
      m.data_segments.push_back(std::move(segment));
      r.pos += *len;
    }
    return true;
  }

  base::Result<bool> read_section(uint8_t id, size_t end) {
    switch (id) {
      case 1: return read_types(end);
      case 2: return read_imports(end);
      case 3: return read_function_indices(end, &function_types);
      case 4: {
        auto count = read_count(end, 2);
        if (!count) return err(count);
        for (uint32_t i = 0; i < *count; ++i)
          if (auto ok = read_table_type(); !ok) return ok;
        return true;
      }
      case 5: {
        auto count = read_count(end, 2);
        if (!count) return err(count);
        for (uint32_t i = 0; i < *count; ++i)
          if (auto ok = read_memory_type(); !ok) return ok;
        return true;
      }
      case 6: return read_globals(end);
      case 7: return read_exports(end);
      case 8: {
        auto start = wasm_read_uleb(r);
        if (!start) return err(start);
        m.start = *start;
        return true;
      }
      case 9: return read_elements(end);
      case 10: return read_code(end);
      case 11: return read_data(end);
      case 0: {
        // A custom section's content is kept by position; its name must
        // read as a name within the section (a malformed module otherwise).
        auto name = wasm_read_name(r);
        if (!name) return err(name);
        // The position counts from the start of the module, as the reader keeps the module's base
        // pointer. With the name ending at 25 and the section at 40, the entry is 25 with length
        // 15.
        m.custom_sections.push_back({std::move(*name), r.pos, end - r.pos});
        return true;
      }
      default: return true;  // the data count and later ids
    }
  }
};

}  // namespace

base::Result<WasmModule> wasm_decode_module(std::span<const uint8_t> bytes) {
  WasmModuleDecoder d;
  d.r = WasmReader{bytes.data(), bytes.size(), 0};
  static constexpr uint8_t kMagic[4] = {0x00, 0x61, 0x73, 0x6D};
  // Length is tested in two steps so that a short input with wrong leading bytes reports bad
  // magic, while a correct magic cut off before the version reports an unexpected end.
  if (bytes.size() < 4) return wasm_decode_fail("wasm: unexpected end");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return wasm_decode_fail("wasm: bad magic");
  if (bytes.size() < 8) return wasm_decode_fail("wasm: unexpected end");
  // Only the top byte is widened first: shifted by 24 as a plain int, it could reach the sign bit.
  uint32_t version = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
  if (version != 1) return wasm_decode_fail("wasm: unsupported version");
  d.r.pos = 8;
  while (d.r.pos < d.r.size) {
    auto id = wasm_read_byte(d.r);
    if (!id) return std::unexpected(id.error());
    auto size = wasm_read_uleb(d.r);
    if (!size) return std::unexpected(size.error());
    if (*size > d.r.left()) return wasm_decode_fail("wasm: section past end");
    size_t end = d.r.pos + *size;
    // A section reads only its own bytes.
    WasmReader outer = d.r;
    // Setting the reader's size to the section's end makes every small reader stop there. The
    // full-size reader is put back afterwards, and its position is set to the section's end, which
    // also skips sections that read_section ignores.
    d.r.size = end;
    auto ok = d.read_section(*id, end);
    if (!ok) return std::unexpected(ok.error());
    d.r = outer;
    d.r.pos = end;
  }
  // A member is not moved implicitly on return, so without std::move the whole module would be
  // copied.
  return std::move(d.m);
}

}  // namespace js
