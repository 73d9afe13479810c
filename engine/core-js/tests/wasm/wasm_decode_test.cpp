// The binary decoder and instantiation: LEB128, framing, refused features,
// bounds of sections and segments, the start function.
#include <gtest/gtest.h>

#include "js/wasm.h"
#include "wasm_module_builder.h"

namespace {

using wasm_test::Bytes;
using wasm_test::ModuleBuilder;

base::Result<js::WasmModule> decode_bytes(const Bytes& b) { return js::wasm_decode_module(b); }

// Joins both stages so that a test can compare one error text, whichever stage refused the module.
// The import list is empty and the host and limits live only for this call, so a test that later
// runs a function must bring its own of each.
base::Result<std::unique_ptr<js::WasmInstance>> instantiate_bytes(const Bytes& b) {
  auto m = decode_bytes(b);
  // The decoder's error goes through unchanged, since callers compare it character for character.
  if (!m) return std::unexpected(m.error());
  js::WasmRefusingHost host("wasm: no imports here");
  js::WasmRunLimits limits;
  return js::wasm_instantiate(std::move(*m), {}, host, limits);
}

TEST(WasmDecode, UnsignedLeb128) {
  struct Case {
    Bytes bytes;
    std::optional<uint32_t> value;
    const char* error;
  };
  // Seven payload bits per byte, lowest group first: 0xE5 0x8E 0x26 is 0x65 + (0x0E << 7) + (0x26
  // << 14) = 101 + 1792 + 622592 = 624485. In a five-byte form the last group starts at bit 28, so
  // just four of its bits fit in the result. Ten bytes are still accepted when redundant; the
  // eleventh is an overflow.
  const Case cases[] = {
      {{0x00}, 0, nullptr},
      {{0xE5, 0x8E, 0x26}, 624485, nullptr},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF, nullptr},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF, nullptr},  // bits past 32 dropped
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, nullptr},  // ten-byte overlong
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, std::nullopt, "wasm: LEB128 overflow"},
      {{0x80, 0x80}, std::nullopt, "wasm: unexpected end"},
  };
  for (const Case& c : cases) {
    js::WasmReader r{c.bytes.data(), c.bytes.size(), 0};
    auto v = js::wasm_read_uleb(r);
    if (c.value) {
      ASSERT_TRUE(v) << v.error();
      EXPECT_EQ(*v, *c.value);
      // The reader must also have stepped over redundant bytes. If it stopped early, whatever is
      // read next would start in the middle of this number.
      EXPECT_EQ(r.pos, c.bytes.size());
    } else {
      ASSERT_FALSE(v);
      EXPECT_EQ(v.error(), c.error);
    }
  }
}

TEST(WasmDecode, SignedLeb128) {
  struct Case {
    Bytes bytes;
    int64_t value;
  };
  // Bit 6 of the last byte is the sign: 0x40 alone gives 64 - 128 = -64, while 0xC0 0x00 ends in a
  // byte with that bit clear and stays 64. In the i32 minimum, 0x78 stands for 120 - 128 = -8 at
  // bit 28, and -8 * 2^28 = -2^31.
  const Case cases[] = {
      {{0x7F}, -1},
      {{0x40}, -64},
      {{0x3F}, 63},
      {{0xC0, 0x00}, 64},                          // the sign bit comes from the last byte only
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, -1},        // five-byte i32 -1
      {{0x80, 0x80, 0x80, 0x80, 0x78}, INT32_MIN},  // five-byte i32 minimum
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, INT64_MIN},
  };
  for (const Case& c : cases) {
    js::WasmReader r{c.bytes.data(), c.bytes.size(), 0};
    auto v = js::wasm_read_sleb(r);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(*v, c.value);
  }
}

TEST(WasmDecode, Framing) {
  // Four magic bytes, then version 1 in little-endian order. With no sections after it this is
  // already a valid module, so the rows below can append a single broken section and know that the
  // error comes from there.
  Bytes header{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
  auto empty = decode_bytes(header);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->functions.empty());

  struct Case {
    Bytes bytes;
    const char* error;
  };
  // Appended sections read as id, byte size, content. In the "past end" row the size says 5 but
  // one byte follows. The count 0x80 0x94 0xEB 0xDC 0x03 is 1,000,000,000 and uses up its whole
  // section, so reading the first entry has to fail.
  const Case cases[] = {
      {{0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00}, "wasm: unexpected end"},
      {{0x00, 0x61, 0x73, 0x6E, 0x01, 0x00, 0x00, 0x00}, "wasm: bad magic"},
      {{0x00, 0x61, 0x73, 0x6D, 0x02, 0x00, 0x00, 0x00}, "wasm: unsupported version"},
      {wasm_test::cat({header, {0x01, 0x05, 0x01}}), "wasm: section past end"},
      // A type section claiming a billion entries in three bytes.
      {wasm_test::cat({header, {0x01, 0x05, 0x80, 0x94, 0xEB, 0xDC, 0x03}}), "wasm: unexpected end"},
      {wasm_test::cat({header, {0x01, 0x04, 0x01, 0x61, 0x00, 0x00}}), "wasm: expected func type"},
      {wasm_test::cat({header, {0x01, 0x05, 0x01, 0x60, 0x01, 0x7B, 0x00}}), "wasm: unsupported value type 0x7b"},
      {wasm_test::cat({header, {0x02, 0x05, 0x01, 0x00, 0x00, 0x04, 0x00}}), "wasm: bad import kind 0x4"},
      {wasm_test::cat({header, {0x02, 0x06, 0x01, 0x01, 0xFF, 0x00, 0x00, 0x00}}), "wasm: bad utf8 name"},
      // A custom section must begin with its name (node's validate says no to both).
      {wasm_test::cat({header, {0x00, 0x00}}), "wasm: unexpected end"},
      {wasm_test::cat({header, {0x00, 0x03, 0xFF, 0xFF, 0xFF}}), "wasm: unexpected end"},
  };
  for (const Case& c : cases) {
    auto m = decode_bytes(c.bytes);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error(), c.error);
  }
}

TEST(WasmDecode, CustomAndDataCountSectionsAreSkipped) {
  ModuleBuilder b;
  b.func(b.type({}, {js::kWasmI32}), wasm_test::cat({wasm_test::i32c(7), {0x0B}}));
  b.exported("f", 0);
  // A custom section "hi" whose content is bytes no section would hold, and a data count.
  b.extra_before_code = {0x00, 0x05, 0x02, 0x68, 0x69, 0xFF, 0xFF, 0x0C, 0x01, 0x00};
  // The custom section is id 0, size 5, name length 2, "hi" and two stray bytes; the data count is
  // id 12, size 1, count 0. Getting 7 back from the function shows that the decoder picked up
  // again at the code section.
  auto inst = instantiate_bytes(b.build());
  ASSERT_TRUE(inst) << inst.error();
  js::WasmRefusingHost host("none");
  js::WasmRunLimits limits;
  auto r = js::wasm_run_function(**inst, 0, {}, host, limits);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)[0].narrow, 7u);
}

TEST(WasmDecode, UnsupportedFeaturesAreRefused) {
  struct Case {
    Bytes code;
    const char* error;
  };
  const Case cases[] = {
      {{0xFD, 0x0C}, "wasm: unsupported opcode 0xfd"},           // SIMD
      {{0x06, 0x40, 0x0B}, "wasm: unsupported opcode 0x6"},  // try
      {{0x02, 0x7B, 0x0B, 0x0B}, "wasm: unsupported value type 0x7b"},  // a v128 block
      {{0xFC, 0x12, 0x00, 0x0B}, "wasm: unsupported 0xfc op 18"},
  };
  for (const Case& c : cases) {
    // Function bodies are decoded together with the module, so these errors appear without
    // instantiating or running anything. Opcodes are reported in unpadded hex, but the number
    // after the 0xfc prefix in decimal: 0x12 reads as 18.
    ModuleBuilder b;
    b.func(b.type({}, {}), c.code);
    auto m = decode_bytes(b.build());
    ASSERT_FALSE(m) << c.error;
    EXPECT_EQ(m.error(), c.error);
  }
  ModuleBuilder vector_table;
  // One table with element type 0x7B, no maximum and a minimum of 1. Only the type is unacceptable
  // here.
  vector_table.extra_before_code = ModuleBuilder::section(4, {0x01, 0x7B, 0x00, 0x01});
  auto m = decode_bytes(vector_table.build());
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error(), "wasm: unsupported table element type 0x7b");
}

TEST(WasmDecode, BlockTargetsAreResolved) {
  // block; if; else; end; end; end: the if's else target follows the else,
  // its end and the block's end are the matching end instructions.
  ModuleBuilder b;
  b.func(b.type({}, {}), wasm_test::cat({{0x02, 0x40}, wasm_test::i32c(1), {0x04, 0x40, 0x01, 0x05, 0x01, 0x0B, 0x0B, 0x0B}}));
  auto m = decode_bytes(b.build());
  ASSERT_TRUE(m) << m.error();
  // For a block or an if, the decoder packs two instruction indexes into `b`: the matching end in
  // the upper 32 bits and, for an if with an else, the instruction after that else in the lower
  // 32. They count decoded instructions, not bytes.
  const auto& code = m->functions[0].body->code;
  // 0 block, 1 i32.const, 2 if, 3 nop, 4 else, 5 nop, 6 end, 7 end, 8 final end
  EXPECT_EQ(code[0].b >> 32, 7u);
  EXPECT_EQ(code[2].b >> 32, 6u);
  EXPECT_EQ(code[2].b & 0xFFFFFFFF, 5u);
  EXPECT_EQ(code[8].op, 0x0B);

  // A body whose bytes end early still stops: its open block ends with it.
  ModuleBuilder cut;
  // A block and a `br 0` with neither end present. The branch needs a target even so, and the run
  // must finish normally instead of trapping or looping.
  cut.func(cut.type({}, {}), {0x02, 0x40, 0x0C, 0x00});
  auto inst = instantiate_bytes(cut.build());
  ASSERT_TRUE(inst) << inst.error();
  js::WasmRefusingHost host("none");
  js::WasmRunLimits limits;
  auto r = js::wasm_run_function(**inst, 0, {}, host, limits);
  EXPECT_TRUE(r) << r.error();
}

TEST(WasmInstantiate, DataAndElementSegmentBounds) {
  struct Case {
    Bytes before, after;
    const char* error;  // null: instantiates
  };
  // A segment fits when offset + length does not exceed the size: 65532 + 4 = 65536 fills one page
  // exactly, 65533 + 4 is one too many. An offset of -1 is taken as unsigned, far past the end.
  // The same holds for tables: 1 + 1 fits in two slots, 2 + 1 does not.
  const Case cases[] = {
      {{}, wasm_test::data_section(0, {}), nullptr},  // no memory, an empty segment at 0
      {{}, wasm_test::data_section(0, {1}), "wasm: data segment out of bounds"},
      {wasm_test::memory_section(1), wasm_test::data_section(65532, {1, 2, 3, 4}), nullptr},  // ends at the end
      {wasm_test::memory_section(1), wasm_test::data_section(65533, {1, 2, 3, 4}), "wasm: data segment out of bounds"},
      {wasm_test::memory_section(1), wasm_test::data_section(-1, {1}), "wasm: data segment out of bounds"},
      {wasm_test::table_and_elements(2, 1, {0}), {}, nullptr},
      {wasm_test::table_and_elements(2, 2, {0}), {}, "wasm: element segment out of bounds"},
      {wasm_test::memory_section(65537), {}, "wasm: memory size must be at most 65536 pages"},
      {wasm_test::memory_section(3, 2), {}, "wasm: memory minimum exceeds its maximum"},
  };
  for (const Case& c : cases) {
    ModuleBuilder b;
    // The element segments name function 0, so each module needs one.
    b.func(b.type({}, {}), {0x0B});
    b.extra_before_code = c.before;
    b.extra_after_code = c.after;
    auto inst = instantiate_bytes(b.build());
    if (!c.error) {
      EXPECT_TRUE(inst) << inst.error();
    } else {
      ASSERT_FALSE(inst) << c.error;
      EXPECT_EQ(inst.error(), c.error);
    }
  }
}

TEST(WasmInstantiate, SeedMemoryLaysBytesUnderTheDataSegments) {
  ModuleBuilder b;
  b.func(b.type({}, {}), {0x0B});
  b.extra_before_code = wasm_test::memory_section(2);
  b.extra_after_code = wasm_test::data_section(4, {9, 9});
  auto inst = instantiate_bytes(b.build());
  ASSERT_TRUE(inst) << inst.error();
  js::WasmInstance& i = **inst;
  i.memory->data()[70000] = 5;  // second page, past the buffer
  // Parentheses matter: this is 65536 bytes of value 1, whereas braces would list two elements.
  Bytes page(65536, 1);
  i.seed_memory(page);
  EXPECT_EQ(i.memory->size(), 2 * 65536u);
  // Seeding copies over the first page, then applies the data segments again, so byte 4 goes from
  // 9 to 1 and back to 9. Byte 70000 lies beyond the 65536 seeded bytes and keeps its 5, so the
  // rest of memory is not cleared.
  EXPECT_EQ(i.memory->data()[0], 1);
  EXPECT_EQ(i.memory->data()[4], 9);  // the segment again, on top
  EXPECT_EQ(i.memory->data()[70000], 5);

  ModuleBuilder none;
  none.func(none.type({}, {}), {0x0B});
  auto bare = instantiate_bytes(none.build());
  ASSERT_TRUE(bare) << bare.error();
  (*bare)->seed_memory(Bytes{1, 2, 3});
  ASSERT_TRUE((*bare)->memory);
  // An instance without a memory gets one made by the seeding, exactly as long as the buffer and
  // not rounded up to a page.
  EXPECT_EQ((*bare)->memory->size(), 3u);
  EXPECT_EQ((*bare)->memory->data()[2], 3);
}

TEST(WasmInstantiate, StartFunctionRunsAndItsTrapFailsInstantiation) {
  ModuleBuilder b;
  b.func(b.type({}, {}), {0x00, 0x0B});
  b.start = 0;
  auto inst = instantiate_bytes(b.build());
  ASSERT_FALSE(inst);
  // The trap's own text becomes the instantiation error, and the caller gets no instance.
  EXPECT_EQ(inst.error(), "wasm: unreachable");

  // A start function that writes memory: the write is there afterwards.
  ModuleBuilder w;
  // Stores the i32 42 at address 8. The store is little-endian, so byte 8 alone holds the 42.
  w.func(w.type({}, {}), wasm_test::cat({wasm_test::i32c(8), wasm_test::i32c(42), {0x36, 0x02, 0x00, 0x0B}}));
  w.start = 0;
  w.extra_before_code = wasm_test::memory_section(1);
  auto ok = instantiate_bytes(w.build());
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ((*ok)->memory->data()[8], 42);
}

}  // namespace
