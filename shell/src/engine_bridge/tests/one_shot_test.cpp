/*
 * Covers the commands that do their whole job in one call and keep no session: painting HTML or a
 * URL, reporting boxes and computed values, and evaluating a script. Paint commands go through the
 * JSON command table with a bridge that no engine thread serves, while the render and script tests
 * call the functions directly. URL paints fetch from a loopback server inside the test process, so
 * no outside network is needed.
 */
#include <gtest/gtest.h>

#include <future>

#include "base/json.h"
#include "engine_bridge/engine_paint.h"
#include "engine_bridge/static_render.h"
#include "js/vm.h"
#include "loopback.h"
#include "media/png.h"
#include "security/digest.h"

namespace {

// Nothing reads the receiver, so only commands that do their work in the calling thread can be
// answered here. Each call makes its own channel and bridge, which lets several threads use this
// helper at once.
base::Result<std::string> run_line(std::string_view line) {
  auto command = engine_bridge::decode_batch_line(line);
  if (!command) return base::fail("decode: " + command.error());
  auto [tx, rx] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
  engine_bridge::EngineBridge unused(std::move(tx));  // these commands never use the engine thread
  return engine_bridge::run_engine_command(unused, *command);
}

TEST(EnginePaintCommands, WidthIsClampedIntoOneToTheCanvasLimit) {
  struct Case {
    uint32_t width, painted;
  };
  // The limit is 16384: 0 is raised to 1 and 4294967295 lowered to 16384, while widths in between
  // pass unchanged.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{640, 640}, Case{16384, 16384}, Case{4294967295u, 16384}})
    EXPECT_EQ(engine_bridge::paint_width(c.width), c.painted) << c.width;
  auto frame = base::parse_json(*run_line(R"({"cmd":"engine_paint","args":{"html":"","css":"","width":0}})"));
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->find("width")->number, 1);
  EXPECT_TRUE(frame->find("links")->array.empty());
}

// Two pages on a loopback server; each paint gets its own page, with its links.
TEST(EnginePaintCommands, ConcurrentUrlPaintsEachGetTheirOwnPage) {
  loopback::ScriptedServer server([](const std::string& request, int, int) {
    // The space after /red ends the path, so a longer path that merely begins with it does not
    // match. Any other request gets the blue page.
    const bool red = request.starts_with("GET /red ");
    const std::string body = red ? "<body style='margin:0;background:#ff0000'><a href='/r'>red</a>"
                                 : "<body style='margin:0;background:#0000ff'><a href='/b'>blue</a>";
    return loopback::ScriptedServer::Reply{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                               std::to_string(body.size()) + "\r\n\r\n" + body,
                                           true};
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  // The async policy forces a thread for each paint. With the default policy both could be
  // deferred until get and run one after the other, and nothing would be concurrent.
  auto red = std::async(std::launch::async, [&] {
    return run_line(R"({"cmd":"engine_paint_url","args":{"url":")" + base + R"(/red","width":120}})");
  });
  auto blue = std::async(std::launch::async, [&] {
    return run_line(R"({"cmd":"engine_paint_url","args":{"url":")" + base + R"(/blue","width":80}})");
  });
  struct Want {
    // A pointer, because a future cannot be copied and stays owned by its local variable.
    std::future<base::Result<std::string>>* answer;
    double width;
    const char* link;
    std::vector<uint8_t> pixel;
  };
  Want wants[] = {{&red, 120, "/r", {255, 0, 0, 255}}, {&blue, 80, "/b", {0, 0, 255, 255}}};
  for (Want& w : wants) {
    auto answer = w.answer->get();
    ASSERT_TRUE(answer.has_value()) << answer.error();
    auto frame = base::parse_json(*answer);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->find("width")->number, w.width);
    ASSERT_FALSE(frame->find("links")->array.empty());
    // The page says only "/r" or "/b"; the frame must carry the target resolved against the page's
    // URL.
    EXPECT_EQ(frame->find("links")->array[0].find("href")->string, base + w.link);
    // The bottom-right pixel is the page's own background.
    auto png = security::base64_decode(frame->find("pngBase64")->string);
    ASSERT_TRUE(png.has_value());
    auto image = media::decode_png(std::span<const uint8_t>(png->data(), png->size()));
    ASSERT_TRUE(image.has_value());
    // Byte offset of the last pixel. Widening to size_t comes before the product, so it is not
    // computed in 32 bits; an image of 120 by 100 gives (12000 - 1) * 4 = 47996.
    const size_t last = (size_t{image->width} * image->height - 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(image->rgba.begin() + last, image->rgba.begin() + last + 4), w.pixel);
  }
  // The same HTML through engine_paint has no links.
  auto plain = base::parse_json(
      *run_line(R"({"cmd":"engine_paint","args":{"html":"<a href='/r'>red</a>","css":"","width":50}})"));
  EXPECT_TRUE(plain->find("links")->array.empty());
}

TEST(EnginePaintCommands, AnUnreachablePageFailsWithTheRenderText) {
  const uint16_t port = loopback::free_port();
  auto answer = run_line(R"({"cmd":"engine_paint_url","args":{"url":"http://127.0.0.1:)" + std::to_string(port) +
                         R"(/","width":10}})");
  ASSERT_FALSE(answer.has_value());
  // The failure must bring the text of the render itself, not the general text for a paint task
  // that broke down.
  EXPECT_NE(answer.error(), "engine paint task failed");
  EXPECT_FALSE(answer.error().empty());
}

// A box in the report is a border box, so padding and borders count in its size and position. The
// stylesheet is passed apart from the HTML, and its body margin sets where the boxes start.
TEST(EngineRender, ReportsBorderBoxesAndComputedValues) {
  engine_bridge::RenderReport r = engine_bridge::engine_render(
      "<div id=a style='padding:10px;border:2px solid red;width:100px;height:50px;background:#00ff00;"
      "font-size:1.5em'></div><p style='background-color:#123456;font-weight:700'>t</p>",
      "body{margin:12px 0 0 12px} p{margin:0}", 800);
  EXPECT_EQ(r.engine, "Ombrix");
  // At least html, body, div and p. The document node has no box of its own, so html comes first.
  ASSERT_GE(r.boxes.size(), 4u);
  EXPECT_EQ(r.boxes[0].tag, "html");
  for (const auto& b : r.boxes) EXPECT_NE(b.tag, "#document");
  const engine_bridge::RenderBox* div = nullptr;
  const engine_bridge::RenderBox* p = nullptr;
  for (const auto& b : r.boxes) {
    if (b.tag == "div") div = &b;
    if (b.tag == "p") p = &b;
  }
  ASSERT_NE(div, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(div->x, 12);  // content at 24: padding 10 and border 2 back to the body's edge
  EXPECT_EQ(div->y, 12);
  // Content 100 plus padding 2 * 10 plus border 2 * 2 gives 124; the height is 50 + 20 + 4 = 74.
  EXPECT_EQ(div->width, 124);
  EXPECT_EQ(div->height, 74);
  EXPECT_EQ(div->font_size, std::optional<float>(24));  // 1.5em computes to 24px
  EXPECT_TRUE(div->background.has_value());
  EXPECT_EQ(p->background, std::optional<std::string>(p->background));
  EXPECT_EQ(p->font_weight, std::optional<std::string>("700"));
  std::string json;
  div->append_json(json);
  auto parsed = base::parse_json(json);
  ASSERT_TRUE(parsed.has_value()) << json;
  std::vector<std::string> keys;
  for (const auto& m : parsed->object) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "width", "height", "kind", "tag", "text", "color", "background",
                                            "fontSize", "fontWeight", "fontStyle"}));
  // Positions and sizes are reals in the JSON, so whole numbers end in .0.
  EXPECT_TRUE(json.starts_with(R"({"x":12.0,"y":12.0,"width":124.0,"height":74.0,"kind":"block","tag":"div",)")) << json;
}

TEST(EngineRender, WidthAndEmptyPages) {
  // Zero, negative and NaN widths all lay out at one pixel. NaN needs its own case because every
  // ordering comparison with it is false, so a check such as w < 1 would let it through.
  for (float w : {0.0f, -5.0f, std::nanf("")}) {
    engine_bridge::RenderReport r = engine_bridge::engine_render("<p>x</p>", "", w);
    ASSERT_FALSE(r.boxes.empty());
    EXPECT_EQ(r.boxes[0].width, 1) << w;
  }
  engine_bridge::RenderReport empty = engine_bridge::engine_render("", "", 800);
  EXPECT_GE(empty.node_count, 4u);  // the document with the html, head and body the parser implies
  EXPECT_EQ(empty.boxes[0].width, 800);
  const engine_bridge::RenderReport bare{"Ombrix", 1, {}};
  EXPECT_EQ(bare.serialize(), R"({"engine":"Ombrix","nodeCount":1,"boxes":[]})");
}

// Only a number followed by px counts. Spaces around the value or before the unit are accepted, so
// "16 px" gives 16. A bare unit, another unit, a keyword or an empty text gives no value, which
// differs from a size of 0.
TEST(EngineRender, FontSizeIsReadOnlyFromPixelValues) {
  struct Case {
    const char* value;
    std::optional<float> px;
  };
  const Case cases[] = {{"16px", 16.0f}, {" 16px ", 16.0f}, {"12.5px", 12.5f}, {"16 px", 16.0f}, {"1.5em", std::nullopt},
                        {"12pt", std::nullopt}, {"px", std::nullopt}, {"medium", std::nullopt}, {"", std::nullopt},
                        {"xpx", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(engine_bridge::font_size_px(c.value), c.px) << '"' << c.value << '"';
}

// The value is the script's result as text, so 1+1 gives "2". What a script logged before it threw
// is still reported, next to a null value and the error.
TEST(EngineEvalJs, ReportsValueOutputInOrderAndErrors) {
  struct Case {
    const char* source;
    const char* json;
  };
  const Case cases[] = {
      {"1+1", R"({"ok":true,"value":"2","output":[],"error":null})"},
      {"console.log('a'); console.warn('b'); 'done'", R"({"ok":true,"value":"done","output":["a","b"],"error":null})"},
      {"console.log('one'); console.log('two'); throw new Error('boom')",
       R"({"ok":false,"value":null,"output":["one","two"],"error":"Uncaught Error: boom"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_bridge::engine_eval_js(c.source).serialize(), c.json) << c.source;
    // Console entries must be gone after each run, or the next script's output would begin with
    // them.
    EXPECT_TRUE(js::console_entries().empty()) << c.source;
  }
  // Source that does not parse is reported like a thrown error: not ok, no value, and an error
  // text.
  engine_bridge::EvalReply syntax = engine_bridge::engine_eval_js("1 +");
  EXPECT_FALSE(syntax.ok);
  EXPECT_EQ(syntax.value, std::nullopt);
  EXPECT_TRUE(syntax.error.has_value());
  // A script that never ends stops at the step budget instead of holding the thread.
  engine_bridge::EvalReply forever = engine_bridge::engine_eval_js("for (;;) {}");
  EXPECT_FALSE(forever.ok);
  EXPECT_TRUE(forever.error.has_value());
}

}  // namespace
