// The runtime helper library and the thread's lookup tables: named array
// properties, the Iterator prototype, the hidden-slot readers and filters,
// and the custom-element and accessor tables.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "js/builtins.h"
#include "js/document_state.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/thread_lookups.h"

namespace runtime_helpers_test {

using js::Value;

// Each case on a fresh thread: the tables are per thread.
template <class F>
void on_fresh_thread(F f) {
  // The join comes in the same statement, so the thread and its tables are gone before the caller
  // goes on. A failed ASSERT inside f returns from f alone, and the rest of the calling test still
  // runs.
  std::thread(f).join();
}

TEST(ArrayNamedProperties, SharedByElementListForgottenOnReset) {
  on_fresh_thread([] {
    Value a = Value::new_array({Value::number(1)});
    // A second Value over the same ArrayData. What is set through one handle must be read through
    // the other, which a table keyed by the Value itself would fail.
    Value same = Value::from_array_rc(js::Rc<js::ArrayData>::share(a.array_data()));
    js::array_extra_prop_set(a, "tag", Value::from_str("t"));
    ASSERT_TRUE(js::array_extra_prop_get(same, "tag"));
    EXPECT_EQ(js::array_extra_prop_get(same, "tag")->to_string(), "t");
    EXPECT_FALSE(js::array_extra_prop_get(Value::new_array({}), "tag"));
    EXPECT_EQ(js::array_extra_props_count(), 1u);
    // A second write to the same array adds no entry.
    js::array_extra_prop_set(same, "other", Value::number(2));
    // The count is of arrays, not of names: "tag" and "other" are both set by now, through two
    // handles, and it is still 1.
    EXPECT_EQ(js::array_extra_props_count(), 1u);
    {
      // This handle is the array's only owner, so the closing brace frees it. The block has to end
      // before the next count is taken.
      Value dying = Value::new_array({});
      js::array_extra_prop_set(dying, "x", Value::new_object());
      EXPECT_EQ(js::array_extra_props_count(), 2u);
    }
    // A dead array's properties go with it.
    EXPECT_EQ(js::array_extra_props_count(), 1u);
    // `a` and `same` keep the array alive across the reset, so the fall in live cells comes from
    // what the table held and not from the array.
    size_t before = js::live_heap_cells();
    js::array_extra_props_reset();
    EXPECT_FALSE(js::array_extra_prop_get(a, "tag"));
    EXPECT_EQ(js::array_extra_props_count(), 0u);
    EXPECT_LT(js::live_heap_cells(), before);
    // The array takes named properties again after the reset.
    js::array_extra_prop_set(a, "tag", Value::number(3));
    EXPECT_EQ(js::array_extra_prop_get(same, "tag")->to_number(), 3);
  });
}

TEST(IteratorPrototype, EntriesInOrderAndOnePerThread) {
  on_fresh_thread([] {
    Value proto = js::iterator_prototype();
    ASSERT_TRUE(proto.is_object());
    const auto& entries = proto.props()->entries;
    std::string keys;
    // The attribute markers ("__nonenum_…") aside.
    for (const auto& [k, v] : entries)
      if (!k.starts_with("__")) keys += k + " ";
    // The loop adds a space after each key, hence the trailing one here.
    EXPECT_EQ(keys, "@@iterator map filter take drop flatMap reduce toArray forEach some every find includes join "
                    "chunks windows ");
    // These indexes count raw entries, markers included. "map" at 1 and "find" at 11 match their
    // places in the list above, so no marker may be stored ahead of them.
    EXPECT_EQ(entries[1].second.intrinsic_id(), js::IntrinsicId::IterMap);
    EXPECT_EQ(entries[11].second.intrinsic_id(), js::IntrinsicId::IterFind);
    // Its tag is an accessor whose getter answers "Iterator".
    std::optional<Value> tag = js::get_own(proto, "__get_@@toStringTag");
    // Stops the case before the next line dereferences an empty optional or calls native_fn() on a
    // value of another kind.
    ASSERT_TRUE(tag && tag->is_heap_kind(js::HeapKind::Native));
    EXPECT_EQ(tag->native_fn()(proto, nullptr, 0).value.to_string(), "Iterator");
    // "@@iterator" gives its this value back.
    Value self = Value::new_object();
    js::Completion c = entries[0].second.native_fn()(self, nullptr, 0);
    EXPECT_TRUE(js::strict_equals(c.value, self));
    // Compares the property records by address: a second call on this thread hands out the same
    // prototype, not an equal copy.
    EXPECT_EQ(js::iterator_prototype().props(), proto.props());
    Value done = js::iter_result_done();
    ASSERT_EQ(done.props()->entries.size(), 2u);
    EXPECT_EQ(done.props()->entries[0].first, "value");
    EXPECT_TRUE(done.props()->entries[0].second.is_undefined());
    EXPECT_EQ(done.props()->entries[1].first, "done");
    EXPECT_TRUE(done.props()->entries[1].second.as_bool());
  });
  // Runs on the test's own thread after the other has ended, so the prototype must be available
  // here without anything that thread built.
  EXPECT_NE(js::iterator_prototype().props(), nullptr);
}

TEST(HiddenSlots, ReadersAndFilters) {
  // "__mapdata__" is given twice on purpose: the reader below answers 1, the value of the first
  // pair.
  Value o = Value::object_from_pairs({{"__mapdata__", Value::number(1)},
                                      {"__mapdata__", Value::number(2)},
                                      {"__ctorchain__", Value::new_array({})},
                                      {"__primitive__", Value::from_str("p")}});
  EXPECT_EQ(js::get_map_data(*o.props())->to_number(), 1);
  EXPECT_FALSE(js::get_set_data(*o.props()));
  EXPECT_FALSE(js::get_search_params_data(*o.props()));
  EXPECT_TRUE(js::get_ctor_chain(*o.props())->is_array());
  EXPECT_FALSE(js::is_html_collection(*o.props()));
  // Three cases for the this value: an object with the slot gives the slot's value, a primitive
  // gives itself, and an object without the slot comes back as the same object.
  EXPECT_EQ(js::primitive_value_of(o, nullptr, 0).value.to_string(), "p");
  EXPECT_EQ(js::primitive_value_of(Value::number(4), nullptr, 0).value.to_number(), 4);
  Value plain = Value::new_object();
  EXPECT_TRUE(js::strict_equals(js::primitive_value_of(plain, nullptr, 0).value, plain));

  EXPECT_TRUE(js::take_callable(Value::new_native(js::noop_native)));
  EXPECT_FALSE(js::take_callable(Value::new_intrinsic(js::IntrinsicId::Map)));
  // Narrower than take_callable, which accepted the same kind of native two lines up.
  EXPECT_FALSE(js::take_bytecode_function(Value::new_native(js::noop_native)));
  EXPECT_FALSE(js::take_callable(std::nullopt));

  Value arr = Value::new_array({Value::number(7), Value::number(8), Value::number(9)});
  // The item and index passed in need not match the array: 9 at index 2 simply becomes the middle
  // of the usual callback order of item, index, array.
  std::vector<Value> args = js::callback_args3(arr, Value::number(9), 2);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1].to_number(), 2);
  EXPECT_TRUE(js::strict_equals(args[2], arr));
  EXPECT_EQ(js::array_snapshot(js::Rc<js::ArrayData>::share(arr.array_data())).size(), 3u);

  // The "_hdr_" prefix marks a header entry and is cut off, with the case of the rest kept. A key
  // without it gives no pair.
  auto header = js::header_pair_from_entry("_hdr_Accept", Value::from_str("text/html"));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->first, "Accept");
  EXPECT_EQ(header->second, "text/html");
  EXPECT_FALSE(js::header_pair_from_entry("Accept", Value()));
}

TEST(ThreadLookups, CustomElementsAndAccessors) {
  on_fresh_thread([] {
    EXPECT_FALSE(js::ce_definition_lookup("x-a"));
    js::ce_definition_store("x-a", Value::number(1));
    js::ce_definition_store("x-a", Value::number(2));
    EXPECT_EQ(js::ce_definition_lookup("x-a")->to_number(), 2);
    // Names are matched by exact case, so the entry for "x-a" does not answer for "x-A".
    EXPECT_FALSE(js::ce_definition_lookup("x-A"));

    Value plain = Value::object_from_pairs({{"a", Value::number(1)}});
    EXPECT_FALSE(js::is_accessor_object(js::object_identity(plain.props())));
    Value getter = Value::new_object();
    // Storing a "__get_" key through set_property is what registers the object. `plain` is asked
    // again afterwards because the mark must stay with this one object.
    js::set_property(getter, "__get_a", Value::new_native(js::noop_native));
    EXPECT_TRUE(js::is_accessor_object(js::object_identity(getter.props())));
    EXPECT_FALSE(js::is_accessor_object(js::object_identity(plain.props())));
  });
}

TEST(DocumentState, HistoryStepAndCookies) {
  on_fresh_thread([] {
    EXPECT_EQ(js::document_url(), "about:blank");
    // The reset makes entry 0 and the push entry 1. Neither touches document_url, which still
    // reads "about:blank" below until a step succeeds.
    js::history_reset("https://a.test/");
    js::history_push("https://a.test/two", Value::number(2));
    // An index equal to the length answers null and changes nothing.
    EXPECT_TRUE(js::history_go_to_entry(2).is_null());
    EXPECT_EQ(js::document_url(), "about:blank");
    EXPECT_EQ(js::history_go_to_entry(1).to_number(), 2);
    EXPECT_EQ(js::document_url(), "https://a.test/two");
    EXPECT_EQ(js::history_index(), 1u);
    // Null here is the state of entry 0, not a refusal. The return value alone can't tell the two
    // apart, so the URL is checked as well.
    EXPECT_TRUE(js::history_go_to_entry(0).is_null());
    EXPECT_EQ(js::document_url(), "https://a.test/");

    js::store_cookie_entry({"a", "1"});
    js::store_cookie_entry({"b", "2"});
    js::store_cookie_entry({"a", "3"});
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The second write to "a" replaced its value in place: it still comes before "b".
    EXPECT_EQ(js::document_cookies(), (Pairs{{"a", "3"}, {"b", "2"}}));
    // The third member set to true removes the cookie of that name instead of storing an empty
    // value.
    js::store_cookie_entry({"a", "", true});
    EXPECT_EQ(js::document_cookies(), (Pairs{{"b", "2"}}));
  });
}

TEST(DocumentState, SettleWithDoneMarksTheBookkeeping) {
  Value book = Value::new_object();
  Value promise = js::new_promise(0, Value());
  // One call does both jobs: it sets "done" on the bookkeeping object and settles the promise,
  // here to state 1 with 4 as its result.
  js::settle_with_done(book, promise, true, Value::number(4));
  EXPECT_TRUE(js::get_own(book, "done")->as_bool());
  EXPECT_EQ(js::promise_state(promise), 1);
  EXPECT_EQ(js::promise_result(promise).to_number(), 4);
}

}  // namespace runtime_helpers_test
