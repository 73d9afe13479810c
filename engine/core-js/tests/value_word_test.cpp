// The value word bit for bit, heap cell layout, and the property-list rules:
// keys, the prototype alias, the accessor epoch and the prototype chain.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "js/object.h"
#include "js/value.h"

namespace value_word_test {

using js::Value;
using js::ValueKind;

TEST(ValueWord, BitsDecodeToKinds) {
  struct Case {
    uint64_t bits;
    ValueKind kind;
  };
  const Case cases[] = {
      {0x7ff8000000000000ull, ValueKind::Number},  // NaN
      {0xfff8000000000000ull, ValueKind::Number},  // NaN of invalid arithmetic
      {0x7ff0000000000000ull, ValueKind::Number},  // Infinity
      {0x8000000000000000ull, ValueKind::Number},  // -0
      {0x0000000000000000ull, ValueKind::Number},
      {0x7ffbffffffffffffull, ValueKind::Number},  // last word below the tag
      {0x7ffc000000000001ull, ValueKind::Undefined},
      {0x7ffc000000000002ull, ValueKind::Null},
      {0x7ffc000000000003ull, ValueKind::Bool},
      {0x7ffc000000000004ull, ValueKind::Bool},
  };
  for (const Case& c : cases) {
    Value v = Value::from_bits(c.bits);
    EXPECT_EQ(v.kind(), c.kind) << std::hex << c.bits;
    EXPECT_FALSE(v.is_heap()) << std::hex << c.bits;
  }
  EXPECT_EQ(Value().bits(), 0x7ffc000000000001ull);
  EXPECT_EQ(Value::null().bits(), 0x7ffc000000000002ull);
  EXPECT_EQ(Value::boolean(false).bits(), 0x7ffc000000000003ull);
  EXPECT_EQ(Value::boolean(true).bits(), 0x7ffc000000000004ull);
  EXPECT_TRUE(Value::boolean(true).as_bool());

  Value s = Value::from_str("a");
  EXPECT_GE(s.bits(), 0xfffc000000000000ull);
  EXPECT_TRUE(s.is_heap());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.cell()) % 16, 0u);
  EXPECT_EQ(s.bits() & 0x0000ffffffffffffull, reinterpret_cast<uintptr_t>(s.cell()));
}

TEST(ValueWord, EveryNaNIsStoredCanonically) {
  const uint64_t payloads[] = {0x7ff8000000000000ull, 0xfff8000000000000ull, 0x7ffc000000000000ull,
                               0xfffc000000000000ull, 0x7ffc000000000005ull, 0xffffffffffffffffull,
                               0x7ff0000000000001ull};
  for (uint64_t bits : payloads) {
    Value v = Value::number(std::bit_cast<double>(bits));
    EXPECT_EQ(v.bits(), Value::kCanonicalNaN) << std::hex << bits;
    EXPECT_EQ(v.kind(), ValueKind::Number);
  }
  EXPECT_EQ(Value::number(-0.0).bits(), 0x8000000000000000ull);
  EXPECT_EQ(Value::number(INFINITY).bits(), 0x7ff0000000000000ull);
}

TEST(ValueWord, CellLayoutIsFixed) {
  // The loop JIT reads cells at these offsets.
  static_assert(alignof(js::HeapCell) == 16);
  static_assert(offsetof(js::HeapCell, kind) == 0);
  static_assert(offsetof(js::HeapCell, intrinsic) == 1);
  Value big = Value::new_bigint(-1);
  EXPECT_EQ(big.cell()->b, ~uint64_t{0});
  EXPECT_EQ(big.cell()->c, ~uint64_t{0});
  EXPECT_EQ(big.bigint(), -1);
  EXPECT_EQ(Value::boolean(true).kind_label(), "kind=Bool");
  EXPECT_EQ(Value::new_object().kind_label(), "kind=Object");
}

TEST(ValueWord, SharedAndCopiedElementLists) {
  auto items = js::make_rc<js::ArrayData>();
  items->items.push_back(Value::number(1));
  Value a = Value::from_array_rc(items);
  Value b = Value::from_array_rc(items);
  a.array_data()->items.push_back(Value::number(2));
  EXPECT_EQ(b.array_data()->items.size(), 2u);
  Value c = Value::new_array(a.array_data()->items);
  c.array_data()->items.push_back(Value::number(3));
  EXPECT_EQ(a.array_data()->items.size(), 2u);

  size_t before = js::live_heap_cells();
  {
    Value arr = Value::new_array({Value::object_from_pairs({{"s", Value::from_str("text")}})});
    EXPECT_EQ(js::live_heap_cells(), before + 3);
  }
  EXPECT_EQ(js::live_heap_cells(), before);
}

using ValueWordDeathTest = ::testing::Test;

TEST_F(ValueWordDeathTest, MalformedWordsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)Value::from_bits(0x7ffc000000000000ull).kind(), "malformed Value bits 0x7ffc000000000000");
  EXPECT_DEATH((void)Value::from_bits(0x7ffc000000000005ull).to_boolean(), "malformed Value bits 0x7ffc000000000005");
  EXPECT_DEATH((void)Value::from_bits(0x7fffffffffffffffull).to_string(), "malformed Value bits 0x7fffffffffffffff");
  EXPECT_DEATH((void)js::strict_equals(Value::from_bits(0x7ffc000000000007ull), Value()),
               "malformed Value bits 0x7ffc000000000007");
}

TEST_F(ValueWordDeathTest, BorrowConflictsStopTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Value o = Value::object_from_pairs({{"x", Value::number(1)}});
  EXPECT_DEATH(
      {
        js::ReadBorrow walking(o.props()->borrow);
        js::set_property(o, "y", Value::number(2));
      },
      "shared list already borrowed");
  EXPECT_DEATH(
      {
        js::WriteBorrow writing(o.props()->borrow);
        (void)js::get_own(o, "x");
      },
      "shared list borrowed for writing while read");
  // Readers share; the borrow ends with its scope.
  {
    js::ReadBorrow a(o.props()->borrow);
    EXPECT_TRUE(js::get_own(o, "x").has_value());
  }
  js::set_property(o, "y", Value::number(2));
  EXPECT_EQ(o.props()->entries.size(), 2u);
}

// Keys and names compare word by word: every length up to three words, with
// one byte changed at each position (first, middle, overlapping tail), and
// texts cut from a longer buffer so no load may pass the compared bytes.
TEST(PropertyLists, KeyComparisonSeesEveryByteOfEveryLength) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t n = 0; n <= 24; ++n) {
    std::string a = text.substr(3, n), b = text.substr(3, n);
    EXPECT_TRUE(js::same_key(a, b)) << n;
    EXPECT_TRUE(js::same_text_bytes(a.data(), b.data(), n)) << n;
    for (size_t i = 0; i < n; ++i) {
      std::string c = b;
      c[i] = static_cast<char>(c[i] ^ 0x20);
      EXPECT_FALSE(js::same_key(a, c)) << n << " at " << i;
      EXPECT_FALSE(js::same_text_bytes(a.data(), c.data(), n)) << n << " at " << i;
    }
    if (n > 0) EXPECT_FALSE(js::same_key(a, b.substr(0, n - 1))) << n;
  }
  // Equal prefixes compare only as far as the length says.
  EXPECT_TRUE(js::same_text_bytes("prototypeA", "prototypeB", 9));
  EXPECT_FALSE(js::same_key("__protolink__", "__protolink_"));
}

TEST(PropertyLists, KeysAliasAndReplacement) {
  Value o = Value::new_object();
  js::set_property(o, "x", Value::number(1));
  js::set_property(o, "y", Value::number(2));
  uint32_t epoch = js::ic_epoch();
  js::set_property(o, "x", Value::number(3));
  ASSERT_EQ(o.props()->entries.size(), 2u);
  EXPECT_EQ(o.props()->entries[0].first, "x");
  EXPECT_EQ(o.props()->entries[0].second.to_number(), 3);
  EXPECT_EQ(js::ic_epoch(), epoch);

  Value proto = Value::new_object();
  js::set_property(o, "__proto__", proto);
  EXPECT_EQ(o.props()->entries.back().first, "__proto_override__");
  EXPECT_TRUE(js::strict_equals(*js::get_own(o, "__proto__"), proto));
  Value literal = Value::object_from_pairs({{"__proto__", proto}});
  EXPECT_EQ(literal.props()->entries[0].first, "__proto__");

  // Keys compare by length and bytes, case-sensitively.
  EXPECT_FALSE(js::has_own(o, "X"));
  EXPECT_FALSE(js::has_own(o, "x "));
}

TEST(PropertyLists, AccessorAppendsBumpTheEpoch) {
  struct Case {
    const char* key;
    bool bumps;
  };
  const Case cases[] = {
      {"__get_x", true}, {"__set_x", true}, {"__proxy_target__", true}, {"__get_", true},
      {"__get", false},  {"__proxy", false}, {"__se", false},            {"get_x", false},
  };
  for (const Case& c : cases) {
    Value o = Value::new_object();
    uint32_t before = js::ic_epoch();
    js::set_property(o, c.key, Value::number(1));
    EXPECT_EQ(js::ic_epoch() != before, c.bumps) << c.key;
    // (A list at a freed list's address may already be in the set.)
    if (c.bumps) {
      EXPECT_TRUE(js::in_accessor_set(o.props())) << c.key;
    }
    before = js::ic_epoch();
    js::set_property(o, c.key, Value::number(2));  // a replacement
    EXPECT_EQ(js::ic_epoch(), before) << c.key;
  }
  EXPECT_EQ(js::accessor_flag(), 1);
  // A constructor given an accessor key registers the list without a bump.
  uint32_t before = js::ic_epoch();
  Value made = Value::object_from_pairs({{"a", Value()}, {"__get_a", Value()}});
  EXPECT_EQ(js::ic_epoch(), before);
  EXPECT_TRUE(js::in_accessor_set(made.props()));
}

TEST(PropertyLists, PublicKeys) {
  struct Case {
    const char* key;
    bool is_public;
  };
  const Case cases[] = {
      {"", true},          {"_", true},         {"____", true},       {"__a__", false},   {"__a", true},
      {"_private", true},  {"@@iterator", false}, {"@", true},        {"__get_x", false}, {"__set_", false},
      {"__enum_x", false}, {"__nonenum_x", false}, {"__nonwritable_x", false}, {"__proxy_h", false},
      {"__proto__", false}, {"__promise", false},  {"a__", true},
  };
  for (const Case& c : cases) EXPECT_EQ(js::is_public_key(c.key), c.is_public) << c.key;
  // Reserved for script keys: every internal key and the public-looking slots the engine reads.
  EXPECT_TRUE(js::is_reserved_key("__promise"));
  EXPECT_TRUE(js::is_reserved_key("__ta"));
  EXPECT_FALSE(js::is_reserved_key("____"));
  EXPECT_EQ(js::shown_key(js::script_key("__frozen__")), "__frozen__");
  EXPECT_NE(js::script_key("__frozen__"), "__frozen__");
  EXPECT_EQ(js::script_key("plain"), "plain");
  EXPECT_EQ(js::script_accessor_key("__get___x__"), "__get_" + js::script_key("__x__"));
}

// A chain o -> p1 -> ... -> pn where only pn holds "k".
Value chain_to_depth(int n, std::vector<Value>& keep) {
  Value o = Value::new_object();
  keep.push_back(o);
  Value cur = o;
  for (int i = 1; i <= n; ++i) {
    Value p = Value::new_object();
    js::set_property(cur, "__proto__", p);
    keep.push_back(p);
    cur = p;
  }
  js::set_property(cur, "k", Value::number(n));
  return o;
}

TEST(PropertyLists, PrototypeChainSearch) {
  std::vector<Value> keep;
  EXPECT_TRUE(js::proto_chain_lookup(chain_to_depth(64, keep), "k").has_value());
  EXPECT_FALSE(js::proto_chain_lookup(chain_to_depth(65, keep), "k").has_value());
  // The object itself is not part of the chain; its own slot is.
  Value own = Value::object_from_pairs({{"k", Value::number(1)}});
  EXPECT_FALSE(js::proto_chain_lookup(own, "k").has_value());
  EXPECT_TRUE(js::get_own_slot(own, "k").has_value());

  // A cyclic chain reads as absent after 64 steps.
  Value loop = Value::new_object();
  js::set_property(loop, "__proto__", loop);
  EXPECT_FALSE(js::proto_chain_lookup(loop, "missing").has_value());
  js::delete_property(loop, "__proto__");

  // An undefined entry on the way is passed over.
  Value deep = Value::object_from_pairs({{"k", Value::number(2)}});
  Value mid = Value::object_from_pairs({{"k", Value()}, {"__proto_override__", deep}});
  Value top = Value::object_from_pairs({{"__proto_override__", mid}});
  EXPECT_EQ(js::proto_chain_lookup(top, "k")->to_number(), 2);

  // Class tags: only the first entry counts.
  Value tagged = Value::object_from_pairs({{"__class__", Value::from_str("Map")}, {"__class__", Value::from_str("Set")}});
  EXPECT_TRUE(js::class_tag_is(tagged.props(), "Map"));
  EXPECT_FALSE(js::class_tag_is(tagged.props(), "Set"));
  EXPECT_FALSE(js::class_tag_is(nullptr, "Map"));

  // Inherited assignment writes an own property.
  Value child = Value::object_from_pairs({{"__proto_override__", deep}});
  EXPECT_TRUE(js::assign_existing_property(child, "k", Value::number(9)));
  EXPECT_EQ(js::get_own(child, "k")->to_number(), 9);
  EXPECT_EQ(js::get_own(deep, "k")->to_number(), 2);
  EXPECT_FALSE(js::assign_existing_property(child, "absent", Value::number(1)));
}

TEST(PropertyLists, ConstructorsAndKeyForms) {
  // Every constructor keeps the entries as given, duplicates and the literal
  // "__proto__" key included, and registers a list given an accessor key.
  auto key = js::make_str("a");
  uint64_t key_refs = key->refs;
  Value from_entries = Value::object_from_entries(
      {{key, Value::number(1)}, {js::make_str("__proto__"), Value::number(2)}, {key, Value::number(3)}});
  EXPECT_EQ(key->refs, key_refs);  // the constructor kept no reference of its own
  Value from_iter = Value::object_from_iter({{"a", Value::number(1)}, {"__proto__", Value::number(2)},
                                             {"a", Value::number(3)}});
  for (const Value* o : {&from_entries, &from_iter}) {
    const auto& entries = o->props()->entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "a");
    EXPECT_EQ(entries[1].first, "__proto__");
    EXPECT_EQ(entries[2].first, "a");
    EXPECT_EQ(js::get_own(*o, "a")->to_number(), 1);  // the first entry answers
  }
  uint32_t epoch = js::ic_epoch();
  EXPECT_TRUE(js::in_accessor_set(Value::object_from_iter({{"__set_x", Value()}}).props()));
  EXPECT_TRUE(js::in_accessor_set(Value::object_from_entries({{js::make_str("__proxy_h"), Value()}}).props()));
  EXPECT_EQ(js::ic_epoch(), epoch);

  // The three key forms of a write behave as one: alias, replacement in place.
  Value o = Value::new_object();
  js::set_property_rc(o, js::make_str("x"), Value::number(1));
  js::set_property_str(o, "y", Value::number(2));
  js::set_property_rc(o, js::make_str("x"), Value::number(3));
  js::set_property_str(o, "__proto__", Value::new_object());
  auto shared = js::make_str("y");
  js::set_property_rc(o, shared, Value::number(4));
  EXPECT_EQ(shared->refs, 1u);  // released after the write
  const auto& entries = o.props()->entries;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, "x");
  EXPECT_EQ(entries[0].second.to_number(), 3);
  EXPECT_EQ(entries[1].second.to_number(), 4);
  EXPECT_EQ(entries[2].first, "__proto_override__");
  js::set_property_rc(o, js::make_str("__get_z"), Value());
  EXPECT_NE(js::ic_epoch(), epoch);
}

}  // namespace value_word_test
