/*
 * Checks the property lookups, caches, list parsers and document scans that styling relies on,
 * using small hand-built inputs and comparing results by value. The style tests build chains of
 * custom property scopes, link by link through parent pointers, and read them back through a
 * computed style. The cascade store test works on state that outlives a single call, so its steps
 * depend on their order: fill, look up, then reset. The scan test keeps adding nodes to one tree
 * between assertions, so its later expectations depend on the earlier ones' nodes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "css/cascade_stores.h"
#include "css/computed_style.h"
#include "css/document_scans.h"
#include "css/list_utilities.h"
#include "tree_builder.h"

namespace {

// Builds one link of a scope chain; a null parent ends the chain. Values arrive as C strings, so
// each is cut at its first NUL byte.
css::ScopeRef scope_with(std::initializer_list<std::pair<const char*, const char*>> vars, css::ScopeRef parent) {
  auto s = std::make_shared<css::CustomPropertyScope>();
  for (auto [k, v] : vars) s->vars.emplace(k, v);
  s->parent = std::move(parent);
  return s;
}

TEST(ComputedStyle, GetDisplayIter) {
  css::ComputedStyle style;
  EXPECT_EQ(style.display(), "inline");
  auto outer = scope_with({{"--a", "outer"}, {"--b", "b"}, {"color", "scoped"}}, nullptr);
  auto middle = scope_with({{"--c", "c"}}, outer);
  style.scope = scope_with({{"--a", "inner"}, {"--self", std::string(css::kGuaranteedInvalid).c_str()}}, middle);
  style.props.emplace("display", "none");
  // The same name sits in props and in two scopes, so the reads below show which source wins:
  // get("--a") answers from the nearest scope, "inner", and not from props.
  style.props.emplace("--a", "in props");
  style.props.emplace("-", "dash");
  EXPECT_EQ(style.display(), "none");
  EXPECT_EQ(style.get("--b"), "b");
  EXPECT_EQ(style.get("--a"), "inner");
  // A name without the leading "--" is not looked up in the scopes, so the outer scope's "color"
  // stays invisible here.
  EXPECT_EQ(style.get("color"), std::nullopt);
  EXPECT_EQ(style.get("-"), "dash");
  EXPECT_EQ(style.get("--"), std::nullopt);
  EXPECT_EQ(style.get(""), std::nullopt);

  auto entries = style.iter();
  size_t a_count = 0;
  for (auto [name, value] : entries)
    if (name == "--a") {
      ++a_count;
      EXPECT_TRUE(value == "inner" || value == "in props");
    }
  EXPECT_EQ(a_count, 2u);  // once from props, once from the scopes (nearest wins)
  // The three scopes hold six entries, but "--a" occurs twice and counts once, which leaves --a,
  // --self, --c, --b and color.
  EXPECT_EQ(css::custom_property_entries(style.scope).size(), 5u);
  EXPECT_EQ(css::style_property_reader(style)("--c"), "c");
}

TEST(ComputedStyle, GuaranteedInvalidMarkerReadsBack) {
  css::ComputedStyle style;
  auto s = std::make_shared<css::CustomPropertyScope>();
  // The marker contains NUL bytes, so it is stored as a std::string with its full length instead
  // of going through scope_with.
  s->vars.emplace("--x", std::string(css::kGuaranteedInvalid));
  style.scope = s;
  ASSERT_TRUE(style.get("--x"));
  EXPECT_EQ(style.get("--x")->size(), 4u);
  // The explicit length 4 is needed because a plain literal would end at its leading NUL and
  // compare as empty.
  EXPECT_EQ(*style.get("--x"), std::string_view("\0gi\0", 4));
}

TEST(ComputedStyle, ContainerConditions) {
  std::vector<css::ContainerCondition> one = {{"(width > 100px)", std::nullopt}};
  std::vector<css::ContainerCondition> none;
  // With no container at all, a real condition fails, while an empty or null list holds because
  // there is nothing to fail.
  EXPECT_FALSE(css::container_conditions_hold(nullptr, &one));
  EXPECT_TRUE(css::container_conditions_hold(nullptr, &none));
  EXPECT_TRUE(css::container_conditions_hold(nullptr, nullptr));
  css::ContainerContext outer{"card  side", nullptr, 500, NAN, 16};
  css::ContainerContext inner{"", &outer, 50, NAN, 16};
  EXPECT_FALSE(css::container_conditions_hold(&inner, &one));  // the nearest container is 50 px
  std::vector<css::ContainerCondition> named = {{"(width > 100px)", "side"}};
  // The inner container has no name, so the search moves on to the outer one, where 500 > 100
  // holds.
  EXPECT_TRUE(css::container_conditions_hold(&inner, &named));
  // Names match as whole words of the space-separated list, so a prefix of "side" finds no
  // container; the "Card" case below shows that matching is also case-sensitive.
  named[0].name = "sid";
  EXPECT_FALSE(css::container_conditions_hold(&inner, &named));
  named[0].name = "Card";
  EXPECT_FALSE(css::container_conditions_hold(&inner, &named));
}

TEST(CascadeStores, RegistryMemoAndInterner) {
  css::RegisteredValues values{{"--a", "1px"}};
  EXPECT_TRUE(css::set_registered_initial_values(values));
  // The return value tells whether the stored set changed, so storing equal values again yields
  // false.
  EXPECT_FALSE(css::set_registered_initial_values(values));
  values["--a"] = "2px";
  EXPECT_TRUE(css::set_registered_initial_values(values));
  EXPECT_EQ(css::registered_initial_value("--a"), "2px");
  EXPECT_EQ(css::registered_initial_value("--b"), std::nullopt);

  for (size_t i = 0; i < css::kSubstitutionMemoLimit; ++i) css::substitution_memo_put(7, std::to_string(i), "x", true);
  // The memo is full by now, so a new key is dropped and no older entry is evicted: "late" misses
  // while "5" still answers.
  css::substitution_memo_put(7, "late", "y", true);
  EXPECT_EQ(css::substitution_memo_get(7, "late"), std::nullopt);
  EXPECT_EQ(css::substitution_memo_get(7, "5"), (std::pair<std::string, bool>{"x", true}));

  uint64_t ids[] = {1, 2, 3};
  uint64_t other[] = {1, 2, 4};
  auto scope = std::make_shared<const css::CustomPropertyScope>();
  css::scope_cache_store(0, ids, 99, scope, 5);
  EXPECT_EQ(css::scope_cache_lookup(0, ids, 99)->second, 5u);
  // The first argument and the whole id list are both part of the key, so changing the last id
  // from 3 to 4, or 0 to 1, misses.
  EXPECT_FALSE(css::scope_cache_lookup(0, other, 99));
  EXPECT_FALSE(css::scope_cache_lookup(1, ids, 99));
  // One reset empties both the scope cache and the substitution memo.
  css::reset_cascade_memos();
  EXPECT_FALSE(css::scope_cache_lookup(0, ids, 99));
  EXPECT_EQ(css::substitution_memo_get(7, "5"), std::nullopt);
}

TEST(CascadeLists, Utilities) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(css::split_trimmed_list(" a , b ,, c", ','), (Strings{"a", "b", "", "c"}));
  // Splitting keeps empty items, so empty input gives one empty string and not an empty list.
  EXPECT_EQ(css::split_trimmed_list("", ','), Strings{""});
  // Items that do not parse as numbers are skipped, so "x" leaves no gap or zero in the result.
  EXPECT_EQ(css::parse_number_list("0.25, 0.1, x, 1", ','), (std::vector<float>{0.25f, 0.1f, 1}));
  EXPECT_TRUE(css::parse_number_list("", ',').empty());
  // Each hex digit becomes its own value from 0 to 15, in either case; digits are not paired into
  // bytes, so "1A" gives 1 and 10.
  EXPECT_EQ(css::hex_digit_values("#1A2b3c"), (std::vector<uint8_t>{1, 10, 2, 11, 3, 12}));
  css::PropertyMap props{{"color", "var(--a)"}, {"width", "10px"}, {"x", "VAR(--a)"}};
  // Only the lowercase "var(" spelling is picked up here, so "x" is not listed.
  EXPECT_EQ(css::names_with_var_references(props), Strings{"color"});
}

TEST(DocumentScans, SubmitControlAndColorScheme) {
  css_test::TreeBuilder t;
  dom::NodeId form = t.add(0, "form");
  t.add(form, "button", {{"type", "reset"}});
  dom::NodeId div = t.add(form, "div");
  t.add(div, "input");  // no type: not a submit control
  dom::NodeId submit = t.add(div, "input", {{"type", "SUBMIT"}});
  t.add(form, "button");
  // The search goes depth-first in document order: it passes the reset button and the input
  // without a type, then finds the nested submit input before the later button that is a direct
  // child of the form.
  EXPECT_EQ(css::first_submit_control(t.doc, form), submit);
  EXPECT_EQ(css::form_default_button(t.doc, 999), std::nullopt);
  EXPECT_EQ(css::first_submit_control(t.doc, div), submit);

  EXPECT_FALSE(css::declares_dark_color_scheme(t.doc, 0));
  // Neither a meta without content nor one that lists only "light" counts as dark.
  t.add(0, "meta", {{"name", "Color-Scheme"}});
  t.add(0, "meta", {{"name", "color-scheme"}, {"content", "light"}});
  EXPECT_FALSE(css::declares_dark_color_scheme(t.doc, 0));
  // Depth in the tree does not matter, and both the meta name and the "dark" word match in any
  // letter case.
  t.add(div, "meta", {{"name", "Color-Scheme"}, {"content", "light DARK"}});
  EXPECT_TRUE(css::meta_color_scheme_dark(t.doc, 0));
  EXPECT_FALSE(css::declares_dark_color_scheme(t.doc, 12345));
}

}  // namespace
