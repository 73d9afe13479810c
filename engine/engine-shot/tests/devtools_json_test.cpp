// The DevTools console and network JSON and the inspector's node data:
// exact texts, valid JSON whatever the page's texts hold, box rectangles and
// styles after a layout of its own.
#include "shot/devtools_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

#include "base/json.h"
#include "html/parser.h"
#include "js/vm.h"
#include "shot/font_set.h"
#include "shot/box_tree_json.h"

namespace devtools_json_test {

namespace netlog = net::netlog;

// The logs are kept per thread, so a new thread is certain to start with none, whatever other
// tests logged on the main one. The join comes before json is read, because the thread writes it
// through a reference.
TEST(DevtoolsJson, EmptyLogsGiveTheFixedText) {
  std::string json;
  std::thread([&] { json = shot::devtools_json(); }).join();  // a thread whose logs are untouched
  EXPECT_EQ(json,
            "{\"console\":[],\"network\":[],\"summary\":{\"requests\":0,\"bytes\":0,\"ms\":0.0,\"cached\":0,"
            "\"dropped\":0}}");
}

TEST(DevtoolsJson, EscapingFollowsJson) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"plain é —", "plain é —"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"l1\nl2\r\n", "l1\\nl2\\r\\n"},
      {"tab\there", "tab\\there"},
      {std::string_view("\0\x01\x08\x0c\x1f\x7f", 6), "\\u0000\\u0001\\u0008\\u000c\\u001f\x7f"},
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(shot::json_escape(c.in), c.out) << c.in;
}

TEST(DevtoolsJson, EventsAndTotalsAreWrittenInOrder) {
  // The first member is the level number: 0 is written as debug, 3 as warn and 4 as error.
  // ReadsTheCallingThreadsLogs covers 1 (log) and 2 (info).
  const std::vector<js::ConsoleLine> console = {{0, "d"}, {3, "w\"x"}, {4, "e"}};
  // The type is cut at the semicolon, so "text/html; charset=utf-8" is written as "text/html". An
  // empty error optional is written as null.
  netlog::NetlogEvent page{"GET", "https://a.test/", 200, 1234, "text/html; charset=utf-8", 12.0, false, {}, 0};
  // Times are written with one decimal, so 0.26 becomes 0.3. The newline in the error text has to
  // be escaped to keep the JSON valid.
  netlog::NetlogEvent failed{"POST", "https://a.test/f", 0, 0, "", 0.26, true, "connect refused\n", 1};
  // JSON has no NaN, so the unusable time must be written as 0.0.
  netlog::NetlogEvent odd{"GET", "u", 204, 0, "image/png", std::numeric_limits<double>::quiet_NaN(), false, {}, 2};
  const std::vector<netlog::NetlogEvent> network = {page, failed, odd};
  // The totals are passed in beside the events and are not summed from them: the three events add
  // up to other times than 12.25. That value lies exactly halfway and must be written as 12.3,
  // where round-half-to-even would give 12.2. The last argument, 7, becomes "dropped".
  const std::string json = shot::write_devtools_json(console, network, {3, 1234, 12.25, 1}, 7);
  EXPECT_EQ(json,
            "{\"console\":[{\"level\":\"debug\",\"text\":\"d\"},{\"level\":\"warn\",\"text\":\"w\\\"x\"},"
            "{\"level\":\"error\",\"text\":\"e\"}],\"network\":["
            "{\"method\":\"GET\",\"url\":\"https://a.test/\",\"status\":200,\"bytes\":1234,\"type\":\"text/html\","
            "\"ms\":12.0,\"cached\":false,\"error\":null},"
            "{\"method\":\"POST\",\"url\":\"https://a.test/f\",\"status\":0,\"bytes\":0,\"type\":\"\",\"ms\":0.3,"
            "\"cached\":true,\"error\":\"connect refused\\n\"},"
            "{\"method\":\"GET\",\"url\":\"u\",\"status\":204,\"bytes\":0,\"type\":\"image/png\",\"ms\":0.0,"
            "\"cached\":false,\"error\":null}],"
            "\"summary\":{\"requests\":3,\"bytes\":1234,\"ms\":12.3,\"cached\":1,\"dropped\":7}}");
  EXPECT_TRUE(base::parse_json(json).has_value());
}

TEST(DevtoolsJson, ReadsTheCallingThreadsLogs) {
  std::string json;
  std::thread([&] {
    std::string every_control;
    // Pushes the 32 characters 0x00 to 0x1f, NUL included, which the size check below counts again
    // after the parse.
    for (char c = 0; c < 0x20; ++c) every_control.push_back(c);
    js::push_console_line(1, every_control);
    js::push_console_line(2, "info");
    // Recording is switched on before the request is noted and off again once the JSON is made.
    // devtools_json must run on this same thread, as it reads the logs of its caller.
    netlog::set_enabled(true);
    netlog::record_cached("GET", "https://a.test/c.css", 10, "text/css");
    json = shot::devtools_json();
    netlog::set_enabled(false);
  }).join();
  auto parsed = base::parse_json(json);
  ASSERT_TRUE(parsed.has_value()) << json;
  const base::JsonValue* console = parsed->find("console");
  // Stops the test before the indexing below could reach through a null pointer or past the end.
  ASSERT_TRUE(console && console->array.size() == 2);
  EXPECT_EQ(console->array[0].find("level")->string, "log");
  EXPECT_EQ(console->array[0].find("text")->string.size(), 32u);  // every control character kept
  EXPECT_EQ(console->array[1].find("level")->string, "info");
  const base::JsonValue* network = parsed->find("network");
  ASSERT_TRUE(network && network->array.size() == 1);
  EXPECT_EQ(network->array[0].find("url")->string, "https://a.test/c.css");
  EXPECT_TRUE(network->array[0].find("cached")->boolean);
}

// --- The inspector data.

std::string inspect(const std::string& html, const std::string& css = "", uint32_t width = 400) {
  // Runs the whole path for one page: parse, load the font faces, lay out at the given width and
  // return the JSON. The css argument joins the page as its author sheet.
  const auto doc = dom::make_shared_document(html::parse_document(html));
  shot::FacesList faces = shot::parse_font_set(shot::load_font_set()).value();
  // inspect_json gets the list itself and not a copy, so the size is noted first to show that the
  // caller can go on using its faces afterwards.
  const size_t face_count = faces.size();
  std::string json = shot::inspect_json(doc, css, faces, {}, width);
  EXPECT_EQ(faces.size(), face_count);  // the faces came back
  return json;
}

// The node objects by id.
std::map<double, base::JsonValue> nodes_of(const std::string& json) {
  // The keys are doubles because the JSON reader gives numbers as doubles; node ids are small
  // enough to be exact. The objects are copied, so the map outlives the parsed text.
  std::map<double, base::JsonValue> out;
  auto parsed = base::parse_json(json);
  // An ASSERT macro returns without a value and cannot be used in a function that returns a map,
  // so a failed parse is reported here and an empty map goes back.
  EXPECT_TRUE(parsed.has_value()) << json;
  if (!parsed) return out;
  for (const base::JsonValue& n : parsed->find("nodes")->array) out[n.find("id")->number] = n;
  return out;
}

// Finds the match with the lowest id, as the map is ordered by id. The pointer points into the
// map, which must outlive it. Without a match the result is null, so callers that dereference it
// directly must name a tag the page has.
const base::JsonValue* node_with_tag(const std::map<double, base::JsonValue>& nodes, std::string_view tag) {
  for (const auto& [id, n] : nodes)
    if (n.find("tag")->string == tag) return &n;
  return nullptr;
}

std::vector<double> numbers(const base::JsonValue& array) {
  std::vector<double> out;
  for (const base::JsonValue& v : array.array) out.push_back(v.number);
  return out;
}

TEST(InspectJson, ListsElementsAndTextInPreOrderWithEveryChildId) {
  const std::string json =
      inspect("<body><p id=a>text</p> <!-- note --><span hidden>  </span><div title='say \"x\"'>l1\nl2\r\tz</div>");
  auto parsed = base::parse_json(json);
  ASSERT_TRUE(parsed.has_value()) << json;
  const auto& list = parsed->find("nodes")->array;
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].find("tag")->string, "#document");
  EXPECT_TRUE(list[0].find("parent")->is_null());
  std::vector<std::string> tags;
  for (const auto& n : list) tags.push_back(n.find("tag")->string);
  // The span holds nothing but blanks, so no #text follows it, and neither the blank between the
  // paragraph and the comment nor the comment itself appears.
  EXPECT_EQ(tags, (std::vector<std::string>{"#document", "html", "head", "body", "p", "#text", "span", "div",
                                            "#text"}));
  const auto nodes = nodes_of(json);
  const base::JsonValue& p = *node_with_tag(nodes, "p");
  // Index 5 is the paragraph's text: #document, html, head, body and p come before it.
  const base::JsonValue& text = list[5];
  EXPECT_EQ(text.find("text")->string, "text");
  EXPECT_EQ(text.find("parent")->number, p.find("id")->number);
  EXPECT_EQ(text.find("attrs"), nullptr);
  EXPECT_EQ(p.find("attrs")->find("id")->string, "a");
  // The body's children hold the white-space text and the comment, which have no objects.
  const base::JsonValue& body = *node_with_tag(nodes, "body");
  // The five ids are p, blank text, comment, span and div. A reader of this JSON must therefore
  // expect child ids that have no node object.
  const std::vector<double> kids = numbers(*body.find("children"));
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_FALSE(nodes.contains(kids[1]));
  EXPECT_FALSE(nodes.contains(kids[2]));
  // Controls and quotes come back exactly through a JSON reader.
  const base::JsonValue& div = *node_with_tag(nodes, "div");
  EXPECT_EQ(div.find("attrs")->find("title")->string, "say \"x\"");
  EXPECT_EQ(list.back().find("text")->string, "l1\nl2\n\tz");  // the parser turned CR LF... into LF
}

TEST(InspectJson, BoxesAndStylesComeFromItsOwnLayout) {
  const std::string json = inspect(
      "<div id=box style='margin:5px;border:2px solid red;padding:3px;width:50.5px;height:20px'>x</div>"
      "<i style='display:none'>gone</i>",
      "body{margin:0}");
  const auto nodes = nodes_of(json);
  const base::JsonValue& div = *node_with_tag(nodes, "div");
  const base::JsonValue* box = div.find("box");
  ASSERT_TRUE(box) << json;
  // With the body margin at 0, the content starts at 5 + 2 + 3 = 10. Each outer rectangle moves
  // out by one edge and grows by twice that edge: padding starts at 10 - 3 = 7 and is 50.5 + 6 =
  // 56.5 wide, border starts at 5 with 60.5, margin at 0 with 70.5.
  EXPECT_EQ(numbers(*box->find("content")), (std::vector<double>{10, 10, 50.5, 20}));
  EXPECT_EQ(numbers(*box->find("padding")), (std::vector<double>{7, 7, 56.5, 26}));
  EXPECT_EQ(numbers(*box->find("border")), (std::vector<double>{5, 5, 60.5, 30}));
  EXPECT_EQ(numbers(*box->find("margin")), (std::vector<double>{0, 0, 70.5, 40}));
  // Checks the raw text too, because a parsed 10 and 10.0 are equal: whole numbers are written
  // without a fraction.
  EXPECT_NE(json.find("\"content\":[10,10,50.5,20]"), std::string::npos);
  const base::JsonValue* style = div.find("style");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->find("width")->string, "50.5px");
  // Strictly rising names prove both the sorting and that no property is listed twice.
  for (size_t i = 1; i < style->object.size(); ++i) EXPECT_LT(style->object[i - 1].first, style->object[i].first);
  for (const auto& member : style->object) EXPECT_FALSE(member.first.starts_with("__"));
  // An element with display:none keeps its node object but has no "box" member.
  EXPECT_EQ(node_with_tag(nodes, "i")->find("box"), nullptr);
}

TEST(InspectJson, GeometryTakesEachNodesFirstBox) {
  layout::LayoutBox root;
  layout::LayoutBox first, second, loose;
  // The box's x and y are the corner of its content, and the outer rectangles are worked out from
  // them. Padding of 1 on all sides gives x 1.5 - 1 = 0.5 and width 10 + 2 = 12. The border is 0,
  // so the left margin moves x on to 0.5 - 0.25 = 0.25.
  first.node = 4;
  first.x = 1.5f;
  first.y = 2;
  first.width = 10;
  first.height = 0.1f;
  std::fill(std::begin(first.padding), std::end(first.padding), 1.0f);
  first.margin[layout::kLeft] = 0.25f;
  second.node = 4;
  // The second box of node 4 comes later in the tree; an x of 99 in the result would show that it
  // had replaced the first.
  second.x = 99;
  loose.children.push_back(second);  // a box without a node passes its children on
  root.children.push_back(first);
  root.children.push_back(loose);
  const shot::BoxGeometryMap map = shot::collect_box_geometry(root);
  ASSERT_EQ(map.size(), 1u);
  const shot::BoxGeometry& g = map.at(4);
  EXPECT_EQ(g.content, (std::array<float, 4>{1.5f, 2, 10, 0.1f}));
  // The height is spelled as the float sum 0.1f + 1 + 1, so that it is rounded in the same steps
  // as the computed value and can be compared exactly.
  EXPECT_EQ(g.padding, (std::array<float, 4>{0.5f, 1, 12, 0.1f + 1 + 1}));
  EXPECT_EQ(g.margin[0], 0.25f);

  shot::InspectNode n;
  n.id = 4;
  // Covers the hard floats: infinity, NaN and negative zero are written as 0, 1e-7 as 0.0000001,
  // and 3.4e38 as 34 followed by 37 zeros, so no exponent appears.
  n.box = shot::BoxGeometry{{8, 12.5f, -3.25f, 0.1f},
                            {std::numeric_limits<float>::infinity(), std::nanf(""), -0.0f, 1e-7f},
                            {16777216.0f, 3.4e38f, 1, 2},
                            {0, 0, 0, 0}};
  // With no styles, text or attributes given, those members are left out altogether, while parent
  // is written as null.
  const std::string json = shot::write_inspect_json({n}, {});
  EXPECT_EQ(json,
            "{\"nodes\":[{\"id\":4,\"parent\":null,\"tag\":\"\",\"children\":[],\"box\":{"
            "\"content\":[8,12.5,-3.25,0.1],\"padding\":[0,0,0,0.0000001],"
            "\"border\":[16777216,340000000000000000000000000000000000000,1,2],\"margin\":[0,0,0,0]}}]}");
  EXPECT_TRUE(base::parse_json(json).has_value());

  // Every finite float reads back exactly from its plain decimal text.
  uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {
    // The fixed start value makes the same bit patterns on every run, and unsigned overflow wraps
    // by definition. Reading the bits as a float reaches all magnitudes, very small ones included.
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Non-finite values and both zeros are written as 0, so they have no digits to read back.
    if (!std::isfinite(f) || f == 0) continue;
    n.box->content[0] = f;
    const std::string text = shot::write_inspect_json({n}, {});
    // 11 is the length of the searched text "content":[ with its quotes, so the number starts
    // there and ends at the first comma.
    const size_t at = text.find("\"content\":[") + 11;
    const std::string number = text.substr(at, text.find(',', at) - at);
    ASSERT_EQ(number.find_first_of("eE"), std::string::npos) << number;
    ASSERT_EQ(std::strtof(number.c_str(), nullptr), f) << number;
  }
}

TEST(InspectJson, StylePairsSkipEngineSlotsAndSort) {
  css::StyleTable styles;
  css::ComputedStyle& s = styles[7];
  // The properties are set out of alphabetical order, so the sorted result cannot come from
  // insertion order.
  css::set_property(s.props, "z-index", "1");
  css::set_property(s.props, "__hover", "x");
  css::set_property(s.props, "color", "red");
  css::set_property(styles[8].props, "__only", "y");
  using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
  EXPECT_EQ(shot::style_pairs(7, styles), (Pairs{{"color", "red"}, {"z-index", "1"}}));
  // A node whose properties all start with "__" gives an empty list, as does node 9, which has no
  // entry in the table.
  EXPECT_TRUE(shot::style_pairs(8, styles).empty());
  EXPECT_TRUE(shot::style_pairs(9, styles).empty());
}

}  // namespace devtools_json_test
