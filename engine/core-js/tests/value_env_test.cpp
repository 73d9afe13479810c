// Environments: with-object rules, hop-counting probes and resolving walks.
#include <gtest/gtest.h>

#include <string>

#include "js/env.h"
#include "js/object.h"
#include "js/value.h"

namespace value_env_test {

using js::Env;
using js::Value;

double num(const std::optional<Value>& v) { return v ? v->to_number() : -1; }

struct Chain {
  js::Rc<Env> root = Env::new_root();
  js::Rc<Env> fn = Env::new_child(root, 1);
  js::Rc<Env> block = Env::new_child(fn, 0);
};

TEST(Env, WithObjectOwnThenPrototypeAndWritesLandOwn) {
  Chain c;
  c.fn->declare("x", Value::number(1));
  c.fn->declare("y", Value::number(2));
  c.fn->declare("z", Value::number(3));
  Value proto = Value::object_from_pairs({{"y", Value::number(20)}, {"z", Value()}});
  Value obj = Value::object_from_pairs({{"x", Value::number(10)}, {"__proto_override__", proto}});
  auto with = Env::new_with_scope(c.fn, obj);

  EXPECT_EQ(num(js::env_lookup(with.get(), "x")), 10);  // own beats the enclosing binding
  EXPECT_EQ(num(js::env_lookup(with.get(), "y")), 20);  // inherited
  EXPECT_EQ(num(js::env_lookup(with.get(), "z")), 3);   // undefined on the chain does not supply it

  EXPECT_TRUE(js::env_assign(with.get(), "x", Value::number(11)));
  EXPECT_TRUE(js::env_assign(with.get(), "y", Value::number(21)));
  EXPECT_EQ(num(js::get_own(obj, "x")), 11);
  EXPECT_EQ(num(js::get_own(obj, "y")), 21);          // now an own property
  EXPECT_EQ(num(js::get_own(proto, "y")), 20);        // the prototype is unchanged
  EXPECT_EQ(num(c.fn->own_binding("x")), 1);
  EXPECT_TRUE(js::env_assign(with.get(), "z", Value::number(4)));
  EXPECT_EQ(num(c.fn->own_binding("z")), 4);
  EXPECT_FALSE(js::has_own(obj, "z"));
}

TEST(Env, WithOverPrimitiveOrArraySuppliesNothing) {
  Chain c;
  c.fn->declare("length", Value::number(7));
  for (Value v : {Value::number(5), Value::new_array({Value::number(1)}), Value::from_str("abc")}) {
    auto with = Env::new_with_scope(c.fn, v);
    EXPECT_EQ(num(js::env_lookup(with.get(), "length")), 7);
    EXPECT_TRUE(js::env_assign(with.get(), "length", Value::number(8)));
    EXPECT_EQ(num(c.fn->own_binding("length")), 8);
    c.fn->declare("length", Value::number(7));
  }
}

TEST(Env, HopProbesAndResolvingWalks) {
  Chain c;
  c.fn->declare("p", Value::number(1));
  c.block->declare("u", Value());
  uint32_t hops = 99;
  EXPECT_EQ(num(js::env_resolve(c.block.get(), "p", hops)), 1);
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(js::env_lookup_at_depth(c.block.get(), 1, "p")), 1);
  EXPECT_FALSE(js::env_lookup_at_depth(c.block.get(), 0, "p"));   // that one map only
  EXPECT_FALSE(js::env_lookup_at_depth(c.block.get(), 50, "p"));  // past the root: a miss
  EXPECT_FALSE(js::env_assign_at_depth(c.block.get(), 50, "p", Value::number(2)));
  EXPECT_FALSE(js::env_assign_at_depth(c.block.get(), 0, "p", Value::number(2)));  // creates nothing
  EXPECT_FALSE(c.block->own_binding("p"));
  EXPECT_TRUE(js::env_assign_at_depth(c.block.get(), 1, "p", Value::number(3)));
  EXPECT_EQ(num(js::env_lookup_declared(c.block.get(), "p")), 3);

  auto u = js::env_lookup(c.block.get(), "u");  // a binding holding undefined is found
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->is_undefined());

  EXPECT_FALSE(js::env_assign_resolve(c.block.get(), "nowhere", Value::number(1), hops));
  EXPECT_EQ(hops, 2u);  // the root, the last environment walked
  EXPECT_FALSE(js::env_lookup(c.block.get(), "nowhere"));
  EXPECT_TRUE(js::env_assign_resolve(c.block.get(), "p", Value::number(4), hops));
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(c.fn->own_binding("p")), 4);
}

TEST(Env, ResolvingWalksPassOverWithObjects) {
  Chain c;
  c.fn->declare("a", Value::number(1));
  auto with = Env::new_with_scope(c.fn, Value::object_from_pairs({{"a", Value::number(9)}}));
  uint32_t hops = 0;
  EXPECT_EQ(num(js::env_resolve(with.get(), "a", hops)), 1);
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(num(js::env_lookup_declared(with.get(), "a")), 1);
}

TEST(Env, ManyBindingsKeepTheirValues) {
  auto e = Env::new_root();
  for (int i = 0; i < 5000; ++i) e->declare("v" + std::to_string(i), Value::number(i));
  for (int i = 0; i < 5000; i += 97) EXPECT_EQ(num(e->own_binding("v" + std::to_string(i))), i);
  EXPECT_EQ(js::binding_name_hash(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(js::binding_name_hash("a"), 0xaf63dc4c8601ec8cull);  // FNV-1a 64 reference value
}

}  // namespace value_env_test
