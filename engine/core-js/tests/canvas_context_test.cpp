// The 2D canvas context as page scripts use it: the remembered state, the
// recorded commands, read-back pictures, the cut-short command lists, and
// the media element members with attachShadow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/canvas2d.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace canvas_context_test {

using K = layout::CanvasCommandKind;

// Each test hands a script to run_page, which parses a fresh page, runs the script in a new VM and
// copies out what can be checked: console lines, the command list of #c and the number of
// read-backs. Most checks go through expect_cases and first_line, which compare just the first
// console line, so a script packs its findings into one console.log. Tests that look at commands,
// later lines or read-backs call run_page themselves. The VM must still be alive while the command
// list is read, and the console sink must be cleared before the result is returned.
constexpr std::string_view kCanvasPage =
    "<!DOCTYPE html><body><canvas id=c width=100 height=50></canvas><canvas id=d width=10 height=10></canvas>"
    "<canvas id=e></canvas><div id=x></div><video id=v></video><audio id=a muted></audio></body>";
// Joined in front of the script under test as one source, so a script cannot declare c, ctx, px or
// t again at its top level. The page needs a canvas with id c, or the first line throws before the
// test begins. px gives one pixel as "r,g,b,a" and costs one read-back per call. t turns a thrown
// error into its name, so that several failing calls fit in one console line.
const std::string kPrelude =
    "const c=document.getElementById('c'), ctx=c.getContext('2d');"
    "function px(x,y,cx){const d=(cx||ctx).getImageData(x,y,1,1).data;return [d[0],d[1],d[2],d[3]].join(',')}"
    "function t(f){try{return String(f())}catch(e){return e.name}}";

// Holds copies only, so a test can look at the result after the page and its VM are gone.
struct PageRun {
  std::vector<std::string> lines;
  std::vector<layout::CanvasCommand> commands;  // of #c, after the scripts
  // Read-backs made by this run alone, not the counter's running total.
  uint64_t readbacks = 0;
};

// Runs the script on the page on an engine-sized stack; the console lines
// and the canvas's list as the page left it.
PageRun run_page(std::string_view html, const std::string& script) {
  // html is a parameter because the nested canvas test brings its own page; the others use
  // kCanvasPage.
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  PageRun run;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The sink keeps a reference to the local run, so it must not outlast this function.
    js::set_console_sink([&](uint8_t, std::string_view line) { run.lines.emplace_back(line); });
    // The counter is not reset between runs, so its value beforehand is subtracted at the end.
    const uint64_t before = js::readback_count("canvas-readback");
    const std::vector<js::PageScript> scripts = {{std::nullopt, kPrelude + script}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    // Stays 0 if no element has the id c; were there several, the last would win, as the loop does
    // not stop at a match.
    size_t node = 0;
    {
      // The inner block gives the borrow back before the engine is asked for the commands and the
      // page is ended.
      auto d = doc->borrow();
      for (size_t n = 0; n < d->size(); ++n)
        if (d->node(n).element() && d->get_attribute(n, "id") == "c") node = n;
    }
    // Must come before end_page, which takes the VM the scripts ran in.
    run.commands = js::canvas_recorded_commands(node);
    run.readbacks = js::readback_count("canvas-readback") - before;
    js::end_page(std::move(vm));
    // Cleared only after end_page, so a line logged while the page ends is still collected.
    js::set_console_sink(nullptr);
  });
  return run;
}

// A script that logs nothing yields "(no line)", which fails the comparison with a readable
// message; front() on an empty vector would be undefined behaviour.
std::string first_line(const std::string& script) {
  PageRun run = run_page(kCanvasPage, script);
  return run.lines.empty() ? std::string("(no line)") : run.lines.front();
}

// want is the whole first console line, its arguments separated by single spaces.
struct Case {
  const char* script;
  const char* want;
};

// Each case gets its own page, so no state carries over from one to the next. EXPECT_EQ lets the
// remaining cases run after a failure, and the streamed script tells which one failed.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(first_line(c.script), c.want) << c.script;
}

// The prelude has already put #c in 2d mode, so the opposite order, WebGL first and then 2d, needs
// the untouched canvas #d. #e has no size attributes and shows the default 300 by 150.
TEST(CanvasContext, GetContextAnswers) {
  expect_cases({
      {"console.log(String(ctx), ctx === c.getContext('2d'), ctx.canvas === c)",
       "[object CanvasRenderingContext2D] true true"},
      // Unknown and differently cased types answer null (HTML §4.12.5), and
      // a canvas in 2d mode answers null to WebGL.
      {"console.log(c.getContext('2D'), c.getContext('bogus'), c.getContext('webgl'))", "null null null"},
      {"const d=document.getElementById('d'); console.log(d.getContext('webgl') !== null, d.getContext('2d'))",
       "true null"},
      {"console.log(typeof document.getElementById('x').getContext)", "undefined"},
      {"const e=document.getElementById('e'); console.log(e.width, e.height, c.width, c.height)", "300 150 100 50"},
  });
}

// Opaque colours read back as six lowercase hex digits and translucent ones as rgba(), however
// they were written. Cases for rejected values first assign a valid value other than the default,
// so that an ignored assignment can be told from a reset: lineWidth stays 3 through -1, NaN and 0,
// where a reset would give 1.
TEST(CanvasContext, StateDefaultsAndNormalisedValues) {
  expect_cases({
      {"console.log(ctx.font, ctx.lineWidth, ctx.globalCompositeOperation, ctx.imageSmoothingEnabled, "
       "ctx.letterSpacing, ctx.shadowColor, ctx.fillStyle)",
       "10px sans-serif 1 source-over true 0px rgba(0, 0, 0, 0) #000000"},
      {"ctx.fillStyle='red'; console.log(ctx.fillStyle)", "#ff0000"},
      {"ctx.fillStyle='#F00'; ctx.strokeStyle='rgba(255,0,0,0.5)'; console.log(ctx.fillStyle, ctx.strokeStyle)",
       "#ff0000 rgba(255, 0, 0, 0.5)"},
      {"ctx.fillStyle='rgba(0,0,255,0.25)'; console.log(ctx.fillStyle)", "rgba(0, 0, 255, 0.25)"},
      {"ctx.fillStyle='rgba(0,0,0,0)'; console.log(ctx.fillStyle)", "rgba(0, 0, 0, 0)"},
      // An invalid colour, width or word leaves the property as it was.
      {"ctx.fillStyle='#0f0'; ctx.fillStyle='invalid'; console.log(ctx.fillStyle)", "#00ff00"},
      {"ctx.lineWidth=3; ctx.lineWidth=-1; ctx.lineWidth=NaN; ctx.lineWidth=0; console.log(ctx.lineWidth)", "3"},
      {"ctx.globalAlpha=0.5; ctx.globalAlpha=2; console.log(ctx.globalAlpha)", "0.5"},
      {"ctx.lineCap='round'; ctx.lineCap='bogus'; console.log(ctx.lineCap)", "round"},
      {"ctx.font='bold 20px Arial'; ctx.font='nonsense'; console.log(ctx.font)", "bold 20px Arial"},
      // currentColor is the canvas's computed colour when assigned.
      {"c.setAttribute('style','color: #0f0'); ctx.fillStyle='currentColor'; c.style.color='red';"
       "console.log(ctx.fillStyle)",
       "#00ff00"},
      {"ctx.strokeStyle='#123456'; ctx.strokeStyle='CurrentColor'; console.log(ctx.strokeStyle)", "#000000"},
      {"ctx.anything=5; ctx.save=null; console.log(ctx.anything, ctx.save)", "5 null"},
      {"const g=ctx.createLinearGradient(0,0,1,1); g.addColorStop(0,'red'); ctx.fillStyle=g; "
       "console.log(ctx.fillStyle===g)",
       "true"},
      // Two contexts of one canvas share one state.
      {"c.getContext('2d').textAlign='center'; console.log(ctx.textAlign)", "center"},
  });
}

// In the deep case 2,000 saves are made and 1,024 stored, the first with width 7 and the rest with
// 8. The first 976 restores only match saves that were not stored, and the next 1,023 bring back
// width 8, which is mid. The last restore then finds the 7. Were the surplus saves not counted,
// the stack would run out early and mid would already be 7. A restore with nothing saved changes
// nothing.
TEST(CanvasContext, SaveAndRestoreOfTheState) {
  expect_cases({
      {"ctx.lineWidth=2; ctx.save(); ctx.lineWidth=5; ctx.restore(); console.log(ctx.lineWidth)", "2"},
      {"ctx.restore(); ctx.font='12px serif'; ctx.restore(); console.log(ctx.font)", "12px serif"},
      {"ctx.save(); ctx.save(); ctx.fillStyle='#00f'; ctx.restore(); ctx.fillStyle='#0f0'; ctx.restore(); "
       "console.log(ctx.fillStyle)",
       "#000000"},
      // Past 1,024 nested saves nothing is stored, but restores stay
      // balanced: the deepest stored state comes back, then the first.
      {"ctx.lineWidth=7; ctx.save(); ctx.lineWidth=8; for(let i=0;i<1999;i++) ctx.save(); ctx.lineWidth=9; "
       "for(let i=0;i<1999;i++) ctx.restore(); const mid=ctx.lineWidth; ctx.restore(); console.log(mid, ctx.lineWidth)",
       "8 7"},
  });
}

// The estimate is half the font size per character: 3 × 5 = 15 at 10px and 5 × 10 = 50 at 20px.
// The accented letter takes two bytes in UTF-8, so counting bytes would give 60. A missing
// argument measures as empty text, not as the word "undefined".
TEST(CanvasContext, MeasureTextEstimates) {
  expect_cases({
      {"const m=ctx.measureText('abc'); console.log(m.width, m.actualBoundingBoxAscent, m.actualBoundingBoxDescent)",
       "15 8 2"},
      {"ctx.font='20px serif'; console.log(ctx.measureText('caf\u00e9s').width)", "50"},
      {"console.log(ctx.measureText().width, ctx.measureText('').width)", "0 0"},
  });
}

// Ten drawing or state calls follow the first fillStyle, yet eight commands are expected in all:
// setting lineCap, drawing from a string and calling fillRect on a foreign object add nothing to
// the list.
TEST(CanvasContext, RecordedCommands) {
  PageRun run = run_page(kCanvasPage,
                         "ctx.fillStyle='red'; ctx.lineCap='round'; ctx.scale(2); ctx.arc(1,2,3,0,1,1);"
                         "ctx.drawImage(document.getElementById('d'), 10, 20); ctx.drawImage(c, 10);"
                         "ctx.drawImage('nope', 1, 2); ctx.drawImage(c, 1,2,3,4); ctx.drawImage(c,1,2,3,4,5,6,7,8);"
                         "ctx.fillText('hi', 3); ctx.fillRect.call({}, 0, 0, 1, 1);");
  // An ASSERT, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(run.commands.size(), 8u);
  EXPECT_EQ(run.commands[0].kind, K::SetFillStyle);
  // The command keeps the colour as the script wrote it, although ctx.fillStyle would read back as
  // #ff0000.
  EXPECT_EQ(run.commands[0].text, "red");
  EXPECT_EQ(run.commands[1].kind, K::Scale);
  EXPECT_EQ(run.commands[1].args[1], 0.0f);  // a missing y is 0
  EXPECT_EQ(run.commands[2].kind, K::Arc);
  EXPECT_TRUE(run.commands[2].anticlockwise);
  const layout::CanvasImageDraw& three = run.commands[3].image;
  EXPECT_EQ(run.commands[3].kind, K::DrawImageElement);
  EXPECT_EQ(three.dx, 10.0f);
  EXPECT_EQ(three.dy, 20.0f);
  // An empty dw marks the form without a size, which a width of 0 could not be told apart from.
  EXPECT_FALSE(three.dw.has_value());
  EXPECT_EQ(run.commands[4].image.dy, 0.0f);
  // With four numbers they all describe the destination: dx 1, dy 2, dw 3, dh 4.
  EXPECT_EQ(run.commands[5].image.dw, 3.0f);
  EXPECT_FALSE(run.commands[5].image.sw.has_value());
  // With eight numbers the source rectangle comes first, so the third number is now sw and the
  // destination starts at the fifth: dx 5, dy 6, dw 7, dh 8.
  EXPECT_EQ(run.commands[6].image.sw, 3.0f);
  EXPECT_EQ(run.commands[6].image.dh, 8.0f);
  EXPECT_EQ(run.commands[7].kind, K::FillText);
  EXPECT_EQ(run.commands[7].text, "hi");
}

// For the negative size, 85,25 with -10,-10 covers x 75 to 84 and y 15 to 24; its first pixel lies
// in the white fill and its last outside it. For the dirty rectangle, 2,2,-20,3 turns into x -18
// to 2 and is clipped to columns 0 and 1, rows 2 to 4. Placed at 40,0 it changes x 40 and 41, y 2
// to 4, so 42,4 and 40,5 stay red. Sizes are cut to whole numbers before the zero check, which is
// why 0.5 is an IndexSizeError.
TEST(CanvasContext, ReadBackPixels) {
  expect_cases({
      {"ctx.fillStyle='#f00'; ctx.fillRect(0,0,100,50); const d=ctx.getImageData(-1,-1,2,2).data;"
       "console.log(Array.from(d).join(','))",
       "0,0,0,0,0,0,0,0,0,0,0,0,255,0,0,255"},
      {"ctx.fillStyle='#0f0'; ctx.fillRect(0,0,50,50); ctx.fillStyle='#00f'; ctx.fillRect(50,0,50,50);"
       "console.log(px(25,25), px(75,25), px(150,25))",
       "0,255,0,255 0,0,255,255 0,0,0,0"},
      // A negative size reaches back from the origin.
      {"ctx.fillStyle='#fff'; ctx.fillRect(20,10,60,10); const d=ctx.getImageData(85,25,-10,-10);"
       "console.log(d.width, d.height, d.data[0], d.data[d.data.length-1])",
       "10 10 255 0"},
      {"console.log(t(()=>ctx.getImageData(0,0,0,5)), t(()=>ctx.getImageData(0,0,NaN,5)), "
       "t(()=>ctx.getImageData(0,0,Infinity,1)), t(()=>ctx.getImageData(0,0,0.5,1)))",
       "IndexSizeError TypeError TypeError IndexSizeError"},
      {"const i=ctx.createImageData({width:3,height:2}); console.log(i.width, i.height, i.data.length, "
       "Array.from(i.data).every(b=>b===0), ctx.createImageData(-4,2).width, t(()=>ctx.createImageData(0,1)))",
       "3 2 24 true 4 IndexSizeError"},
      {"console.log(t(()=>ctx.createImageData(1e6,1e6)))", "RangeError"},
      // Text leaves no pixels in script-side pictures.
      {"ctx.font='40px serif'; ctx.fillText('WWW', 0, 40); console.log(Array.from(ctx.getImageData(0,0,100,50).data).some(b=>b))",
       "false"},
      // Drawing one canvas into another shows its picture.
      {"const d=document.getElementById('d').getContext('2d'); d.fillStyle='#0f0'; d.fillRect(0,0,10,10);"
       "ctx.drawImage(d.canvas, 5, 5); console.log(px(10,10), px(2,2))",
       "0,255,0,255 0,0,0,0"},
      // A call with a non-finite number does nothing.
      {"ctx.fillStyle='#0f0'; ctx.fillRect(0,0,100,50); ctx.translate(Infinity,0); ctx.fillStyle='#f00';"
       "ctx.fillRect(0,0,NaN,50); ctx.fillRect(0,0,100,50); console.log(px(50,25))",
       "255,0,0,255"},
      // putImageData replaces pixels as they are, within the dirty rectangle,
      // whatever the transform and alpha.
      {"ctx.fillStyle='#f00'; ctx.fillRect(0,0,100,50); const i=ctx.createImageData(10,10);"
       "for(let k=0;k<i.data.length;k+=4){i.data[k+1]=255;i.data[k+3]=128}"
       "ctx.translate(30,30); ctx.globalAlpha=0.1; ctx.putImageData(i, 5, 5); ctx.putImageData(i, 40, 0, 2, 2, -20, 3);"
       "console.log(px(6,6), px(4,4), px(40,3), px(41,3), px(42,4), px(40,5))",
       "0,255,0,128 255,0,0,255 0,255,0,128 0,255,0,128 255,0,0,255 255,0,0,255"},
      {"console.log(t(()=>ctx.putImageData({width:1,height:1,data:[1,2,3,4]},0,0)), "
       "t(()=>ctx.putImageData(ctx.createImageData(1,1),NaN,0)))",
       "TypeError TypeError"},
      // Assigning a size empties the canvas and resets its state.
      {"ctx.fillStyle='#f00'; ctx.fillRect(0,0,100,50); c.width=100; console.log(px(5,5), ctx.fillStyle)",
       "0,0,0,0 #000000"},
  });
}

// The two data URLs are equal although a fill lies between them and the second asks for JPEG at
// another quality: the encoded result depends neither on the drawing nor on the requested type.
TEST(CanvasContext, FixedEncodingsAndReadbackCount) {
  PageRun run = run_page(kCanvasPage,
                         "const a=c.toDataURL(); ctx.fillRect(0,0,9,9); const b=c.toDataURL('image/jpeg', 0.5);"
                         "ctx.getImageData(0,0,1,1); c.toBlob(function(blob){console.log('blob', blob.size, blob.type)});"
                         "console.log(a===b, a.length, a.slice(0,22)); c.toBlob(7);");
  // Two lines also show that toBlob(7), whose argument cannot be called, neither logs nor stops
  // the script.
  ASSERT_EQ(run.lines.size(), 2u);
  // The callback runs after the script returns.
  EXPECT_EQ(run.lines[0], "true 114 data:image/png;base64,");
  // The sizes agree: 114 characters less the 22 of the prefix leave 92 of base64, and 92 × 3 / 4
  // is 69 bytes.
  EXPECT_EQ(run.lines[1], "blob 69 image/png");
  // Two toDataURL calls, one getImageData and two toBlob calls; the one without a usable callback
  // counts as well.
  EXPECT_EQ(run.readbacks, 5u);
}

// Canvas i fills only x from i*10 to i*10+9, so each probe at 5, 15, 25, 35 and 45 answers for one
// canvas. The loop draws B into A before B has received C, yet C's column is expected in A: a
// drawn canvas is looked up when pixels are read, not copied when drawImage is called.
TEST(CanvasContext, NestedCanvasesDrawnFourLevelsDeep) {
  // A draws B, B draws C, ..., D draws E: A's read-back shows A to D's own
  // drawings (in their own columns) but not E's.
  const std::string page =
      "<!DOCTYPE html><canvas id=c width=50 height=10></canvas><canvas id=b width=50 height=10></canvas>"
      "<canvas id=cc width=50 height=10></canvas><canvas id=dd width=50 height=10></canvas>"
      "<canvas id=ee width=50 height=10></canvas>";
  // The first canvas keeps the id c because the prelude, and px without a third argument, work on
  // it.
  PageRun run = run_page(page,
                         "const ids=['c','b','cc','dd','ee']; const cx=ids.map(i=>document.getElementById(i).getContext('2d'));"
                         "cx.forEach((k,i)=>{k.fillStyle='#0f0'; k.fillRect(i*10,0,10,10);});"
                         "for(let i=0;i<4;i++) cx[i].drawImage(cx[i+1].canvas, 0, 0);"
                         "console.log([5,15,25,35,45].map(x=>px(x,5)).join(' '))");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "0,255,0,255 0,255,0,255 0,255,0,255 0,255,0,255 0,0,0,0");
}

// The two translations cancel out, so clearRect(0,0,100,50) covers the whole canvas again. In the
// last frame f is 999 and 999 % 90 is 9, so the blue square spans x 9 to 18 and the probe at 14
// hits it.
TEST(CanvasContext, CoveringCommandsDropWhatTheyCover) {
  // An animation that clears the canvas each frame keeps only its last
  // frame's commands, with the state set before it.
  PageRun run = run_page(kCanvasPage,
                         "ctx.lineWidth=4; ctx.translate(1,1); ctx.translate(-1,-1);"
                         "for(let f=0;f<1000;f++){ctx.clearRect(0,0,100,50); ctx.fillStyle='#00f'; ctx.fillRect(f%90,0,10,10);}"
                         "console.log(px(999%90+5,5), px(0,40))");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "0,0,255,255 0,0,0,0");
  // Three commands a frame would make about 3,000 without dropping; the bound leaves some slack
  // and does not fix the exact number.
  EXPECT_LT(run.commands.size(), 40u);
  bool kept_width = false;
  for (const layout::CanvasCommand& c : run.commands)
    if (c.kind == K::SetLineWidth && c.args[0] == 4.0f) kept_width = true;
  // Dropping may remove covered drawing but not earlier state, as the line width still applies to
  // whatever is drawn next.
  EXPECT_TRUE(kept_width);
  // A translucent or partial fill covers nothing: everything stays.
  PageRun kept = run_page(kCanvasPage,
                          "ctx.fillRect(0,0,10,10); ctx.globalAlpha=0.5; ctx.fillRect(0,0,100,50);"
                          "ctx.globalAlpha=1; ctx.fillRect(1,0,100,50);");
  // Three fills and two alpha changes. The second fill is half transparent, and the third starts
  // at x 1 and leaves column 0 uncovered, so neither may drop what came before.
  EXPECT_EQ(kept.commands.size(), 5u);
}

// With the translation of 50 the fills land on x 50 to 89 in row 20, so 89 is the last column
// painted and 95 stays empty. The red square at 5,5 was drawn long before the cut and can only
// come from the picture.
TEST(CanvasContext, FullListBecomesOnePictureAndDrawingGoesOn) {
  // 300,000 small fills without a clear: the list is cut to a picture at
  // 200,000 commands, and the last fills still show, with the state
  // (colour, transform) kept across the cut.
  PageRun run = run_page(kCanvasPage,
                         "ctx.fillStyle='#f00'; ctx.fillRect(0,0,10,10); ctx.fillStyle='#0f0'; ctx.translate(50,0);"
                         "for(let i=0;i<300000;i++) ctx.fillRect(i%40, 20, 1, 1);"
                         "console.log(px(5,5), px(89,20), px(60,20), px(95,20))");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "255,0,0,255 0,255,0,255 0,255,0,255 0,0,0,0");
  EXPECT_LE(run.commands.size(), js::kMaxCanvasCommands);
  ASSERT_FALSE(run.commands.empty());
  // The picture has to be first, since it stands for everything cut away and later commands draw
  // on top of it.
  EXPECT_EQ(run.commands.front().kind, K::DrawImagePixels);
}

// The path is never filled or stroked, so the probe at 5,5 sees just the final green square. Width
// 4 is set after the first save: undoing the 300,000 inner saves must give 4, and the one restore
// left must give 3. A cut that lost count of the saves would change one of the two numbers.
TEST(CanvasContext, CutListsStayBoundedWithLongPathsAndDeepSaves) {
  // A path longer than the cap and saves far past the kept depth: each cut
  // leaves a list well below the cap (not one cut per command after it),
  // and the save/restore balance holds across the cuts.
  PageRun run = run_page(kCanvasPage,
                         "ctx.fillStyle='#00f'; ctx.moveTo(0,0); for(let i=0;i<450000;i++) ctx.lineTo(i%100, (i>>7)%50);"
                         "ctx.lineWidth=3; ctx.save(); ctx.lineWidth=4; for(let i=0;i<300000;i++) ctx.save();"
                         "for(let i=0;i<300000;i++) ctx.restore(); const a=ctx.lineWidth; ctx.restore();"
                         "ctx.fillStyle='#0f0'; ctx.fillRect(0,0,10,10); console.log(a, ctx.lineWidth, px(5,5))");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "4 3 0,255,0,255");
  // Strictly below the cap, as a list still at the cap would have to be cut again at the next
  // command.
  EXPECT_LT(run.commands.size(), js::kMaxCanvasCommands);
}

// Events arrive in a later task: none has been heard when play() returns, and the timer set
// afterwards sees them all. Pausing a paused element and playing a playing one fire nothing.
// Setting currentTime makes seeking true at once; it is still true in the seeking handler and
// false in the seeked one. canPlayType ignores case but compares the whole type, so video/webmx is
// refused, and JSON.stringify makes the empty answers visible.
TEST(MediaElements, PlayStateEventsAndTypes) {
  expect_cases({
      {"const v=document.getElementById('v'); const seen=[];"
       "['play','pause','timeupdate'].forEach(n=>v.addEventListener(n,()=>seen.push(n)));"
       "v.pause(); const p0=v.paused; v.play(); v.play(); const p1=v.paused; const now=seen.length;"
       "setTimeout(()=>console.log(p0, p1, now, seen.join(' ')), 0)",
       "true false 0 play timeupdate"},
      {"const v=document.getElementById('v');"
       "console.log(['video/webm; codecs=\"vp8, vorbis\"','VIDEO/WEBM','audio/webm','video/mp4',"
       "'audio/ogg; codecs=vorbis','video/webmx'].map(s=>JSON.stringify(v.canPlayType(s))).join(' '))",
       "\"probably\" \"probably\" \"probably\" \"\" \"\" \"\""},
      {"const v=document.getElementById('v'); const a=v.addTextTrack(); const b=v.addTextTrack(undefined, 'L');"
       "console.log(a.kind, JSON.stringify(a.label), b.kind, b.label, v.textTracks.length, v.textTracks[1]===b)",
       "subtitles \"\" undefined L 2 true"},
      {"const v=document.getElementById('v'), a=document.getElementById('a');"
       "console.log(v.volume, v.playbackRate, v.muted, a.muted, v.currentTime, v.seeking, typeof v.play().then)",
       "1 1 false true 0 false function"},
      {"const v=document.getElementById('v'); const log=[];"
       "v.addEventListener('seeking',()=>log.push('seeking '+v.seeking));"
       "v.addEventListener('seeked',()=>log.push('seeked '+v.seeking));"
       "v.currentTime=12.5; const now=v.seeking; setTimeout(()=>console.log(now, v.currentTime, log.join(', ')),0)",
       "true 12.5 seeking true, seeked false"},
      {"const v=document.getElementById('v'); let e='ok'; try{v.volume=2}catch(x){e=x.name} console.log(e, v.volume)",
       "IndexSizeError 1"},
  });
}

// The second attachShadow hands back the existing root and does not apply its own mode: shadowRoot
// is read after that call and is still null.
TEST(MediaElements, ClosedShadowRootStaysHidden) {
  expect_cases({
      {"const x=document.getElementById('x'); const r=x.attachShadow({mode:'closed'});"
       "const again=x.attachShadow({mode:'open'}); console.log(r.nodeName, x.shadowRoot, again.isSameNode(r))",
       "#document-fragment null true"},
      {"const x=document.getElementById('x'); x.attachShadow({mode:'open'}); console.log(x.shadowRoot !== null)",
       "true"},
  });
}

}  // namespace canvas_context_test
