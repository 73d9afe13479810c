// Structured clone, message ports, Blob, File and FileReader, and the text
// codecs: what scripts see of them, and the native codecs on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/web_data.h"
#include "logging_realm.h"
#include "script_outcome.h"

namespace web_data_test {

using js::Value;
using js_test::Realm;

// Copies byte for byte, so embedded zero bytes survive and an empty vector compares equal to an
// empty string.
std::string bytes_text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// ---- structured clone ----

TEST(StructuredClone, KeepsCyclesSharedPartsAndBuiltInKinds) {
  // Each pair is a script and the text its last expression must give. join() prints null and
  // undefined as nothing, which is why the row of primitives ends in two commas. In the RegExp row
  // lastIndex was 3 on the source and reads 0 on the clone, so test('xa') searches from the start
  // and finds the a at index 1. The last row shows that only enumerable properties are copied, and
  // as plain writable ones: h is missing and the assignment to c.r takes effect.
  js_test::expect_outcomes({
      {"var a = [1]; a.push(a); var c = structuredClone(a); [c !== a, c[1] === c, c[0]].join()", "true,true,1"},
      {"var o = {x: 1}; var c = structuredClone({p: o, q: o, r: [o]}); [c.p === c.q, c.r[0] === c.p, c.p !== o].join()",
       "true,true,true"},
      {"var d = structuredClone(new Date(5)); [d instanceof Date, d.getTime()].join()", "true,5"},
      {"var r = /a/g; r.lastIndex = 3; var c = structuredClone(r); [c.source, c.flags, c.lastIndex, c.test('xa')].join()",
       "a,g,0,true"},
      {"var m = structuredClone(new Map([[1, {v: 2}]])); [m instanceof Map, m.get(1).v, m.size].join()", "true,2,1"},
      {"var s = structuredClone(new Set(['a', 'b'])); [s.has('b'), s.size].join()", "true,2"},
      {"var e = structuredClone(new RangeError('bad')); [e.name, e.message].join()", "RangeError,bad"},
      // Holes stay holes (node gives the same).
      {"var c = structuredClone([1, , 3]); [c.length, 1 in c, c[2]].join()", "3,false,3"},
      {"[structuredClone(10n), structuredClone('s'), structuredClone(null), structuredClone()].join()", "10,s,,"},
      {"class K { constructor() { this.x = 1; } m() {} } var c = structuredClone(new K()); [c.x, typeof c.m].join()",
       "1,undefined"},
      {"var o = {a: 1}; Object.defineProperty(o, 'h', {value: 2, enumerable: false});"
       "Object.defineProperty(o, 'r', {value: 3, enumerable: true, writable: false});"
       "var c = structuredClone(o); c.r = 4; [c.a, 'h' in c, c.r].join()",
       "1,false,4"},
  });
}

TEST(StructuredClone, CopiesBinaryDataAndSharesBufferAcrossViews) {
  // The second script pins that two views of one buffer still overlap after cloning. v starts at
  // byte 2, so its first element is bytes 2 and 3 and holds 7. Writing 5 to c.w[2] changes the low
  // byte of c.v[0], which then reads 5, while the source's v[0] stays 7.
  js_test::expect_outcomes({
      {"var t = new Uint8Array([1, 2, 3]); var c = structuredClone(t); c[0] = 9; [t[0], c[0], c.length].join()",
       "1,9,3"},
      {"var b = new ArrayBuffer(8); var v = new Uint16Array(b, 2, 2); v[0] = 7;"
       "var c = structuredClone({v, w: new Uint8Array(b)}); c.w[2] = 5;"
       "[c.v.byteOffset, c.v.length, c.v[0], v[0]].join()",
       "2,2,5,7"},
      {"var c = structuredClone(new Float64Array([1.5])); [c instanceof Float64Array, c[0]].join()", "true,1.5"},
  });
}

// A transfer list moves ArrayBuffers: the clone holds their bytes, the views
// over them clone over that clone, the originals are detached; a buffer
// listed twice, detached or not a buffer is a DataCloneError (answers from
// Debian's chromium).
TEST(StructuredClone, TransfersArrayBuffers) {
  // After the transfer the source buffer and its view both report length 0, and u[1] is undefined,
  // hence the empty field after "0,0". A second transfer of ab fails because it is already
  // detached. Listing d twice fails too, and d.byteLength is still 2 afterwards: a refused list
  // detaches nothing. A list item of the wrong kind gives DataCloneError, while a transfer or
  // options value of the wrong kind gives TypeError. A resizable buffer keeps both its length 3
  // and its maximum 8.
  js_test::expect_outcomes({
      {"var t = f => { try { return String(f()); } catch (e) { return e.name; } }; var r = [];"
       " var ab = new ArrayBuffer(4); var u = new Uint8Array(ab); u[1] = 7;"
       " var c = structuredClone({ b: ab, v: u }, { transfer: [ab] });"
       " r.push(ab.byteLength, u.length, u[1], c.b.byteLength, c.v[1], c.v.buffer === c.b, c.b instanceof ArrayBuffer);"
       " r.push(t(() => structuredClone(ab, { transfer: [ab] })));"
       " var d = new ArrayBuffer(2); r.push(t(() => structuredClone(1, { transfer: [d, d] })), d.byteLength);"
       " r.push(t(() => structuredClone(1, { transfer: [{}] })), t(() => structuredClone(1, { transfer: 5 })),"
       " t(() => structuredClone(1, 5)));"
       " var g = new ArrayBuffer(3, { maxByteLength: 8 }); var h = structuredClone(g, { transfer: [g] });"
       " r.push(h.resizable, h.maxByteLength, h.byteLength, g.detached); r.join()",
       "0,0,,4,7,true,true,DataCloneError,DataCloneError,2,DataCloneError,TypeError,TypeError,true,8,3,true"},
  });
}

TEST(StructuredClone, RefusesFunctionsSymbolsAndDomHandles) {
  // X is the placeholder for the value under test. If the clone went through, the script would
  // yield 'cloned' and the comparison would fail with that text.
  const std::string probe = "; try { structuredClone(X); 'cloned' } catch (e) { e.name + ': ' + e.message + ' ' + e.code }";
  auto with = [&](const std::string& x) {
    // Works on a copy, so the probe keeps its placeholder for the next call. Only the first X is
    // replaced, so the template must not contain another one before it.
    std::string s = probe;
    return s.replace(s.find('X'), 1, x);
  };
  EXPECT_EQ(js_test::script_outcome(with("() => 1")), "DataCloneError: function could not be cloned 25");
  // Here the built-in is an array item and is refused; the last check of this test holds the same
  // function as an object property and gets the identical function back.
  EXPECT_EQ(js_test::script_outcome(with("[parseInt]")), "DataCloneError: function could not be cloned 25");
  EXPECT_EQ(js_test::script_outcome(with("Symbol('s')")), "DataCloneError: Symbol could not be cloned 25");
  // The refused value sits two objects deep: one bad part makes the whole clone fail, and the
  // message names that part and not the object around it.
  EXPECT_EQ(js_test::script_outcome(with("{a: {b: Symbol()}}")), "DataCloneError: Symbol could not be cloned 25");
  EXPECT_EQ(js_test::script_outcome(with("{p: Promise.resolve(1)}")), "DataCloneError: #<Promise> could not be cloned 25");
  js_test::on_engine_stack([] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<p>x</p>"));
    js::CloneMemo memo;
    // The node is built natively and wrapped in an array, so the refusal comes from a nested item.
    // structured_clone reports it through the Completion: thrown is set and value holds the error
    // object, whose message is read like any script property.
    js::Completion c = js::structured_clone(Value::new_array({Value::new_dom_node(doc, 0)}), memo);
    ASSERT_TRUE(c.thrown);
    EXPECT_EQ(js::get_member(c.value, "message").to_string(), "DOM handle could not be cloned");
  });
  // A built-in method as an object's property is shared, not refused.
  EXPECT_EQ(js_test::script_outcome("var c = structuredClone({f: parseInt}); c.f === parseInt"), "true");
}

TEST(StructuredClone, DeepChainsCloneWithoutNativeRecursion) {
  js_test::on_engine_stack([] {
    Realm r;
    // The source nests an empty array in 1,000,000 others. The loop steps inward until it meets
    // the one with length 0, so n equals the depth only if every level was copied. A clone that
    // used a native call per level would need a million stack frames here.
    EXPECT_EQ(r.eval("var a = []; for (var i = 0; i < 1000000; i++) a = [a];"
                     "var c = structuredClone(a), n = 0; while (c.length) { c = c[0]; n++; } n"),
              "1000000");
  });
}

// ---- message channels ----

TEST(MessageChannel, DeliversClonesInPostingOrderThroughTheLoop) {
  js_test::on_engine_stack([] {
    Realm r;
    // The clone is taken when postMessage runs, so setting sent.n to 99 afterwards does not show:
    // port2 still hears 1. Assigning onmessage is enough to start a port, while b.port1 uses
    // addEventListener and calls start() itself.
    r.eval("var a = new MessageChannel(), b = new MessageChannel();"
           "a.port2.onmessage = e => log('a:' + e.data.n + ':' + (e.target === a.port2));"
           "b.port1.addEventListener('message', e => log('b:' + e.data.n)); b.port1.start();"
           "var sent = {n: 1}; a.port1.postMessage(sent); b.port2.postMessage({n: 2}); a.port1.postMessage({n: 3});"
           "sent.n = 99; log('sync');");
    EXPECT_TRUE(r.settle());
    // 'sync' comes first because a post only queues the message. The two channels share one order:
    // b's message 2, posted between a's 1 and 3, is also delivered between them.
    EXPECT_EQ(r.joined(), "sync,a:1:true,b:2,a:3:true");
  });
}

// Channels of one name hear each other across the realms of a thread, never
// themselves; each receiver gets its own clone; a closed channel neither
// sends nor hears, and a value that cannot be cloned throws at the post.
TEST(BroadcastChannel, ReachesChannelsOfTheSameNameInOtherRealms) {
  js_test::on_engine_stack([] {
    Realm a;
    Realm b;
    a.eval("var mine = new BroadcastChannel('news'); mine.onmessage = e => log('a heard ' + e.data.n);"
           "var elsewhere = new BroadcastChannel('sports'); elsewhere.onmessage = () => log('wrong name');");
    // The loop that delivers belongs to one realm: the handlers reach their
    // own realm's channels through closures.
    b.eval("var [first, second] = (() => { const first = new BroadcastChannel('news'),"
           "  second = new BroadcastChannel('news');"
           "  first.onmessage = e => { log('b1 heard ' + e.data.n + ' ' + (e.target === first)); e.data.n = 0; };"
           "  second.addEventListener('message', e => log('b2 heard ' + e.data.n)); return [first, second]; })();"
           "var sent = {n: 1}; first.postMessage(sent); sent.n = 2;");
    // Posted after realm b's message, so it is heard second, by both channels of b. The first
    // handler sets e.data.n to 0 and the second still logs 3, which shows that receivers do not
    // share one clone.
    a.eval("mine.postMessage({n: 3});");
    EXPECT_TRUE(a.settle());
    // Settling realm a alone delivers to both realms, and the lines of b's handlers land in a's
    // log. The sender is missing from each round: 'first' does not hear 1 and 'mine' does not hear
    // 3.
    EXPECT_EQ(a.joined(), "a heard 1,b2 heard 1,b1 heard 3 true,b2 heard 3");
    a.log.clear();
    // Both failures are thrown by postMessage itself, so the script can catch them without running
    // the loop. Closing 'second' leaves 'first' open, as the next post shows.
    EXPECT_EQ(b.eval("second.close(); [(() => { try { second.postMessage(1); return 'sent' } catch (e) { return e.name } })(),"
                     " (() => { try { first.postMessage(() => 1); return 'sent' } catch (e) { return e.name } })(),"
                     " first.name].join()"),
              "InvalidStateError,DataCloneError,news");
    a.eval("mine.postMessage({n: 4});");
    EXPECT_TRUE(a.settle());
    EXPECT_EQ(a.joined(), "b1 heard 4 true");
  });
}

TEST(MessageChannel, ClosedPortsDropPostsAndQueuedMessagesStillArrive) {
  js_test::on_engine_stack([] {
    Realm r;
    // 'before' is already queued when port2 closes and still arrives; 'after' is posted to a
    // closed port and is dropped. Channel e only has a listener added, without start(), so its
    // message stays in the queue and nothing is logged for it yet.
    r.eval("var c = new MessageChannel(); c.port2.onmessage = e => log(e.data);"
           "c.port1.postMessage('before'); c.port2.close(); c.port1.postMessage('after');"
           "var f = e => log('twice ' + e.data); var d = new MessageChannel();"
           "d.port2.addEventListener('message', f); d.port2.addEventListener('message', f); d.port2.start(); d.port1.postMessage(1);"
           "var e = new MessageChannel(); e.port2.addEventListener('message', () => log('unstarted'));"
           "e.port1.postMessage(0);");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "before,twice 1,twice 1");
    r.log.clear();
    // The scripts use var, so e and d are still there in later eval calls. start() now releases
    // the message that has waited since the first script.
    r.eval("e.port2.start()");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "unstarted");
    r.log.clear();
    // With the listener gone, the post of 2 logs nothing. The post of a function throws at once,
    // so the only line left is the caught DataCloneError.
    r.eval("d.port2.removeEventListener('message', f); d.port1.postMessage(2);"
           "try { d.port1.postMessage(() => 1) } catch (e) { log(e.name) }");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "DataCloneError");
  });
}

// ---- Blob and File ----

TEST(Blob, BuildsSlicesAndReadsItsBytes) {
  js_test::on_engine_stack([] {
    Realm r;
    // The slices of 'abcde' show how the bounds resolve: -2 means 3 to 5 and gives 'de', an end
    // before the start gives an empty blob, an end of 100 stops at 5, and -100 to -4 becomes 0 to
    // 1, 'a'. Types are lowercased, and a slice without one has the empty type, which
    // JSON.stringify makes visible as "".
    r.eval("var b = new Blob(['ab', new Uint8Array([99])], {type: 'Text/Plain'});"
           "log(b.size, b.type, b instanceof Blob);"
           "b.text().then(t => log('text ' + t));"
           "var f = new Blob(['abcde']);"
           "for (var [s, e] of [[-2], [3, 1], [1, 100], [-100, -4]]) f.slice(s, e).text().then(t => log('[' + t + ']'));"
           "log(JSON.stringify(f.slice(1, 2).type), f.slice(0, 1, 'X/Y').type);"
           "f.arrayBuffer().then(a => log(a.byteLength)); f.bytes().then(u => log(u[4]));");
    EXPECT_TRUE(r.settle());
    // The two log calls in the script body come first, since text(), arrayBuffer() and bytes()
    // answer through promises. The last number is u[4], the code of 'e'.
    EXPECT_EQ(r.joined(), "3 text/plain true,\"\" x/y,text abc,[de],[],[bcde],[a],5,101");
  });
}

TEST(File, CarriesNameAndDates) {
  // With endings 'native' the six characters a, CR LF, b, CR, c shrink to five bytes, as CR LF and
  // the lone CR each become a single LF. The later rows pin that a clone is still a File with its
  // name, that any iterable can supply the parts, and that an error thrown while a part is turned
  // into text reaches the caller unchanged.
  js_test::expect_outcomes({
      // Without a lastModified the File is dated now (File API §4.1).
      {"var before = Date.now(); var f = new File(['x'], 'f.txt'); [f.name, f.webkitRelativePath === '',"
       " f.lastModified >= before && f.lastModified <= Date.now(), f.size, f instanceof Blob, f instanceof File].join()",
       "f.txt,true,true,1,true,true"},
      {"var f = new File(['a\\r\\nb\\rc'], 'n', {lastModified: 42, endings: 'native', type: 'A/B'});"
       "[f.lastModified, f.size, f.type].join()",
       "42,5,a/b"},
      {"var c = structuredClone(new File(['xyz'], 'k')); [c.name, c.size, c instanceof File].join()", "k,3,true"},
      {"var it = {*[Symbol.iterator]() { yield 'a'; yield new Blob(['b']); }}; new Blob(it).size", "2"},
      {"try { Blob([]); 'called' } catch (e) { e.name }", "TypeError"},
      {"try { new Blob([{toString() { throw new Error('no') }}]); 'built' } catch (e) { e.message }", "no"},
  });
}

// ---- FileReader ----

TEST(FileReader, ReadsInTwoTasksWithTheEventOrder) {
  js_test::on_engine_stack([] {
    Realm r;
    // readAsText only sets readyState to 1 and returns; the events come from the loop. readyState
    // is still 1 during loadstart and progress and is 2 by the time of load and loadend. The byte
    // 0xff is not valid UTF-8 and reads as U+FFFD.
    r.eval("var fr = new FileReader();"
           "for (var t of ['loadstart', 'progress', 'load', 'loadend', 'error', 'abort'])"
           "  fr.addEventListener(t, e => log(e.type + ':' + fr.readyState));"
           "fr.onload = () => log('result ' + fr.result);"
           "fr.readAsText(new Blob([new Uint8Array([0x68, 0x69, 0xff])])); log('sync ' + fr.readyState);");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "sync 1,loadstart:1,progress:1,result hi\xEF\xBF\xBD,load:2,loadend:2");
  });
}

TEST(FileReader, ResultsOfEachMode) {
  js_test::on_engine_stack([] {
    Realm r;
    // C3 A9 is one character in UTF-8, so the binary string has two units, 195 and 169, while the
    // text has one, 233. A data URL for a blob without a type falls back to
    // application/octet-stream. The value 42 is no Blob, and its failure arrives through onerror,
    // not as an exception from the call.
    r.eval("function read(mode, blob, show) { var fr = new FileReader(); fr.onload = () => log(show(fr.result));"
           "  fr.onerror = () => log(fr.error.name); fr[mode](blob); }"
           "var bytes = new Blob([new Uint8Array([0xC3, 0xA9])]);"
           "read('readAsBinaryString', bytes, s => [s.length, s.charCodeAt(0), s.charCodeAt(1)].join(' '));"
           "read('readAsText', bytes, s => s.length + ' ' + s.charCodeAt(0));"
           "read('readAsDataURL', new Blob(['hi']), s => s);"
           "read('readAsDataURL', new Blob([], {type: 'text/plain'}), s => s);"
           "read('readAsArrayBuffer', bytes, b => b.byteLength);"
           "read('readAsText', 42, s => s);");
    EXPECT_TRUE(r.settle());
    // The double comma is the end of the empty blob's data URL, which closes with its own comma,
    // followed by the separator of the log.
    EXPECT_EQ(r.joined(), "2 195 169,1 233,data:application/octet-stream;base64,aGk=,data:text/plain;base64,,2,"
                          "NotFoundError");
  });
}

TEST(FileReader, AbortEndsAReadInProgressAndOnlyClearsOtherwise) {
  js_test::on_engine_stack([] {
    Realm r;
    // The abort on a fresh reader changes nothing. The second readAsText throws because the first
    // is still in progress. Later the onloadstart handler aborts that read, and abort() fires its
    // events before it returns, so 'abort' and 'loadend' precede 'after abort' and the loadstart
    // listener logs last. load never fires.
    r.eval("var fr = new FileReader(); fr.abort(); log('fresh ' + fr.readyState + ' ' + fr.result);"
           "for (var t of ['loadstart', 'load', 'loadend', 'abort']) fr.addEventListener(t, e => log(e.type));"
           "fr.onloadstart = () => { fr.abort(); log('after abort ' + fr.readyState + ' ' + fr.result); };"
           "fr.readAsText(new Blob(['x']));"
           "try { fr.readAsText(new Blob(['y'])) } catch (e) { log(e.name) }");
    EXPECT_TRUE(r.settle());
    EXPECT_EQ(r.joined(), "fresh 0 null,InvalidStateError,abort,loadend,after abort 2 null,loadstart");
  });
}

// ---- codecs ----

TEST(Base64, DecodesTheForgivingDialect) {
  struct Case {
    const char* text;
    // nullopt means the text is refused; an empty string means it decodes to no bytes, as "Y"
    // does.
    std::optional<std::string> bytes;
  };
  // A single left-over character carries only six bits, too few for a byte, so "Y" gives nothing.
  // White space is skipped beyond ASCII: the escapes spell U+00A0, U+3000 and U+2028 in UTF-8. A
  // data character after '=' is refused, and so is a lone lead byte.
  const std::vector<Case> cases = {
      {"YQ", "a"}, {"YQ==", "a"}, {"YQ=====", "a"}, {"Y", ""}, {"", ""}, {" Y Q\t=\n= ", "a"},
      {"YW\xC2\xA0Jj\xE3\x80\x80", "abc"}, {"YWJj\xE2\x80\xA8", "abc"}, {"a=b", std::nullopt}, {"YQ*", std::nullopt},
      {"YWJjZGVmZ2hp", "abcdefghi"}, {"YWJjZGVmZ2hpag", "abcdefghij"}, {"\xC2", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::vector<uint8_t>> got = js::base64_decode(c.text);
    // Checked with ASSERT so that the line below never reads an expected string that is absent.
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    if (got) EXPECT_EQ(bytes_text(*got), *c.bytes) << c.text;
  }
  const std::vector<uint8_t> all = [] {
    std::vector<uint8_t> v;
    for (int i = 0; i < 256; ++i) v.push_back(static_cast<uint8_t>(i));
    return v;
  }();
  // 256 bytes are 85 groups of three and one byte over, so the round trip also covers a padded
  // tail.
  EXPECT_EQ(js::base64_decode(js::base64_encode(all)), all);
}

TEST(Base64, AtobAndBtoaThrowInvalidCharacterError) {
  // btoa takes one byte per character: 0xff is the last it accepts and U+0100 the first it
  // refuses. In the other direction atob('/w==') gives one character of code 255, not its two-byte
  // UTF-8 form.
  js_test::expect_outcomes({
      {"[atob('YQ'), atob('YQ=='), atob('Y').length, btoa('\\u00ff'), btoa('')].join()", "a,a,0,/w==,"},
      {"try { atob('a=b') } catch (e) { e.name + ' ' + e.message + ' ' + e.code }",
       "InvalidCharacterError atob: invalid base64 5"},
      {"try { btoa('\\u0100') } catch (e) { e.name + ' ' + e.message }",
       "InvalidCharacterError btoa: character out of latin1 range"},
      {"var s = atob('/w=='); [s.length, s.charCodeAt(0)].join()", "1,255"},
  });
}

TEST(DataUrl, DecodesStrictly) {
  struct Case {
    const char* url;
    const char* type;  // null: not decoded
    const char* body;
  };
  // A percent sign without two hex digits stays as text, so "%4a%4" gives "J%4". Every trailing
  // ";base64" is removed from the type, but only in lower case: ";BASE64" stays part of the type
  // and the body is taken literally. Scheme case matters too, and a URL without a comma is
  // refused.
  const std::vector<Case> cases = {
      {"data:,a%20b", "text/plain;charset=US-ASCII", "a b"},
      {"data:,100%", "text/plain;charset=US-ASCII", "100%"},
      {"data:,%4a%4", "text/plain;charset=US-ASCII", "J%4"},
      {"data:text/html;base64,PGI+", "text/html", "<b>"},
      {"data:text/html;base64;base64,PG\n I+", "text/html", "<b>"},
      {"data:;base64,YQ", "text/plain;charset=US-ASCII", "a"},
      {"data:Text/X;BASE64,YQ", "Text/X;BASE64", "YQ"},
      {"data:;base64,Y*Q", nullptr, nullptr},
      {"DATA:,x", nullptr, nullptr},
      {"data:x", nullptr, nullptr},
      {"data", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<js::DataUrl> got = js::decode_data_url(c.url);
    ASSERT_EQ(got.has_value(), c.type != nullptr) << c.url;
    // Refused rows have null for type and body, so the comparisons below must not run for them.
    if (!got) continue;
    EXPECT_EQ(got->media_type, c.type) << c.url;
    EXPECT_EQ(bytes_text(got->body), c.body) << c.url;
  }
}

std::string decode(js::TextCodec codec, std::string_view bytes, bool ignore_bom = false) {
  // A new state for each call keeps a half-read character of one case from leaking into the next.
  js::DecodeState state;
  std::string out;
  js::text_decode(codec, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, false, ignore_bom, state, out);
  return out;
}

TEST(TextDecoder, ReplacesEachMaximalSubpart) {
  using js::TextCodec;
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  // A valid prefix counts as one unit: F0 9F 98 gives a single U+FFFD. E0 cannot be followed by
  // 80, so the prefix ends after E0 and the two bytes left are stray, three in all. Some literals
  // are split because a hex escape would otherwise swallow the letter after it.
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBFhi", "hi"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xE0\x80\xAF", fffd + fffd + fffd},              // overlong: each byte alone
      {"\xF0\x9F\x98", fffd},                            // cut short at the end: one
      {"\xF0\x9F\x98" "a", fffd + "a"},
      {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},   // beyond U+10FFFF
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xE2\x82" "\xE2\x82\xAC", fffd + "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(TextCodec::Utf8, c.in), c.out) << c.in;
  EXPECT_EQ(decode(TextCodec::Utf8, "\xEF\xBB\xBFhi", true), "\xEF\xBB\xBFhi");
  // The explicit length 8 is needed because the text contains zero bytes. After the byte order
  // mark come 'a' and the pair D83D DE00, which joins to U+1F600.
  EXPECT_EQ(decode(TextCodec::Utf16Le, std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE", 8)), "a\xF0\x9F\x98\x80");
  // Big endian units: 'a', a low surrogate with no high one before it, a high surrogate followed
  // by 'b', and one odd byte at the end. The three faults give one U+FFFD each and 'b' is kept.
  EXPECT_EQ(decode(TextCodec::Utf16Be, std::string("\0a\xDC\x00\xD8\x00\0b\0", 9)), "a" + fffd + fffd + "b" + fffd);
}

TEST(TextDecoder, ScriptObjectsStreamAndReportTheirLabels) {
  // Labels are trimmed and matched without regard to case. In the streaming row the first call
  // gets only E2 and returns nothing; the byte waits in the decoder and the second call completes
  // the euro sign. The closing decode() has nothing left to report.
  js_test::expect_outcomes({
      {"[new TextDecoder().encoding, new TextDecoder(' UTF8 ').encoding, new TextDecoder('Latin1').encoding,"
       "new TextDecoder('utf-16').encoding, new TextDecoder('unicodeFFFE').encoding].join()",
       "utf-8,utf-8,latin1,utf-16le,utf-16be"},
      {"var d = new TextDecoder(); var u = new Uint8Array([0xE2, 0x82, 0xAC, 0x21]);"
       "[d.decode(u.subarray(0, 1), {stream: true}), d.decode(u.subarray(1), {stream: true}), d.decode()].join('|')",
       "|\xE2\x82\xAC!|"},
      {"var d = new TextDecoder('utf-8', {fatal: true, ignoreBOM: true});"
       "[d.fatal, d.ignoreBOM, d.decode(new Uint8Array([0xEF, 0xBB, 0xBF, 0xFF])).length, d.decode(), d.decode(undefined)]"
       ".join()",
       "true,true,2,,"},
      {"var d = new TextDecoder('utf-16le'); d.decode(new Uint8Array([0x3D, 0xD8, 0x00, 0xDE]).buffer)", "\xF0\x9F\x98\x80"},
  });
}

TEST(TextEncoder, EncodesScalarValues) {
  // encodeInto writes whole characters only. 'a' and 'é' take 1 + 2 of the 4 bytes, and the emoji
  // needs 4 where 1 is left, so it stops with read 2 and written 3. A lone surrogate is encoded as
  // U+FFFD, bytes 239 191 189.
  js_test::expect_outcomes({
      {"var e = new TextEncoder(); [e.encoding, e.encode().length, Array.from(e.encode('\\u00e9')).join(' ')].join()",
       "utf-8,0,195 169"},
      {"Array.from(new TextEncoder().encode('\\ud800')).join(' ')", "239 191 189"},
      {"var u = new Uint8Array(4); var r = new TextEncoder().encodeInto('a\\u00e9\\u{1F600}', u);"
       "[r.read, r.written, u[0], u[1]].join()",
       "2,3,97,195"},
  });
}

}  // namespace web_data_test
