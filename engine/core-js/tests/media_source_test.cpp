// MediaSource and SourceBuffer as page scripts use them: the accepted
// types, appends and removes with their event order and "updating", the
// errors, endOfStream, object URLs that open a MediaSource through a video
// element's src, and the lookups the element makes by URL.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../core-demux/tests/webm_test_bytes.h"
#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/buffers.h"
#include "js/media_source.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace media_source_test {

using webm_test::ByteRun;
using webm_test::cat;
using webm_test::cluster_at;
using webm_test::init_segment;

// The div is there to show that setting src on an element other than the video opens nothing.
constexpr std::string_view kVideoPage = "<!DOCTYPE html><body><video id=v></video><div id=d></div></body>";

// Globals the scripts append: `init` (a VP8 initialization segment),
// `first` and `second` (clusters at 0 s and 1 s, blocks 0.48 s apart),
// `late` (a cluster at 2.5 s) and `all` (all of them in one run).
const std::string kPrelude =
    "const v=document.getElementById('v');"
    "function t(f){try{return String(f())}catch(e){return e.name+': '+e.message}}"
    "function ranges(r){const o=[];for(let i=0;i<r.length;i++)o.push(r.start(i)+'-'+r.end(i));return o.join(',')||'none'}";

js::Value bytes_value(const ByteRun& bytes) { return js::array_buffer_from_bytes(bytes); }

// What one page left behind: its console lines, and the answers the lookups by URL gave for the
// page's first MediaSource.
struct PageRun {
  std::vector<std::string> lines;
  // The bool tells whether a duration is known. A MediaSource with nothing appended gives {false,
  // 0}, so the number alone does not decide.
  std::vector<std::pair<bool, double>> durations;  // mse_duration_for_url of blob:ombrix-mse-0, after the run
  js::TimeRangeList buffered;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  bool has_media = false;
};

// Runs one script on a page of its own and asks the lookups about its first MediaSource while the
// page is still alive. Ids start at 0 again for every page, so the fixed URL means the first
// MediaSource created by this script.
PageRun run_page(const std::string& script) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(kVideoPage));
  PageRun run;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The sink holds a reference to the local `run`, which is why it is taken down again before
    // the function returns.
    js::set_console_sink([&](uint8_t, std::string_view line) { run.lines.emplace_back(line); });
    js::PageRunOptions options;
    options.extra_globals = [](js::Vm& vm) {
      const ByteRun init = init_segment({webm_test::TrackSpec{.width = 320, .height = 240}});
      // Times are in milliseconds. A buffered range ends at the time of its last block, so `first`
      // alone gives 0-0.96. `second` starts at 1 s, and the 40 ms between them does not split the
      // range: together they give 0-1.96.
      const ByteRun first = cluster_at(0, {0, 480, 960}), second = cluster_at(1000, {0, 480, 960});
      // Starts 0.54 s after the last block of `second`, a gap wide enough to stay a separate
      // range, 2.5-2.98.
      const ByteRun late = cluster_at(2500, {0, 480});
      vm.globals["init"] = bytes_value(init);
      vm.globals["first"] = bytes_value(first);
      vm.globals["second"] = bytes_value(second);
      vm.globals["late"] = bytes_value(late);
      // `late` is left out of this run, so appending `all` buffers exactly 0-1.96.
      vm.globals["all"] = bytes_value(cat({init, first, second}));
    };
    // The helpers and the test's code are joined into one script, so a case can use v, t and
    // ranges directly.
    const std::vector<js::PageScript> scripts = {{std::nullopt, kPrelude + script}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, options);
    run.durations.push_back(js::mse_duration_for_url("blob:ombrix-mse-0"));
    run.buffered = js::mse_buffered_for_url("blob:ombrix-mse-0");
    run.size = js::mse_video_size("blob:ombrix-mse-0");
    run.has_media = js::mse_media_for_url("blob:ombrix-mse-0").has_value();
    // Ends the page after the lookups above and before the sink goes away.
    js::end_page(std::move(vm));
    js::set_console_sink(nullptr);
  });
  return run;
}

std::string lines_of(const PageRun& run) {
  std::string out;
  for (const std::string& l : run.lines) out += (out.empty() ? "" : "\n") + l;
  // A script that printed nothing gets a text of its own, so a failure shows it plainly instead of
  // as an empty string.
  return out.empty() ? "(no line)" : out;
}

// Holds plain pointers. The cases built with opened(...).c_str() point into temporaries that live
// until the end of the full expression, so they must be written inside the expect_cases call
// itself and not stored in a list first.
struct Case {
  const char* script;
  const char* want;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(lines_of(run_page(c.script)), c.want) << c.script;
}

// An open MediaSource `ms` with its URL on the video; `then` runs in its
// "sourceopen" listener.
std::string opened(const std::string& then) {
  // The listener is added before src is set, so the event cannot come before there is anyone to
  // hear it. `then` becomes the body of an arrow function, and the names it declares stay local to
  // it.
  return "const ms=new MediaSource(); ms.addEventListener('sourceopen',()=>{" + then +
         "}); v.src=URL.createObjectURL(ms);";
}

// The type is matched as a whole and without regard to case, and one codec that is not accepted
// refuses the entire list, as in "vp9, opus". A type with no codecs parameter is accepted, but an
// empty codecs string is not.
TEST(MediaSourceTypes, OnlyWhatThePipelineDecodes) {
  struct Type {
    const char* type;
    bool supported;
  };
  const Type types[] = {
      {"video/webm", true},
      {"VIDEO/WEBM", true},
      {"video/webm; codecs=\"vp8\"", true},
      {"video/webm; codecs=\"vp8, vorbis\"", true},
      {"video/webm;codecs='vp8,opus'", true},
      {"video/webm; codecs=vp08.00.10.08", true},
      {"audio/webm;codecs=opus", true},
      {"audio/webm; codecs=\"vorbis\"", true},
      {"video/webm; codecs=\"vp9\"", false},
      {"video/webm; codecs=\"vp09.00.10.08\"", false},
      {"video/webm; codecs=\"av01.0.05M.08\"", false},
      {"video/webm; codecs=\"vp9, opus\"", false},
      {"audio/webm; codecs=vp8", false},
      {"video/webm; codecs=\"\"", false},
      {"video/mp4", false},
      {"video/mp4; codecs=\"vp09.00.10.08\"", false},
      {"video/mp4; codecs=\"avc1.42E01E\"", false},
      {"audio/mp4; codecs=opus", false},
      {"video/webmx", false},
      {"", false},
  };
  for (const Type& t : types) EXPECT_EQ(js::mse_type_supported(t.type), t.supported) << t.type;
  // The same rules seen from a script, plus the errors. A call with no argument is treated as the
  // type "undefined" and gets NotSupportedError, while an empty string gets TypeError. The closing
  // 0 shows that refused calls add no SourceBuffer, and a MediaSource not yet opened refuses even
  // a good type.
  expect_cases({
      {"console.log(MediaSource.isTypeSupported('video/webm; codecs=\"vp8\"'), MediaSource.isTypeSupported('video/mp4'))",
       "true false"},
      {opened("console.log(t(()=>ms.addSourceBuffer('video/mp4; codecs=\"avc1.42E01E\"')),"
              " t(()=>ms.addSourceBuffer('video/webm; codecs=vp9')), t(()=>ms.addSourceBuffer()),"
              " t(()=>ms.addSourceBuffer('')), ms.sourceBuffers.length)")
           .c_str(),
       "NotSupportedError: addSourceBuffer: unsupported type video/mp4; codecs=\"avc1.42E01E\" "
       "NotSupportedError: addSourceBuffer: unsupported type video/webm; codecs=vp9 "
       "NotSupportedError: addSourceBuffer: unsupported type undefined TypeError: addSourceBuffer: empty type 0"},
      {"const ms=new MediaSource(); console.log(ms.readyState, t(()=>ms.addSourceBuffer('video/webm')))",
       "closed InvalidStateError: addSourceBuffer: MediaSource is not open"},
      {opened("const sb=ms.addSourceBuffer('video/webm'); console.log(t(()=>sb.changeType('video/mp4')),"
              " t(()=>sb.changeType('audio/webm')), ms.sourceBuffers[0]===sb, ms.activeSourceBuffers[0]===sb)")
           .c_str(),
       "NotSupportedError: changeType: unsupported type video/mp4 undefined true true"},
  });
}

// The updateend listener drives the sequence: it appends `first`, then `second`, then removes a
// span, each started when the step before it has finished. Doing this without waiting gives the
// two InvalidStateErrors logged near the start.
TEST(MediaSourceUpdates, EventOrderUpdatingAndBuffered) {
  // Each append's three events come after everything queued before them;
  // "updating" and "buffered" change just before the "updateend" listeners.
  const std::string script = opened(
      "const sb=ms.addSourceBuffer('video/webm; codecs=\"vp8\"'), log=['open '+ms.readyState];"
      "['updatestart','update','updateend'].forEach(n=>sb.addEventListener(n,()=>log.push(n+' '+sb.updating+' '+ranges(sb.buffered))));"
      "sb.appendBuffer(init); log.push('called '+sb.updating);"
      "log.push(t(()=>sb.appendBuffer(first))); log.push(t(()=>sb.remove(0, 1)));"
      "let step=0; sb.onupdateend=()=>log.push('on');"
      "sb.addEventListener('updateend',()=>{step++;"
      " if(step===1) sb.appendBuffer(first); else if(step===2) sb.appendBuffer(second);"
      " else if(step===3) sb.remove(0.5, 2); else console.log(log.join('|'));});");
  // `onupdateend` is logged before the listeners although it was set after the first of them was
  // added. remove(0.5, 2) leaves 0-0.96: the second cluster lies wholly inside the span and goes,
  // while the first, which starts at 0, stays complete.
  expect_cases({{script.c_str(),
                 "open open|called true|InvalidStateError: appendBuffer while updating|"
                 "InvalidStateError: remove while updating|updatestart true none|update true none|on|"
                 "updateend false none|updatestart true none|update true none|on|updateend false 0-0.96|"
                 "updatestart true 0-0.96|update true 0-0.96|on|updateend false 0-1.96|updatestart true 0-1.96|"
                 "update true 0-1.96|on|updateend false 0-0.96"}});
}

// Each failing call must leave the buffer usable for the next one in the same script. The abort()
// in the first case is needed because the plain array is accepted and sets `updating`; without it
// the remove() calls would fail for that reason and not for their ranges.
TEST(MediaSourceUpdates, ArgumentErrorsAndAbort) {
  // In the last case the first updateend runs f twice, so n is 2. The third listener then removes
  // f during that same event, so the second append leaves n unchanged and one listener remains,
  // which gives "2 1".
  expect_cases({
      {opened("const sb=ms.addSourceBuffer('video/webm');"
              "console.log(t(()=>sb.appendBuffer(5)), t(()=>sb.appendBuffer([1,2,3])), sb.updating,"
              " t(()=>sb.abort()), sb.updating, t(()=>sb.remove(-1,5)), t(()=>sb.remove(2,2)),"
              " t(()=>sb.remove(0,NaN)), t(()=>sb.remove(0,Infinity)))")
           .c_str(),
       "TypeError: appendBuffer: not a buffer undefined true undefined false TypeError: remove: invalid range "
       "TypeError: remove: invalid range TypeError: remove: invalid range undefined"},
      // A store past 256 MiB refuses the append whole: no bytes, no flag, no event.
      {opened("const sb=ms.addSourceBuffer('video/webm'); let events=0; sb.addEventListener('updatestart',()=>events++);"
              "const big=new Uint8Array(256*1024*1024+1);"
              "console.log(t(()=>sb.appendBuffer(big)), sb.updating); setTimeout(()=>console.log(events), 0);")
           .c_str(),
       "QuotaExceededError: appendBuffer: the SourceBuffer is full false\n0"},
      {"console.log(t(()=>new MediaSource().addSourceBuffer.call({readyState:'open'}, 'video/webm')),"
       " t(()=>new MediaSource().addSourceBuffer.call({readyState:'open', __mse_id: 99}, 'video/webm')))",
       "InvalidStateError: not a MediaSource InvalidStateError: not a MediaSource"},
      // The listener arrays: a function added twice runs twice, one removal takes both.
      {opened("const sb=ms.addSourceBuffer('video/webm'); let n=0; const f=()=>n++;"
              "sb.addEventListener('updateend', f); sb.addEventListener('updateend', f); sb.appendBuffer(init);"
              "sb.addEventListener('updateend', ()=>{ if(!sb.again){ sb.again=1; sb.removeEventListener('updateend', f);"
              " sb.appendBuffer(first);} else console.log(n, sb.__listeners_updateend.length); });")
           .c_str(),
       "2 1"},
  });
}

// Before endOfStream the MediaSource's duration is NaN, while the video already reports 1.96 from
// what is buffered. endOfStream then gives the MediaSource that value too, and a second call fails
// because the state is no longer open. The listeners can be added after appendBuffer because its
// events are queued and not fired inside the call.
TEST(MediaSourceUpdates, EndOfStreamSetsTheDuration) {
  const PageRun run = run_page(opened(
      "const sb=ms.addSourceBuffer('video/webm'); sb.appendBuffer(all);"
      "ms.addEventListener('sourceended',()=>console.log('ended', ms.readyState, ms.duration, v.duration,"
      " ranges(v.buffered), v.videoWidth, v.videoHeight, t(()=>ms.endOfStream())));"
      "sb.addEventListener('updateend',()=>{ console.log(ms.duration, v.duration); ms.endOfStream(); });"));
  EXPECT_EQ(lines_of(run), "NaN 1.96\nended ended 1.96 1.96 0-1.96 320 240 InvalidStateError: endOfStream: MediaSource is not open");
  EXPECT_EQ(run.durations.front(), (std::pair<bool, double>{true, 1.96}));
  EXPECT_EQ(run.buffered, (js::TimeRangeList{{0, 1.96}}));
  // The 320 by 240 comes from the track in the initialization segment, and the script sees the
  // same numbers as videoWidth and videoHeight.
  EXPECT_EQ(run.size, (std::pair<std::uint32_t, std::uint32_t>{320, 240}));
  EXPECT_TRUE(run.has_media);
}

// Three opens are expected: the src property, the attribute, and the property again after the URL
// was revoked. Setting src on the div adds none. The second MediaSource stays closed because no
// object URL was made for it, even though the text given to src matches the form its URL would
// have.
TEST(MediaSourceUrls, OpenRevokeAndLookups) {
  expect_cases({
      // A URL opens its MediaSource each time src is set to it, by property or attribute.
      {"const ms=new MediaSource(), u=URL.createObjectURL(ms), o=URL.createObjectURL({});"
       "const log=[]; ms.addEventListener('sourceopen',()=>log.push('open'));"
       "v.src=u; v.setAttribute('src', u); URL.revokeObjectURL(u); v.src=u;"
       "document.getElementById('d').src=u; const ms2=new MediaSource(); v.src='blob:ombrix-mse-1';"
       "setTimeout(()=>console.log(u, o.startsWith('blob:ombrix-opaque-'), u===URL.createObjectURL(ms), log.join(),"
       " ms.readyState, ms2.readyState, v.duration, v.buffered.length), 0)",
       // A src naming no open MediaSource leaves no duration and no buffered range.
       "blob:ombrix-mse-0 true true open,open,open open closed NaN 0"},
  });
  // A fresh page's ids start at 0 again; nothing appended, nothing to show.
  const PageRun run = run_page(
      "const a=new MediaSource(), b=new MediaSource(); console.log(URL.createObjectURL(a), URL.createObjectURL(b))");
  EXPECT_EQ(lines_of(run), "blob:ombrix-mse-0 blob:ombrix-mse-1");
  // Creating an object URL is not enough for the lookups to answer: with nothing appended there is
  // no duration, media, size or range.
  EXPECT_EQ(run.durations.front(), (std::pair<bool, double>{false, 0}));
  EXPECT_FALSE(run.has_media);
  EXPECT_FALSE(run.size);
  EXPECT_TRUE(run.buffered.empty());
}

// Each buffer has its own `updating`, so both can append at once. The video shows the ranges of
// both in one list and takes its duration from the latest end, 2.98. Once the script sets
// ms.duration, that value wins, here 30 although the media ends far earlier.
TEST(MediaSourceUrls, TwoBuffersMergeAndTheScriptsDuration) {
  const PageRun run = run_page(opened(
      "const a=ms.addSourceBuffer('video/webm'), b=ms.addSourceBuffer('audio/webm'); a.appendBuffer(all);"
      "b.timestampOffset=0; b.appendBuffer(init);"
      "b.addEventListener('updateend',()=>{ if(!b.more){ b.more=1; b.appendBuffer(late); return; }"
      " console.log(ranges(a.buffered), ranges(b.buffered), ranges(v.buffered), v.duration); ms.duration=30;"
      " console.log(v.duration); });"));
  // The ranges stay apart because 1.96 to 2.5 is a real gap in the media, not the short step
  // between neighbouring clusters.
  EXPECT_EQ(lines_of(run), "0-1.96 2.5-2.98 0-1.96,2.5-2.98 2.98\n30");
  EXPECT_EQ(run.durations.front(), (std::pair<bool, double>{true, 30}));
}

TEST(MediaSourceTimeRanges, IndexesAreTruncatedAndBounded) {
  js::Value r = js::make_time_ranges({{0, 1.5}});
  // Passes the ranges object as the receiver and the index as the only argument, as a script call
  // r.start(i) would.
  auto at = [&](js::NativeFn fn, double i) {
    js::Value arg = js::Value::number(i);
    return fn(r, &arg, 1).value;
  };
  EXPECT_EQ(at(js::time_ranges_start, 0.9).as_number(), 0);
  EXPECT_EQ(at(js::time_ranges_end, 0).as_number(), 1.5);
  EXPECT_EQ(at(js::time_ranges_end, -3).as_number(), 1.5);
  EXPECT_TRUE(at(js::time_ranges_end, 5).is_undefined());
  // NaN counts as a usable index and yields a number, unlike an index past the end.
  EXPECT_TRUE(at(js::time_ranges_start, NAN).is_number());
  js::Value empty = js::make_time_ranges({});
  js::Value zero = js::Value::number(0);
  EXPECT_TRUE(js::time_ranges_start(empty, &zero, 1).value.is_undefined());
}

}  // namespace media_source_test
