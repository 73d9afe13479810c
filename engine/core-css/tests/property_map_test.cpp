#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "css/apply_declaration.h"
#include "css/cascade.h"
#include "css/property_map.h"
#include "css/property_table.h"

namespace {

std::vector<std::string> names_in_order(const css::PropertyMap& map) {
  std::vector<std::string> out;
  for (const auto& [name, value] : map) out.emplace_back(name);
  return out;
}

TEST(PropertyTable, NamesFindTheirNumbers) {
  for (std::uint16_t n = 0; n < css::kPropertyCount; ++n) {
    const auto id = static_cast<css::PropertyId>(n);
    ASSERT_EQ(css::find_property_id(css::property_name(id)), id) << css::property_name(id);
    if (n > 0) {
      EXPECT_LT(css::property_name(static_cast<css::PropertyId>(n - 1)), css::property_name(id));
    }
  }
  EXPECT_EQ(css::find_property_id("display"), css::PropertyId::kDisplay);
  EXPECT_TRUE(css::property_info(css::PropertyId::kColor).inherited);
  EXPECT_FALSE(css::property_info(css::PropertyId::kMarginTop).inherited);
  EXPECT_TRUE(css::property_info(css::PropertyId::kMargin).shorthand);
  EXPECT_EQ(css::property_info(css::PropertyId::kPosition).initial(), "static");
  EXPECT_EQ(css::property_info(css::PropertyId::kPosition).name(), "position");
  EXPECT_EQ(css::property_info(css::PropertyId::kMargin).initial(), "");
  // The table's inherited flags are the cascade's list of inherited names.
  size_t inherited = 0;
  for (std::uint16_t n = 0; n < css::kPropertyCount; ++n) inherited += css::kProperties[n].inherited ? 1 : 0;
  EXPECT_EQ(inherited, css::INHERITED_PROPERTIES.size());
  for (std::string_view name : css::INHERITED_PROPERTIES) EXPECT_TRUE(css::is_inherited_property(name)) << name;
  // The list of inherited numbers holds exactly the flagged rows, in order.
  std::vector<css::PropertyId> flagged;
  for (std::uint16_t n = 0; n < css::kPropertyCount; ++n)
    if (css::kProperties[n].inherited) flagged.push_back(static_cast<css::PropertyId>(n));
  EXPECT_EQ(std::vector<css::PropertyId>(std::begin(css::kInheritedProperties), std::end(css::kInheritedProperties)), flagged);
  for (std::string_view unknown : {"", "Display", "--x", "__note", "-webkit-appearance", "displayx", "displa"})
    EXPECT_EQ(css::find_property_id(unknown), std::nullopt) << unknown;
}

TEST(PropertyMap, KnownAndOtherNamesBehaveAsAMap) {
  css::PropertyMap map;
  EXPECT_TRUE(map.empty());
  map.insert_or_assign("width", std::string("10px"));
  map.insert_or_assign("__note", std::string("a"));
  map.insert_or_assign("-webkit-x", std::string("b"));
  map.insert_or_assign("color", std::string("red"));
  EXPECT_FALSE(map.emplace("color", std::string("blue")).second);
  EXPECT_TRUE(map.emplace("display", std::string("block")).second);
  map["width"] = "20px";
  EXPECT_EQ(map.size(), 5u);
  EXPECT_EQ(*map.value(css::PropertyId::kWidth), "20px");
  EXPECT_EQ(*map.value("color"), "red");
  EXPECT_EQ(*map.value("__note"), "a");
  EXPECT_EQ(map.value(css::PropertyId::kHeight), nullptr);
  EXPECT_EQ(map.find("height"), map.end());
  EXPECT_TRUE(map.contains("-webkit-x"));
  // Known names in number order, then the others by name: the same on every run.
  EXPECT_EQ(names_in_order(map), (std::vector<std::string>{"color", "display", "width", "-webkit-x", "__note"}));

  css::PropertyMap copy = map;
  EXPECT_EQ(copy, map);
  copy["color"] = "green";
  EXPECT_FALSE(copy == map);
  EXPECT_EQ(*map.value("color"), "red");

  EXPECT_EQ(map.erase("display"), 1u);
  EXPECT_EQ(map.erase("display"), 0u);
  map.erase(map.find("-webkit-x"));
  EXPECT_EQ(names_in_order(map), (std::vector<std::string>{"color", "width", "__note"}));
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.value("color"), nullptr);
}

TEST(PropertyMap, ViewsAndIteratorsSurviveOtherEntries) {
  css::PropertyMap map;
  auto [it, added] = map.insert_or_assign("width", std::string("1px"));
  ASSERT_TRUE(added);
  std::string_view view = *map.value("width");
  // Every known number below and above, and other names: the entry's text
  // and the iterator reached before stay the same entry.
  for (std::uint16_t n = 0; n < css::kPropertyCount; ++n)
    map.emplace(css::property_name(static_cast<css::PropertyId>(n)), std::string("v"));
  for (int i = 0; i < 50; ++i) map.emplace("--n" + std::to_string(i), std::string("x"));
  EXPECT_EQ(view, "1px");
  EXPECT_EQ(it->first, "width");
  it->second = "2px";
  EXPECT_EQ(*map.value("width"), "2px");
  // An erase through a stale iterator removes its own entry.
  map.erase(it);
  EXPECT_EQ(map.value("width"), nullptr);
  EXPECT_EQ(map.size(), css::kPropertyCount - 1u + 50u);
}

// A copy shares its texts with the original; whichever path writes an entry,
// the other map keeps what it had, and views taken before stay valid.
TEST(PropertyMap, CopiesShareTextsUntilOneIsWritten) {
  css::PropertyMap parent{{"color", "red"}, {"font-family", "a long family name, serif"}, {"--side", "x"}};
  const std::string* shared = parent.value("font-family");
  std::string_view parent_view = *shared;
  using Write = void (*)(css::PropertyMap&);
  const std::pair<const char*, Write> writes[] = {
      {"insert_or_assign", [](css::PropertyMap& m) { m.insert_or_assign("font-family", std::string("b")); }},
      {"set", [](css::PropertyMap& m) { m.set("font-family", std::string_view("b")); }},
      {"index", [](css::PropertyMap& m) { m["font-family"] = "b"; }},
      {"find", [](css::PropertyMap& m) { m.find("font-family")->second = "b"; }},
      {"iteration", [](css::PropertyMap& m) {
         for (auto entry : m)
           if (entry.first == "font-family") entry.second.assign("b");
       }},
      {"move out", [](css::PropertyMap& m) {
         std::string taken = std::move(m.find(std::string_view("font-family"))->second);
         m.insert_or_assign("font-family", std::string("b"));
       }},
  };
  for (const auto& [label, write] : writes) {
    css::PropertyMap child = parent;
    EXPECT_EQ(child.value("font-family"), shared) << label;  // the same text, not a copy
    EXPECT_TRUE(child == parent) << label;
    write(child);
    EXPECT_EQ(*child.value("font-family"), "b") << label;
    EXPECT_EQ(*parent.value("font-family"), "a long family name, serif") << label;
    EXPECT_EQ(parent_view, "a long family name, serif") << label;
    EXPECT_EQ(*child.value("color"), "red") << label;
    EXPECT_FALSE(child == parent) << label;
  }
  // A text outlives the map it came from while a copy holds it.
  auto original = std::make_unique<css::PropertyMap>(parent);
  css::PropertyMap copy = *original;
  original.reset();
  EXPECT_EQ(*copy.value("font-family"), "a long family name, serif");
  EXPECT_EQ(*copy.value("--side"), "x");
  // A text shared by two maps counts half in each.
  css::PropertyMap alone{{"font-family", "a long family name, serif"}};
  css::PropertyMap twin = alone;
  css::PropertyMap single{{"font-family", "a long family name, serif"}};
  EXPECT_LT(alone.heap_bytes(), single.heap_bytes());
}

// A copy holds the original's storage until either map changes: every kind
// of change, made on the copy or on the original, leaves the other map
// holding exactly what it held, side-store names included.
TEST(PropertyMap, EveryChangeToOneOfTwoCopiesLeavesTheOtherAsItWas) {
  const css::PropertyMap texts{{"color", "blue"}};
  using Change = void (*)(css::PropertyMap&, const css::PropertyMap&);
  const std::pair<const char*, Change> changes[] = {
      {"erase known", [](css::PropertyMap& m, const css::PropertyMap&) { m.erase("width"); }},
      {"erase side", [](css::PropertyMap& m, const css::PropertyMap&) { m.erase("-webkit-x"); }},
      {"erase by iterator", [](css::PropertyMap& m, const css::PropertyMap&) { m.erase(m.find("color")); }},
      {"add known", [](css::PropertyMap& m, const css::PropertyMap&) { m.emplace("display", std::string("block")); }},
      {"add side", [](css::PropertyMap& m, const css::PropertyMap&) { m.emplace("-webkit-a", std::string("y")); }},
      {"set shared", [](css::PropertyMap& m, const css::PropertyMap& t) {
         m.set_shared(css::PropertyId::kColor, *t.shared_text(css::PropertyId::kColor));
       }},
      {"set shared at", [](css::PropertyMap& m, const css::PropertyMap& t) { m.set_shared_at(0, t.shared_text_at(0)); }},
      {"share entries", [](css::PropertyMap& m, const css::PropertyMap& t) { m.share_entries(t); }},
      {"text at", [](css::PropertyMap& m, const css::PropertyMap&) { m.writable_text_at(1) = "9px"; }},
      {"side text", [](css::PropertyMap& m, const css::PropertyMap&) { m["-webkit-x"] = "z"; }},
      {"apply", [](css::PropertyMap& m, const css::PropertyMap& t) {
         css::PropertyWrites writes;
         writes.set(css::PropertyId::kColor, *t.shared_text(css::PropertyId::kColor));
         writes.erase(css::PropertyId::kWidth);
         m.apply(writes);
       }},
      {"reserve", [](css::PropertyMap& m, const css::PropertyMap&) { m.reserve(64); }},
      {"clear", [](css::PropertyMap& m, const css::PropertyMap&) { m.clear(); }},
  };
  const std::vector<std::string> names = {"color", "width", "-webkit-x"};
  for (const auto& [label, change] : changes) {
    for (const bool change_copy : {true, false}) {
      css::PropertyMap original{{"color", "red"}, {"width", "1px"}, {"-webkit-x", "b"}};
      css::PropertyMap copy = original;
      EXPECT_EQ(copy.heap_bytes() * 2, original.heap_bytes() + copy.heap_bytes()) << label;  // one storage, halved
      css::PropertyMap& changed = change_copy ? copy : original;
      const css::PropertyMap& kept = change_copy ? original : copy;
      std::vector<std::string_view> views;
      for (const std::string& name : names) views.push_back(*kept.value(name));
      change(changed, texts);
      EXPECT_EQ(names_in_order(kept), names) << label << change_copy;
      EXPECT_EQ(*kept.value("color"), "red") << label << change_copy;
      EXPECT_EQ(*kept.value(css::PropertyId::kWidth), "1px") << label << change_copy;
      EXPECT_EQ(*kept.value("-webkit-x"), "b") << label << change_copy;
      EXPECT_EQ(views, (std::vector<std::string_view>{"red", "1px", "b"})) << label << change_copy;
      // The changed map is an ordinary one afterwards.
      changed.set("height", std::string_view("2px"));
      EXPECT_EQ(*changed.value("height"), "2px") << label;
      EXPECT_EQ(kept.value("height"), nullptr) << label;
    }
  }
}

// Writes gathered by number and merged over a map in one pass give the map
// that making the same writes one by one gives: new entries before, between
// and after the base's (across the words of the presence bits), replaced and
// erased ones, the last write to a number winning; the side store comes
// along; texts are shared, and the base is left as it was.
TEST(PropertyMap, MergedWritesGiveTheMapOfWritesOneByOne) {
  const css::PropertyMap base{{"align-content", "a"}, {"width", "w"}, {"color", "c"}, {"z-index", "1"},
                              {"--custom", "x"},      {"-webkit-thing", "t"}};
  const css::PropertyMap texts{{"accent-color", "n1"}, {"display", "n2"}, {"width", "n3"}, {"word-spacing", "n4"},
                               {"z-index", "n5"},     {"font-size", "n6"}};
  using css::PropertyId;
  struct Write {
    const char* name;
    bool erase;
  };
  const std::vector<std::vector<Write>> cases = {
      {},
      {{"accent-color", false}, {"word-spacing", false}},
      {{"width", false}, {"z-index", false}, {"display", false}},
      {{"color", true}, {"align-content", true}, {"font-size", true}},
      {{"font-size", false}, {"font-size", true}, {"color", true}, {"display", false}},
      {{"width", true}, {"width", false}, {"accent-color", true}, {"accent-color", false}},
      {{"align-content", true}, {"width", true}, {"color", true}, {"z-index", true}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    css::PropertyWrites writes;
    css::PropertyMap one_by_one = base;
    for (const Write& w : cases[i]) {
      const PropertyId id = *css::find_property_id(w.name);
      if (w.erase) {
        writes.erase(id);
        one_by_one.erase(w.name);
      } else {
        writes.set(id, *texts.shared_text(id));
        one_by_one.set_shared(id, *texts.shared_text(id));
      }
    }
    EXPECT_EQ(writes.empty(), cases[i].empty()) << i;
    css::PropertyMap merged;
    merged.insert_or_assign("height", std::string("left over"));  // what the map held before goes
    merged.assign_merged(base, writes);
    EXPECT_TRUE(merged == one_by_one) << i;
    EXPECT_EQ(names_in_order(merged), names_in_order(one_by_one)) << i;
    for (const auto& [name, value] : std::as_const(one_by_one)) {  // a writable walk would unshare
      EXPECT_EQ(merged.value(name), one_by_one.value(name)) << i << " " << name;  // shared, not copied
      if (auto id = css::find_property_id(name)) EXPECT_EQ(merged.value(*id), one_by_one.value(name)) << i << " " << name;
    }
    EXPECT_EQ(merged.value("height"), nullptr) << i;
    EXPECT_EQ(*base.value("width"), "w") << i;
    css::PropertyMap in_place = base;
    in_place.apply(writes);
    EXPECT_TRUE(in_place == one_by_one) << i;
    // The merged map is an ordinary one: later writes find their entries.
    merged.set(PropertyId::kWordSpacing, std::string_view("later"));
    one_by_one.set(PropertyId::kWordSpacing, std::string_view("later"));
    EXPECT_TRUE(merged == one_by_one) << i;
  }
}

// A compiled declaration's value is one text every map it wins in holds: a
// map that writes its entry gets its own copy; the declaration, the other
// maps and copies of the declaration keep the text as written.
TEST(PropertyMap, DeclarationTextsAreSharedUntilAMapWritesOne) {
  auto declaration = std::make_unique<css::Declaration>(*css::parse_declaration("font-family: a long family name"));
  css::hold_declaration_text(*declaration);
  ASSERT_NE(declaration->stored.text.get(), nullptr);
  const std::string* held = declaration->stored.text.get()->get();
  using Write = void (*)(css::PropertyMap&);
  const std::pair<const char*, Write> writes[] = {
      {"set", [](css::PropertyMap& m) { m.set(css::PropertyId::kFontFamily, std::string_view("b")); }},
      {"index", [](css::PropertyMap& m) { m["font-family"] = "b"; }},
      {"by position", [](css::PropertyMap& m) { m.writable_text_at(0) = "b"; }},
      {"iteration", [](css::PropertyMap& m) { m.begin()->second.assign("b"); }},
  };
  for (const auto& [label, write] : writes) {
    css::PropertyMap first, second;
    css::apply_declaration(first, *declaration);
    css::apply_declaration(second, *declaration);
    EXPECT_EQ(first.value("font-family"), held) << label;
    EXPECT_EQ(second.value("font-family"), held) << label;
    write(first);
    EXPECT_EQ(*first.value("font-family"), "b") << label;
    EXPECT_EQ(*second.value("font-family"), "a long family name") << label;
    EXPECT_EQ(*held, "a long family name") << label;
    // Applied over an entry of its own, the declaration's text replaces it.
    css::apply_declaration(first, *declaration);
    EXPECT_EQ(first.value("font-family"), held) << label;
  }
  // The maps and copies of the declaration keep the text past the original.
  css::PropertyMap kept;
  css::apply_declaration(kept, *declaration);
  css::Declaration copy = *declaration;
  css::Declaration moved = std::move(copy);
  declaration.reset();
  EXPECT_EQ(*kept.value("font-family"), "a long family name");
  EXPECT_EQ(moved.stored.text.get()->get(), kept.value("font-family"));
  // Shorthands hold what they set instead; custom properties are resolved
  // per element: nothing is held for them.
  for (const char* text : {"margin: 1px 2px", "font: 12px serif", "--x: 1px", "margin: var(--m)"}) {
    css::Declaration other = *css::parse_declaration(text);
    css::hold_declaration_text(other);
    EXPECT_EQ(other.stored.text.get(), nullptr) << text;
    EXPECT_EQ(other.stored.longhands != nullptr, other.property != "--x") << text;
  }
}

// Whether a text holds var() is found once and follows every kind of write,
// in the map that wrote it; the other holders keep the old text and answer.
TEST(PropertyMap, VarReadingFollowsWrites) {
  using Write = void (*)(css::PropertyMap&, const char*);
  const std::pair<const char*, Write> writes[] = {
      {"set", [](css::PropertyMap& m, const char* v) { m.set(css::PropertyId::kWidth, std::string_view(v)); }},
      {"index", [](css::PropertyMap& m, const char* v) { m["width"] = v; }},
      {"by position", [](css::PropertyMap& m, const char* v) { m.writable_text_at(0) = v; }},
      {"iteration", [](css::PropertyMap& m, const char* v) { m.begin()->second.assign(v); }},
  };
  for (const auto& [label, write] : writes) {
    css::PropertyMap first;
    first.set(css::PropertyId::kWidth, std::string_view("var(--w)"));
    css::PropertyMap second = first;
    ASSERT_TRUE(first.shared_text_at(0).has_var()) << label;
    write(first, "1px");
    EXPECT_FALSE(first.shared_text_at(0).has_var()) << label;
    EXPECT_TRUE(second.shared_text_at(0).has_var()) << label;
    write(first, "calc(var(--w) + 1px)");
    EXPECT_TRUE(first.shared_text_at(0).has_var()) << label;
    // Shared by position: both maps hold the one text.
    second.set_shared_at(0, first.shared_text_at(0));
    EXPECT_EQ(second.value(css::PropertyId::kWidth), first.value(css::PropertyId::kWidth)) << label;
    write(second, "2px");
    EXPECT_EQ(*first.value(css::PropertyId::kWidth), "calc(var(--w) + 1px)") << label;
    EXPECT_FALSE(second.shared_text_at(0).has_var()) << label;
  }
}

// A map moved from is empty and usable; one moved over gives back its own
// texts and holds the other's, still shared with their other holders.
TEST(PropertyMap, MovesLeaveTheSourceEmptyAndUsable) {
  css::PropertyMap original{{"color", "red"}, {"width", "1px"}, {"--side", "x"}};
  css::PropertyMap copy = original;
  css::PropertyMap moved = std::move(original);
  EXPECT_TRUE(original.empty());
  EXPECT_EQ(original.value("color"), nullptr);
  EXPECT_EQ(original.begin(), original.end());
  original.set("color", std::string_view("blue"));
  EXPECT_EQ(*original.value("color"), "blue");
  EXPECT_EQ(original.size(), 1u);
  EXPECT_EQ(moved.value("width"), copy.value("width"));  // still the one text
  css::PropertyMap target{{"height", "2px"}, {"--other", "y"}};
  target = std::move(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(target.value("height"), nullptr);
  EXPECT_EQ(target.value("--other"), nullptr);
  EXPECT_TRUE(target == copy);
  target.set("width", std::string_view("3px"));
  EXPECT_EQ(*copy.value("width"), "1px");
}

}  // namespace
