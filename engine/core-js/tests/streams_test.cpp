// Readable streams and the streams prelude: the read, close, error and
// cancel paths, reads that wait for a later enqueue, close or error, the
// reader's lock and its release, the response body as Uint8Array chunks,
// and the transform and text decoder streams over chunks.
#include <gtest/gtest.h>

#include <string>

#include "js/parser.h"
#include "js/streams.h"
#include "logging_realm.h"

namespace streams_test {

using js_test::Realm;

// Runs `script` in a realm with the prelude, settles its jobs and gives the
// log joined by commas (or the thrown text of the script).
std::string run(const std::string& script) {
  // Declared outside the lambda, which fills it by reference, so the text outlives the realm: the
  // realm is destroyed when the lambda ends, and nothing that points into it may be returned.
  std::string out;
  js_test::on_engine_stack([&] {
    // A new realm for each call keeps scripts apart. The tables declare names such as ctl, s and r
    // with let again and again, which would clash if two scripts shared one global scope.
    Realm r;
    js::Completion c = js::run_streams_prelude(r.vm);
    // A failing prelude is turned into the result text instead of stopping the test program, so
    // the caller's EXPECT_EQ prints the reason next to the text it wanted.
    if (c.thrown) {
      out = "prelude threw " + c.value.to_string();
      return;
    }
    // The script goes on the realm's code vector after the prelude, as a
    // page's scripts do.
    auto program = js::parse_program(script);
    // ASSERT_TRUE returns from the function it stands in and needs that function to return void,
    // so it works in this lambda but would not compile directly in run. After a parse error the
    // lambda ends with out still empty. No expected text here is empty, so the caller's comparison
    // fails as well.
    ASSERT_TRUE(program) << program.error();
    // Read before compiling, because compile_program adds the script's code behind what the vector
    // already holds. The old size is therefore the index of the script's first instruction, and
    // entering there does not run the prelude a second time.
    const uint64_t start = r.vm.compiler.size();
    (void)r.vm.compiler.compile_program(*program, true, true);
    // The script's completion overwrites the prelude's in c, which was already checked above. Only
    // what the script itself throws synchronously ends up here; a rejected promise shows only if
    // the script logs it.
    r.with_log([&] { c = js::enter_interpreter(r.vm, r.vm.compiler.code, start, {}, js::Env::new_root()); });
    // Must come between running the script and reading the log: then and catch callbacks and
    // setTimeout timers log only once their jobs run. It runs after a throwing script too.
    r.settle();
    // A throw replaces the log, it is not added to it, so whatever the script logged before
    // throwing is lost. Scripts that expect an exception therefore catch it themselves and log its
    // name or message.
    out = c.thrown ? "threw " + c.value.to_string() : r.joined();
  });
  return out;
}

// Logs each read's outcome as value/done or "rejected reason".
constexpr const char* kReadLog =
    "function show(p, tag) { return p.then(r => log(tag + ':' + (r.done ? 'done' : String(r.value))),"
    "                                      e => log(tag + ':rejected ' + (e && e.message || e))); }";

// One table row. The loops below put a helper's source in front of script where the table needs
// one, so script must not declare a let or const with the helper's name (show or chunks).
struct Case {
  const char* name;
  const char* script;
  // The whole log, entries joined by commas in the order they were logged, so it pins the order of
  // callbacks as well as their values. Several arguments to one log call are joined by spaces. One
  // entry holding 'a,b' looks the same as two entries a and b.
  const char* want;
};

// Logs made directly by a script come before those made through show, since a then callback runs
// as a job after the script's last statement. That is why 'started 1' precedes '1:a', and why
// 'cancel enough', logged inside the cancel call, precedes 'r:done'.
TEST(ReadableStream, ReadCloseErrorAndCancelTable) {
  // With no strategy the high water mark is 1 and each chunk weighs 1, so desiredSize goes from 1
  // to 0 after one enqueue, and it is null once the stream has errored. The long queue holds 0 to
  // 4999, whose sum is 4999 * 5000 / 2 = 12497500. In the case with start's promise, two reads
  // wait while pulls stays 0; resolving start allows one pull, which serves read 1, and read 2 is
  // served only after resolvePull lets the second pull happen.
  const Case cases[] = {
      {"start runs at construction and close keeps queued chunks",
       "let started = 0; const s = new ReadableStream({start(c) { started++; c.enqueue('a'); c.close(); }});"
       "log('started ' + started); const r = s.getReader(); show(r.read(), 1); show(r.read(), 2);",
       "started 1,1:a,2:done"},
      {"pull gives one chunk per read",
       "let n = 0; const r = new ReadableStream({pull(c) { c.enqueue(++n); if (n == 3) c.close(); }}).getReader();"
       "show(r.read(), 'a'); show(r.read(), 'b'); show(r.read(), 'c'); show(r.read(), 'd');",
       "a:1,b:2,c:3,d:done"},
      {"error drops the queue and rejects later reads",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "ctl.enqueue(1); ctl.enqueue(2); ctl.error('bad'); show(r.read(), 1); show(r.read(), 2);"
       "r.closed.catch(e => log('closed ' + e));",
       "1:rejected bad,2:rejected bad,closed bad"},
      {"cancel drops the queue and calls the source's cancel",
       "let ctl; const s = new ReadableStream({start(c) { ctl = c; c.enqueue(1); }, cancel(why) { log('cancel ' + why); }});"
       "s.cancel('enough').then(() => log('cancelled')); show(s.getReader().read(), 'r');",
       "cancel enough,r:done,cancelled"},
      {"pull waits for its promise and starts after start's promise",
       "let resolveStart, pulls = 0, resolvePull; const s = new ReadableStream({"
       "  start() { return new Promise(r => resolveStart = r); },"
       "  pull(c) { pulls++; c.enqueue(pulls); return new Promise(r => resolvePull = r); }});"
       "const r = s.getReader(); show(r.read(), 1); show(r.read(), 2); log('before start ' + pulls);"
       "resolveStart(); setTimeout(() => { log('after start ' + pulls); resolvePull();"
       "  setTimeout(() => log('after pull ' + pulls), 0); }, 0);",
       "before start 0,1:1,after start 1,2:2,after pull 2"},
      {"a long queue hands out every chunk in order",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "for (let i = 0; i < 5000; i++) ctl.enqueue(i); ctl.close(); let sum = 0, next = 0, ordered = true;"
       "function pump() { return r.read().then(x => { if (x.done) { log(sum + ' ' + ordered); return; }"
       "  ordered = ordered && x.value === next++; sum += x.value; return pump(); }); } pump();",
       "12497500 true"},
      {"a source cancel that rejects rejects cancel",
       "const s = new ReadableStream({cancel() { return Promise.reject('no'); }});"
       "s.cancel().catch(e => log('cancel ' + e));",
       "cancel no"},
      {"enqueue and close after close throw",
       "let ctl; new ReadableStream({start(c) { ctl = c; }}); ctl.close();"
       "try { ctl.enqueue(1); } catch (e) { log(e.name + ': ' + e.message); }"
       "try { ctl.close(); } catch (e) { log(e.name); }",
       "TypeError: Cannot enqueue a chunk into a closed stream,TypeError"},
      {"a start that throws makes the constructor throw",
       "try { new ReadableStream({start() { throw 'nope'; }}); } catch (e) { log('threw ' + e); }", "threw nope"},
      {"a pull that throws errors the stream",
       "const r = new ReadableStream({pull() { throw 'p'; }}).getReader(); show(r.read(), 1); show(r.read(), 2);",
       "1:rejected p,2:rejected p"},
      {"desiredSize follows the queue and locked follows the reader",
       "let ctl; const s = new ReadableStream({start(c) { ctl = c; }});"
       "log(ctl.desiredSize); ctl.enqueue(1); log(ctl.desiredSize); log(s.locked); const r = s.getReader();"
       "log(s.locked); try { s.getReader(); } catch (e) { log(e.message); } r.releaseLock(); log(s.locked);"
       "ctl.error(1); log(ctl.desiredSize);",
       "1,0,false,true,ReadableStream is locked to a reader,false,null"},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and the row's name is printed with it.
  // The std::string conversion is needed because two char pointers cannot be added.
  for (const Case& c : cases) EXPECT_EQ(run(std::string(kReadLog) + c.script), c.want) << c.name;
}

// Reads that find no chunk are kept in order, and each later enqueue settles the oldest: with
// reads 1 and 2 waiting, 'a' goes to 1 and 'b' to 2. A close answers the waiting reads with done,
// an error rejects them with its reason, and a cancel through the reader also ends them with done.
TEST(ReadableStream, ReadsOfAnEmptyOpenStreamWait) {
  // In the row that closes with reads waiting, closed.then is attached after ctl.close(), so its
  // callback is queued behind those of the two reads and 'closed' comes last. In the later-job row
  // the enqueue runs after the script's last statement, so the chunk can reach the read only if
  // the stream still remembers it.
  const Case cases[] = {
      {"read before enqueue",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "show(r.read(), 1); log('waiting'); ctl.enqueue('x');",
       "waiting,1:x"},
      {"two reads then two enqueues settle in order",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "show(r.read(), 1); show(r.read(), 2); ctl.enqueue('a'); ctl.enqueue('b');",
       "1:a,2:b"},
      {"close with reads waiting gives each done",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "show(r.read(), 1); show(r.read(), 2); ctl.close(); r.closed.then(() => log('closed'));",
       "1:done,2:done,closed"},
      {"error with a read waiting rejects it",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "show(r.read(), 1); ctl.error('e');",
       "1:rejected e"},
      {"an enqueue from a later job reaches the waiting read",
       "let ctl; const r = new ReadableStream({start(c) { ctl = c; }}).getReader();"
       "show(r.read(), 1); Promise.resolve().then(() => ctl.enqueue('late'));",
       "1:late"},
      {"a stream made without a source waits rather than ending",
       "const s = new ReadableStream(); const r = s.getReader(); show(r.read(), 1); log('pending');"
       "r.cancel().then(() => log('cancelled'));",
       "pending,1:done,cancelled"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(std::string(kReadLog) + c.script), c.want) << c.name;
}

// Releasing must also take the pending read out of the stream's waiting list. If it stayed there,
// the later enqueue('x') would go to the released reader, and the new reader's read would never
// log new:x.
TEST(ReadableStream, ReleaseLockRejectsWaitingReadsAndFreesTheStream) {
  // The second releaseLock must do nothing: if it threw, the result would be the thrown text
  // instead of this log. 'locked false' is first because it is logged directly, while the
  // rejections arrive as jobs in the order the reads were made.
  EXPECT_EQ(run(std::string(kReadLog) +
                "let ctl; const s = new ReadableStream({start(c) { ctl = c; }}); const r = s.getReader();"
                "show(r.read(), 'pending'); r.releaseLock(); r.releaseLock(); log('locked ' + s.locked);"
                "show(r.read(), 'old'); const r2 = s.getReader(); show(r2.read(), 'new'); ctl.enqueue('x');"
                "r.closed.catch(e => log('old closed ' + e.name));"),
            "locked false,pending:rejected This readable stream reader has been released,"
            "old:rejected This readable stream reader has been released,new:x,old closed TypeError");
  // A reader whose stream was replaced by a number still releases quietly.
  EXPECT_EQ(run("const r = new ReadableStream().getReader(); r.__rs_stream = 5; log(String(r.releaseLock()));"),
            "undefined");
}

// The bytes 255 and 128 are not valid UTF-8 where they stand, so a body that passed through text
// on its way to the reader would come out changed. The 0 also shows that the body does not end at
// a zero byte.
TEST(ReadableStream, ResponseBodyIsOneUint8ArrayChunkThenDone) {
  // b.text() is called while the reader holds the body, so it rejects with a TypeError. Its entry
  // falls between the two reads because the second read starts only inside the first one's
  // callback.
  EXPECT_EQ(run("const b = new Response(new Uint8Array([0, 255, 128, 10])); const r = b.body.getReader();"
                "r.read().then(c => { log((c.value instanceof Uint8Array) + ' ' + Array.from(c.value).join('.') + ' ' +"
                "  b.bodyUsed); return r.read(); }).then(c => log('done ' + c.done));"
                "b.text().catch(e => log('text ' + e.name));"),
            "true 0.255.128.10 true,text TypeError,done true");
}

// A Response over a script's stream: the stream is its body, read whole by
// a body reader (its chunks joined, its error passed on), and clone() tees
// it, the first branch handing out each chunk itself and the second a
// structured clone.
TEST(ReadableStream, ResponseOverAScriptStreamReadsAndTeesIt) {
  // Builds a stream that is already closed with its chunks queued, so a reader gets them and then
  // done without any pull. Text parts become UTF-8 Uint8Arrays; other parts are queued untouched,
  // which lets a row feed in a Uint16Array or check that a chunk keeps its identity.
  constexpr const char* kChunks =
      "function chunks(...parts) { return new ReadableStream({start(c) {"
      "  for (const p of parts) c.enqueue(typeof p === 'string' ? new TextEncoder().encode(p) : p); c.close(); }}); }";
  // In the row with three readers, json starts first but logs last, because its stream has two
  // chunks to read and the others have one. 'blob a/b1' is the lower-cased type a/b followed by
  // the size 1. In the cancel row the source's cancel runs once, with an array of both reasons
  // joined by the script as one+two, and the first branch's cancel promise stays pending until the
  // second branch is cancelled too.
  const Case cases[] = {
      {"the stream is the body and has no type",
       "const s = chunks('h', 'i!'); const r = new Response(s);"
       "log(r.body === s); log(String(r.headers.get('content-type'))); log(r.bodyUsed);"
       "r.text().then(t => log(t + ' ' + r.bodyUsed));",
       "true,null,false,hi! true"},
      {"every reader gathers the whole stream",
       "new Response(chunks('{\"a\":', '2}')).json().then(j => log('json ' + j.a));"
       "new Response(chunks('ab')).arrayBuffer().then(b => log('bytes ' + b.byteLength));"
       "new Response(chunks('x'), {headers: {'Content-Type': 'A/B'}}).blob().then(b => log('blob ' + b.type + b.size));",
       "bytes 2,blob a/b1,json 2"},
      {"the stream's error, from start or pull, rejects the reader with it",
       "const boom = new Error('boom');"
       "new Response(new ReadableStream({start(c) { c.error(boom); }})).text().catch(e => log('start ' + (e === boom)));"
       "new Response(new ReadableStream({pull(c) { c.error(boom); }})).text().catch(e => log('pull ' + (e === boom)));",
       "start true,pull true"},
      {"a chunk that is no Uint8Array rejects with a TypeError",
       "new Response(chunks(new Uint16Array([1]))).text().catch(e => log(e.name));"
       "new Response(new ReadableStream({start(c) { c.enqueue('text'); c.close(); }})).text().catch(e => log(e.name));",
       "TypeError,TypeError"},
      {"a locked or read stream is no body, nor is a second read",
       "const held = chunks('x'); held.getReader();"
       "try { new Response(held); } catch (e) { log('locked ' + e.name); }"
       "const read = chunks('x'); read.getReader().read(); try { new Response(read); } catch (e) { log('read ' + e.name); }"
       "const r = new Response(chunks('y')); r.text(); r.text().catch(e => log('again ' + e.name));"
       "try { new Response(chunks('z'), {status: 204}); } catch (e) { log('204 ' + e.name); }",
       "locked TypeError,read TypeError,204 TypeError,again TypeError"},
      {"clone tees: the chunk itself first, a copy of its kind second",
       "const chunk = new Uint8Array([1, 2]); const r = new Response(chunks(chunk)); const c = r.clone();"
       "r.body.getReader().read().then(x => { log(x.value === chunk); return c.body.getReader().read(); })"
       "  .then(x => log((x.value !== chunk) + ' ' + (x.value instanceof Uint8Array) + ' ' + Array.from(x.value).join('.')));",
       "true,true true 1.2"},
      {"both branches read whole, in either order",
       "const r = new Response(chunks('ab', 'c')); const c = r.clone(); const d = c.clone();"
       "d.text().then(t => log('d ' + t)).then(() => c.text()).then(t => log('c ' + t)).then(() => r.text())"
       "  .then(t => log('r ' + t));",
       "d abc,c abc,r abc"},
      {"the stream is cancelled once both branches are, with both reasons",
       "const r = new Response(new ReadableStream({cancel(why) { log('source ' + why.join('+')); }}));"
       "const c = r.clone(); r.body.cancel('one').then(() => log('first settled'));"
       "log('after one'); c.body.cancel('two').then(() => log('second settled'));",
       "after one,source one+two,first settled,second settled"},
      {"an error reaches both branches",
       "let ctl; const r = new Response(new ReadableStream({start(c) { ctl = c; }})); const c = r.clone();"
       "r.text().catch(e => log('r ' + e)); c.text().catch(e => log('c ' + e)); ctl.error('gone');",
       "r gone,c gone"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(std::string(kChunks) + c.script), c.want) << c.name;
}

// Closing the writer runs flush before the readable side ends, so the chunk it enqueues is still
// delivered: read 3 gets '!' and only read 4 gets done. Read 1 is made before the writes and read
// 2 after them, so both a waiting read and one made later are covered.
TEST(StreamsPrelude, TransformStreamDeliversWritesToWaitingReads) {
  EXPECT_EQ(run(std::string(kReadLog) +
                "const t = new TransformStream({transform(chunk, c) { c.enqueue(chunk.toUpperCase()); },"
                "                              flush(c) { c.enqueue('!'); }});"
                "const w = t.writable.getWriter(); const r = t.readable.getReader();"
                "show(r.read(), 1); w.write('a'); w.write('b'); show(r.read(), 2); w.close(); show(r.read(), 3);"
                "show(r.read(), 4);"),
            "1:A,2:B,3:!,4:done");
  // Without a transform the chunks pass as they are; a throwing transform
  // errors the readable side and rejects the write.
  EXPECT_EQ(run(std::string(kReadLog) +
                "const t = new TransformStream(); const w = t.writable.getWriter();"
                "w.write(7); show(t.readable.getReader().read(), 'same');"
                "const bad = new TransformStream({transform() { throw 'no'; }}); const bw = bad.writable.getWriter();"
                "bw.write(1).catch(e => log('write ' + e)); show(bad.readable.getReader().read(), 'bad');"),
            "same:7,bad:rejected no,write no");
}

// Three writes waiting on start weigh 3 against the mark of 1; the close
// after them weighs nothing (Streams §5.5.4: the close sentinel's size is 0).
TEST(StreamsPrelude, WritableStreamChainsWritesAndStopsAfterAFailure) {
  // The desired size is 1 - 3 = -2 and is logged before the sink sees anything. The sink then gets
  // 1 and 2; the throw on 2 errors the stream, so 3 is never handed over and 'sink 3' is missing.
  // The closed promise, writes 2 and 3 and the close all reject with the same 'x', while write 1,
  // already finished, needs no catch.
  EXPECT_EQ(run("let n = 0; const w = new WritableStream({write(chunk) { log('sink ' + chunk); if (chunk == 2) throw 'x'; }})"
                ".getWriter(); w.write(1); w.write(2).catch(e => log('w2 ' + e)); w.write(3).catch(e => log('w3 ' + e));"
                "w.close().catch(e => log('close ' + e)); log(w.desiredSize); w.closed.catch(e => log('closed ' + e));"),
            "-2,sink 1,sink 2,closed x,w2 x,w3 x,close x");
}

// The decoder has to keep an unfinished sequence between writes. The first write gives 'a' and
// holds back C3; the second completes it with A9 to 'é' and holds back E2 82; the third adds AC to
// give '€'. The '|' after each chunk shows these borders, and closing adds no further chunk
// because nothing is held back by then.
TEST(StreamsPrelude, TextDecoderStreamJoinsSplitSequencesAndEncoderStreamEncodes) {
  // "é" (C3 A9) and "€" (E2 82 AC) split across chunks.
  EXPECT_EQ(run("const d = new TextDecoderStream(); log(d.encoding, d.fatal, d.ignoreBOM);"
                "const w = d.writable.getWriter(); const r = d.readable.getReader(); let text = '';"
                "w.write(new Uint8Array([0x61, 0xC3])); w.write(new Uint8Array([0xA9, 0xE2, 0x82])); w.write(new Uint8Array([0xAC]));"
                "w.close();"
                "function pump() { return r.read().then(c => { if (c.done) { log(text); return; } text += c.value + '|'; return pump(); }); }"
                "pump();"),
            "utf-8 false false,a|é|€|");
  // The doubled backslash leaves the escape for the script's parser, so the text written is 'hé'.
  // That is one byte for h (104) and two for é (C3 A9, that is 195 169), in a single chunk.
  EXPECT_EQ(run("const e = new TextEncoderStream(); const w = e.writable.getWriter(); w.write('h\\u00e9');"
                "e.readable.getReader().read().then(c => log(e.encoding, Array.from(c.value).join(' ')));"),
            "utf-8 104 195 169");
}

// The two built-in strategies and what the streams make of a size: the
// queue's total weighs each chunk, a bad size errors the stream.
TEST(StreamsPrelude, QueuingStrategiesWeighChunks) {
  // Desired size is the mark minus the weight still queued. By bytes, 10 - 4 - 3 = 3, and reading
  // the 4-byte chunk brings it to 10 - 3 = 7; by count with mark 0, two chunks give -2. In the
  // writable row neither write has finished, so both still count: 10 - 7 = 3. A bad size makes
  // enqueue throw directly, which is why the four error names come first, and the later reads
  // reject with the same kind of error.
  const Case cases[] = {
      {"members", "const b = new ByteLengthQueuingStrategy({highWaterMark: '8'}); const c = new CountQueuingStrategy({highWaterMark: 2});"
       "log(b.highWaterMark, b.size(new Uint8Array(5)), c.highWaterMark, c.size('x'), c.size.length, b.size.length,"
       "    b.size === new ByteLengthQueuingStrategy({highWaterMark: 0}).size, CountQueuingStrategy.name);",
       "8 5 2 1 0 1 true CountQueuingStrategy"},
      {"init checks", "for (const init of [undefined, null, {}, 'potato']) {"
       "  try { new CountQueuingStrategy(init); log('made'); } catch (e) { log(e.name); } }"
       "log(new CountQueuingStrategy({highWaterMark: NaN}).highWaterMark);",
       "TypeError,TypeError,TypeError,TypeError,NaN"},
      {"size never reads its this", "log(new ByteLengthQueuingStrategy({highWaterMark: 1}).size.call(null, {byteLength: 3}));"
       "try { new ByteLengthQueuingStrategy({highWaterMark: 1}).size(); } catch (e) { log(e.name); }",
       "3,TypeError"},
      {"readable desired size by bytes", "let c; const rs = new ReadableStream({start(x) { c = x; }}, new ByteLengthQueuingStrategy({highWaterMark: 10}));"
       "c.enqueue(new Uint8Array(4)); c.enqueue(new Uint8Array(3)); log(c.desiredSize);"
       "rs.getReader().read().then(r => log(r.value.length, c.desiredSize));",
       "3,4 7"},
      {"readable count strategy", "let c; new ReadableStream({start(x) { c = x; }}, new CountQueuingStrategy({highWaterMark: 0}));"
       "c.enqueue('a'); c.enqueue('b'); log(c.desiredSize);",
       "-2"},
      {"a size that throws or is no finite non-negative number errors the stream",
       "for (const size of [() => { throw new Error('boom'); }, () => -1, () => NaN, () => Infinity]) {"
       "  let c; const rs = new ReadableStream({start(x) { c = x; }}, {size});"
       "  try { c.enqueue('a'); log('kept'); } catch (e) { log(e.name); }"
       "  rs.getReader().read().catch(e => log('read ' + e.name)); }",
       "Error,RangeError,RangeError,RangeError,read Error,read RangeError,read RangeError,read RangeError"},
      {"a size that is no function", "try { new ReadableStream({}, {size: 5}); } catch (e) { log(e.name); }"
       "try { new WritableStream({}, {size: 5}); } catch (e) { log(e.name); }",
       "TypeError,TypeError"},
      {"writable desired size by bytes",
       "const w = new WritableStream({write() { return new Promise(() => {}); }}, new ByteLengthQueuingStrategy({highWaterMark: 10}))"
       ".getWriter(); w.write(new Uint8Array(4)); w.write(new Uint8Array(3)); log(w.desiredSize);",
       "3"},
  };
  // These scripts do their own logging, so no helper source is put in front of them.
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.want) << c.name;
}

}  // namespace streams_test
