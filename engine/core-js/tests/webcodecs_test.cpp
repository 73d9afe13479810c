// WebCodecs from scripts: the codec objects' key order and state table, the
// shared sequence ids, AudioData conversions and copies, the G.711 tables,
// the PCM encoder, the encoded chunks, VideoFrame layouts and the canvas
// conversion, the VP8 decoder over a real clip with its decoder bound, and
// ImageDecoder over PNG and an animated GIF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"
#include "js/buffers.h"
#include "js/object.h"
#include "js/webcodecs.h"
#include "logging_realm.h"
#include "media/vp8_ivf.h"

namespace webcodecs_test {

using js_test::Realm;

std::string data_path(const std::string& name) {
  // The root is fixed at build time, so the tests find their data from any working directory.
  return std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/webcodecs/" + name;
}

std::vector<uint8_t> file_bytes(const std::string& name) {
  auto file = base::read_file(data_path(name));
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
  // missing file is recorded as a failure and the caller goes on with no bytes.
  EXPECT_TRUE(file.has_value()) << name;
  if (!file) return {};
  return {file->begin(), file->end()};
}

// Runs `source` in a fresh realm (thread state reset as at page start) with
// its jobs settled; the log lines joined by ",".
std::string run(const std::string& source, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& bytes = {}) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The reset comes before the realm is made, so sequence ids and live decoders start afresh for
    // each script.
    js::webcodecs_reset();
    Realm realm;
    // Each named byte vector becomes a global ArrayBuffer before the script runs, which lets the
    // script use names such as f0 or gif directly.
    for (const auto& [name, b] : bytes) realm.vm.globals.insert_or_assign(js::BindingKey(name), js::array_buffer_from_bytes(b));
    const std::string result = realm.eval(source);
    realm.settle();
    // The value of a script that ran to its end is dropped, while a throw is added to the log.
    // That happens after settling, so it stands last, behind whatever the jobs logged.
    if (result.starts_with("threw ")) realm.log.push_back(result);
    out = realm.joined();
  });
  return out;
}

// Error display used by the scripts.
const std::string kPrelude = R"(
  function err(f) { try { f(); return 'ok'; } catch (e) { return e.name + ': ' + e.message; } }
  function cb() {}
)";

TEST(WebCodecsCodecObject, KeysInOrderAndOnlyPublicOnesEnumerated) {
  // The log shows the order in which the properties were created. reset() on this decoder also
  // writes encodeQueueSize, a key it did not have before, so the key is appended at the end and
  // later counts of the keys come out one higher.
  EXPECT_EQ(run(kPrelude + R"(
    const d = new AudioDecoder({output: cb, error: cb});
    log(Object.keys(d).join(' '));
    d.reset();
    log(Object.keys(d).join(' '));
  )"),
            "state decodeQueueSize configure decode flush reset close,"
            "state decodeQueueSize configure decode flush reset close encodeQueueSize");
  std::vector<std::string> keys;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm("new VideoEncoder({output: () => 1, error: parseInt})");
    ASSERT_TRUE(r.ok) << r.error;
    // Reads the property table natively, where the "__wc_" slots sit among the public keys.
    // Object.keys leaves these slots out, so only this view can pin their position.
    for (const auto& [key, _] : r.value.props()->entries) keys.push_back(key);
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"__wc_kind", "state", "encodeQueueSize", "__wc_output", "__wc_error",
                                            "configure", "encode", "flush", "reset", "close"}));
}

TEST(WebCodecsCodecObject, ConstructorNeedsTwoPlainCallbacks) {
  // Each of the first four inits must fail with the one shared message: no init, a missing
  // callback, a number, and a bound function. Arrow functions and built-ins such as parseInt are
  // accepted.
  EXPECT_EQ(run(kPrelude + R"(
    const m = 'TypeError: AudioDecoder: output and error callbacks are required';
    for (const init of [undefined, {output: cb}, {output: 3, error: cb}, {output: cb.bind(null), error: cb}])
      log(err(() => new AudioDecoder(init)) === m);
    log(err(() => new VideoDecoder({output: () => 0, error: parseInt})));
  )"),
            "true,true,true,true,ok");
}

TEST(WebCodecsCodecObject, StateTable) {
  // A failed configure leaves the state as it was, 'unconfigured' here. Codec names are matched by
  // exact case, and 1.5 channels are accepted. reset() goes back to 'unconfigured' but does not
  // reopen a closed codec. flush() reports through its promise even when closed, so both flush
  // lines come after all the others, although the first flush is the second statement of the
  // script.
  EXPECT_EQ(run(kPrelude + R"(
    const d = new AudioDecoder({output: cb, error: cb});
    d.flush().then(v => log('flushed ' + v));
    log(err(() => d.decode({})));
    log(err(() => d.configure({codec: 'pcm-f32', sampleRate: 0, numberOfChannels: 1})), d.state);
    log(err(() => d.configure({codec: 'PCM-S16', sampleRate: 8000, numberOfChannels: 1})));
    d.configure({codec: 'pcm-s16', sampleRate: 8000, numberOfChannels: 1.5});
    log(d.state);
    d.reset();
    log(d.state, err(() => d.decode({})));
    d.close();
    d.reset();
    log(d.state, err(() => d.configure({codec: 'pcm-s16', sampleRate: 8000, numberOfChannels: 1})));
    d.flush().catch(e => log(e.name + ': ' + e.message));
    const e = new AudioEncoder({output: cb, error: cb});
    log(err(() => e.encode({})), err(() => e.configure({codec: 'ulaw'})), err(() => e.configure()));
    e.configure({codec: 'pcm-s16'});
    log(err(() => e.encode({format: 'bogus'})));
    const v = new VideoEncoder({output: cb, error: cb});
    log(err(() => v.configure({codec: 'vp8'})), err(() => v.encode()), v.state);
  )"),
            "InvalidStateError: decode: decoder is not configured,"
            "NotSupportedError: configure: unsupported audio config pcm-f32 unconfigured,"
            "NotSupportedError: configure: unsupported audio config PCM-S16,"
            "configured,"
            "unconfigured InvalidStateError: decode: decoder is not configured,"
            "closed InvalidStateError: configure: decoder is closed,"
            "InvalidStateError: encode: encoder is not configured "
            "NotSupportedError: configure: unsupported audio encode ulaw "
            "NotSupportedError: configure: unsupported audio encode undefined,"
            "TypeError: encode: argument is not an AudioData,"
            "NotSupportedError: configure: no video encoder for vp8 "
            "InvalidStateError: encode: encoder is not configured unconfigured,"
            "flushed undefined,InvalidStateError: flush: codec is closed");
}

TEST(WebCodecsCodecObject, SequenceIdsAreSharedFreshAndOutOfScriptsReach) {
  std::vector<double> ids;
  std::string script_view;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // Without this reset the ids would carry on from earlier tests, and the exact numbers below
    // could not be checked.
    js::webcodecs_reset();
    js::EvalResult r = js::eval_in_fresh_realm(R"(
      const v = new VideoDecoder({output() {}, error() {}});
      const a = new AudioEncoder({output() {}, error() {}});
      v.configure({codec: 'vp8'});
      a.configure({codec: 'pcm-u8'});
      v.configure({codec: 'vp8'});
      v.__wc_seq_id = 99;
      [a, v, String(v.__wc_seq_id) + ' ' + JSON.stringify(a)]
    )");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& items = r.value.array_data()->items;
    // Native lookup reaches the engine's slot. The ids are handed out per configure call across
    // all codecs: v gets 1, a gets 2, v gets 3 on its second call, so the pair [a, v] reads 2, 3.
    // The 99 that the script wrote to v is not seen here.
    for (size_t i = 0; i < 2; ++i) ids.push_back(js::get_own(items[i], "__wc_seq_id").value_or(js::Value()).to_number());
    script_view = items[2].to_string();
  });
  EXPECT_EQ(ids, (std::vector<double>{2, 3}));
  // The slots stay the engine's: script reads and writes reach keys of its own.
  EXPECT_EQ(script_view, "99 {\"state\":\"configured\",\"encodeQueueSize\":0}");
}

TEST(WebCodecsAudioData, ConversionsRoundAndClamp) {
  // Samples pass through a range of -1 to 1. For s16 the factor is 32768, so 0.5 gives 16384 and
  // 1.0 would give 32768 and is clamped to 32767. For u8 it is 128 around a midpoint of 128: -0.25
  // gives 96, and 1.0 gives 256, clamped to 255. NaN becomes 0 in both. Going from s16 to s32
  // multiplies by 65536, so 3 gives 196608. An unknown target format falls back to the data's own,
  // which is why the last copy returns the second frame unchanged.
  EXPECT_EQ(run(kPrelude + R"(
    function data(format, frames, channels, arr) {
      return new AudioData({format, sampleRate: 48000, numberOfFrames: frames, numberOfChannels: channels,
                            timestamp: 0, data: arr});
    }
    function copy(d, opts, View, n) { const out = new View(n); d.copyTo(out, opts); return Array.from(out).join(' '); }
    const f = data('f32', 5, 1, new Float32Array([0.5, 1.0, -1.0, NaN, -0.25]));
    log(copy(f, {format: 's16'}, Int16Array, 5));
    log(copy(f, {format: 'u8'}, Uint8Array, 5));
    const u = data('u8', 3, 1, new Uint8Array([0, 128, 255]));
    log(copy(u, {format: 'f32'}, Float32Array, 3));
    const back = data('f32', 3, 1, new Float32Array([-1, 0, 0.9921875]));
    log(copy(back, {format: 'u8'}, Uint8Array, 3));
    const s = data('s16', 2, 2, new Int16Array([1, -32768, 3, 16384]));
    log(copy(s, {format: 'f32-planar', planeIndex: 1}, Float32Array, 2));
    log(copy(s, {format: 's32'}, Int32Array, 4));
    log(copy(s, {format: 'nonsense', frameOffset: 1}, Int16Array, 2));
  )"),
            "16384 32767 -32768 0 -8192,192 255 0 0 96,-1 0 0.9921875,0 128 255,-1 0.5,"
            "65536 -2147483648 196608 1073741824,3 16384");
}

// copyTo checks its arguments before it writes: the destination that is one float short still
// holds its 9s after the error. A closed AudioData keeps its keys but loses its format, a second
// close() does nothing, and a clone taken earlier stays usable.
TEST(WebCodecsAudioData, PlanesOffsetsCountsAndRoom) {
  // Planar data keeps channel after channel, so plane 1 is 5 to 8; the interleaved format has a
  // single plane, and index 1 is out of range for it. From frame 1 only three frames are left, so
  // a count of 10 copies 2, 3, 4 and leaves the last 9. An offset of 4 is just past the end and
  // copies nothing, which works even without a destination. The duration is 4 frames at 8000 Hz,
  // 500 microseconds. Counts are truncated: 0.5 channels is 0 and fails, while 1.9 is 1, so three
  // s16 frames need 6 bytes and 5 are too few.
  EXPECT_EQ(run(kPrelude + R"(
    const p = new AudioData({format: 'f32-planar', sampleRate: 8000, numberOfFrames: 4, numberOfChannels: 2,
                             data: new Float32Array([1, 2, 3, 4, 5, 6, 7, 8])});
    const out = new Float32Array(4);
    p.copyTo(out, {planeIndex: 1});
    log(Array.from(out).join(' '));
    log(err(() => p.copyTo(out, {planeIndex: 2})), err(() => p.copyTo(out, {planeIndex: 1, format: 'f32'})));
    const two = new Float32Array(4).fill(9);
    p.copyTo(two, {planeIndex: 0, frameOffset: 1, frameCount: 10});
    log(Array.from(two).join(' '), p.allocationSize({frameOffset: 1, frameCount: 10}));
    log(err(() => p.copyTo(undefined, {frameOffset: 4})), err(() => p.copyTo(out, {frameOffset: 5})));
    const small = new Float32Array(3).fill(9);
    log(err(() => p.copyTo(small, {})), Array.from(small).join(' '));
    log(p.allocationSize({format: 's16'}), p.allocationSize({format: 'u8-planar'}), p.duration);
    const c = p.clone();
    p.close();
    p.close();
    log(p.format, err(() => p.clone()), err(() => p.allocationSize()), c.numberOfFrames, Object.keys(p).length);
    log(err(() => new AudioData({format: '-planar', sampleRate: 1, numberOfChannels: 1, data: new Uint8Array(1)})),
        err(() => new AudioData({format: 'u8', sampleRate: NaN, numberOfChannels: 1, data: new Uint8Array(1)})),
        err(() => new AudioData({format: 'u8', sampleRate: 1, numberOfChannels: 0.5, data: new Uint8Array(1)})),
        err(() => new AudioData({format: 'u8', sampleRate: 1, numberOfChannels: 1, data: 5})),
        err(() => new AudioData({format: 's16', sampleRate: 1, numberOfFrames: 3, numberOfChannels: 1.9,
                                 data: new Uint8Array(5)})),
        new AudioData({format: 'u8', sampleRate: 1, numberOfFrames: -3, numberOfChannels: 1,
                       data: new Uint8Array(0)}).duration);
  )"),
            "5 6 7 8,"
            "TypeError: copyTo: planeIndex out of range TypeError: copyTo: planeIndex out of range,"
            "2 3 4 9 40,"
            "ok TypeError: copyTo: frameOffset out of range,"
            "TypeError: copyTo: destination is too small 9 9 9,"
            "16 4 500,"
            "null InvalidStateError: clone: AudioData is closed "
            "InvalidStateError: allocationSize: AudioData is closed 4 12,"
            "TypeError: AudioData: unrecognised format "
            "TypeError: AudioData: sampleRate and numberOfChannels must be positive "
            "TypeError: AudioData: sampleRate and numberOfChannels must be positive "
            "TypeError: AudioData: data is not a BufferSource "
            "TypeError: AudioData: data is smaller than the described layout 0");
}

TEST(WebCodecsAudioData, RewrittenCountsNeverReadPastTheData) {
  // numberOfFrames is a plain property that scripts can overwrite, so copyTo and encode must
  // compare the layout with the bytes really held; here there are 4 bytes against a claimed 1e12
  // frames. In the constructor case 2^62 frames of 8 channels at 4 bytes come to 2^67, which wraps
  // to 0 in 64-bit arithmetic and would then seem to fit into 4 bytes.
  EXPECT_EQ(run(kPrelude + R"(
    const d = new AudioData({format: 's16', sampleRate: 8000, numberOfFrames: 2, numberOfChannels: 1,
                             data: new Int16Array([1, 2])});
    d.numberOfFrames = 1e12;
    log(err(() => d.copyTo(new Int16Array(4), {format: 'f32'})));
    const e = new AudioEncoder({output: cb, error: cb});
    e.configure({codec: 'pcm-s16'});
    log(err(() => e.encode(d)));
    log(err(() => new AudioData({format: 'f32', sampleRate: 1, numberOfFrames: 2 ** 62, numberOfChannels: 8,
                                 data: new Uint8Array(4)})));
  )"),
            "TypeError: copyTo: AudioData layout exceeds its data,"
            "TypeError: encode: AudioData layout exceeds its data,"
            "TypeError: AudioData: data is smaller than the described layout");
}

TEST(WebCodecsG711, TablesFollowTheStandard) {
  const std::vector<std::pair<uint8_t, int16_t>> mu = {{0x00, -32124}, {0x80, 32124}, {0xFF, 0}, {0x7F, 0}};
  // The byte is printed as an int, since a uint8_t would be streamed as a character. Mu-law has
  // two codes for zero, 0xFF and 0x7F.
  for (auto [b, v] : mu) EXPECT_EQ(js::mulaw_expand(b), v) << int(b);
  const std::vector<std::pair<uint8_t, int16_t>> a = {{0xD5, 8},     {0x55, -8},     {0x80, 5504},
                                                      {0x00, -5504}, {0xAA, 32256}, {0x2A, -32256}};
  for (auto [b, v] : a) EXPECT_EQ(js::alaw_to_linear16(b), v) << int(b);
  // The top bit is the sign in both laws, so flipping it must negate the value. The loop covers
  // all 256 codes, which the few exact values above do not.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(js::alaw_expand(uint8_t(b)), -js::alaw_expand(uint8_t(b ^ 0x80)));
    EXPECT_EQ(js::mulaw_expand(uint8_t(b)), -js::mulaw_expand(uint8_t(b ^ 0x80)));
  }
}

// Decoder and encoder outputs are delivered as jobs, never inside decode() or encode(), hence
// 'queued 0'. The promise callback is queued after the decodes and therefore finds their outputs.
// The chunks are read in a timeout, which runs after those jobs, and so their lines close the log.
TEST(WebCodecsAudioCodecs, DecodeAndEncode) {
  // Ten bytes of stereo s16 make two whole frames of 4 bytes, and the last 2 bytes are dropped.
  // decode(5) yields an empty output with timestamp NaN. On the encoding side, two frames at 1 Hz
  // last 2000000 microseconds, 1.5 is clamped to 32767 for s16, and the planar input 1 2 | 3 4
  // comes out interleaved as 1 3 2 4. The views array must follow the order of the encode calls,
  // as each chunk is read with the type of its own codec.
  EXPECT_EQ(run(kPrelude + R"(
    const got = [];
    const d = new AudioDecoder({output: a => got.push(a), error: cb});
    d.configure({codec: 'pcm-s16', sampleRate: 48000, numberOfChannels: 2});
    d.decode(new EncodedAudioChunk({type: 'key', timestamp: 7, data: new Uint8Array(10)}));
    d.decode(5);
    d.configure({codec: 'ulaw', sampleRate: 8000, numberOfChannels: 1});
    d.decode(new EncodedAudioChunk({type: 'key', data: new Uint8Array([0xFF, 0x00])}));
    d.configure({codec: 'alaw', sampleRate: 8000, numberOfChannels: 1});
    d.decode(new EncodedAudioChunk({type: 'key', data: new Uint8Array([0xD5, 0x55])}));
    log('queued ' + got.length);
    Promise.resolve().then(() => {
      for (const a of got) {
        const out = new Int16Array(a.numberOfFrames * a.numberOfChannels);
        if (out.length) a.copyTo(out, {});
        log([a.format, a.numberOfFrames, a.numberOfChannels, a.sampleRate, a.timestamp,
             a.allocationSize({}), Array.from(out).join(' ')].join('/'));
      }
    });
    const chunks = [];
    const e = new AudioEncoder({output: c => chunks.push(c), error: cb});
    e.configure({codec: 'pcm-u8'});
    e.encode(new AudioData({format: 's16', sampleRate: 1, numberOfFrames: 2, numberOfChannels: 1,
                            data: new Int16Array([-32768, 32767])}));
    e.configure({codec: 'pcm-s16'});
    e.encode(new AudioData({format: 'f32', sampleRate: 1, numberOfFrames: 1, numberOfChannels: 1,
                            data: new Float32Array([1.5])}));
    e.configure({codec: 'pcm-f32'});
    e.encode(new AudioData({format: 'f32-planar', sampleRate: 4, numberOfFrames: 2, numberOfChannels: 2,
                            timestamp: 9, data: new Float32Array([1, 2, 3, 4])}));
    setTimeout(() => {
      const views = [Uint8Array, Int16Array, Float32Array];
      chunks.forEach((c, i) => {
        const out = new views[i](c.byteLength / views[i].BYTES_PER_ELEMENT);
        c.copyTo(out);
        log(c.type + ' ' + c.timestamp + ' ' + c.duration + ' ' + Array.from(out).join(' '));
      });
    }, 0);
    const cfg = {codec: 'ulaw', sampleRate: 8000, numberOfChannels: 1};
    AudioEncoder.isConfigSupported(cfg).then(r => log(r.supported, JSON.stringify(r.config)));
    AudioDecoder.isConfigSupported(cfg).then(r => log(r.supported));
  )"),
            "queued 0,"
            "s16/2/2/48000/7/8/0 0 0 0,s16/0/2/48000/NaN/0/,s16/2/1/8000/0/4/0 -32124,s16/2/1/8000/0/4/8 -8,"
            "false {\"codec\":\"ulaw\",\"sampleRate\":8000,\"numberOfChannels\":1},true,"
            "key 0 2000000 0 255,key 0 1000000 32767,key 9 500000 1 3 2 4");
}

TEST(WebCodecsChunks, CopiesAllOrNothing) {
  // Only the exact strings 'key' and 'delta' are accepted as type. An empty chunk has nothing to
  // copy, so even an undefined destination is fine. Writing 1 to c.byteLength does not shorten the
  // chunk: the 2-byte destination is still refused, and left at zeros, and the longer one gets all
  // three bytes with its tail of 9s untouched. The duration '12' is converted to a number and a
  // missing timestamp is 0.
  EXPECT_EQ(run(kPrelude + R"(
    log(err(() => new EncodedVideoChunk()), err(() => new EncodedVideoChunk({type: 'Key', data: new Uint8Array(1)})),
        err(() => new EncodedAudioChunk({type: 'delta', data: 7})));
    const empty = new EncodedVideoChunk({type: 'delta', data: new ArrayBuffer(0), duration: null});
    log(err(() => empty.copyTo(undefined)), empty.duration, empty.timestamp);
    const c = new EncodedVideoChunk({type: 'key', timestamp: 5, duration: '12', data: new Uint8Array([1, 2, 3])});
    c.byteLength = 1;
    const short = new Uint8Array(2);
    const long = new Uint8Array(5).fill(9);
    log(err(() => c.copyTo(short.buffer)), Array.from(short).join(' '));
    c.copyTo(long);
    log(Array.from(long).join(' '), c.duration, Object.keys(c).join(' '));
  )"),
            "TypeError: EncodedChunk: type must be 'key' or 'delta' "
            "TypeError: EncodedChunk: type must be 'key' or 'delta' "
            "TypeError: EncodedChunk: data is not a BufferSource,"
            "ok null 0,"
            "TypeError: copyTo: destination is too small 0 0,"
            "1 2 3 9 9 12 type timestamp duration byteLength copyTo");
}

TEST(WebCodecsVideoFrame, PlaneLayouts) {
  struct Case {
    const char* format;
    uint64_t w, h, total;
  };
  // Chroma sizes are rounded up. I420 at 3 x 3 is 9 bytes of luma and two planes of 2 x 2, 17 in
  // all. NV12 at 5 x 3 is 15 plus one plane of 6 x 2, 27. I420A at 4 x 2 adds a full-size alpha
  // plane: 8 + 2 + 2 + 8 = 20.
  for (const Case& c : {Case{"I420", 3, 3, 17}, Case{"NV12", 5, 3, 27}, Case{"I422", 4, 2, 16},
                        Case{"I444", 4, 2, 24}, Case{"I420A", 4, 2, 20}, Case{"BGRX", 2, 2, 16}}) {
    auto layout = js::video_plane_layout(c.format, c.w, c.h);
    // ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(layout) << c.format;
    EXPECT_EQ(layout->total, c.total) << c.format;
  }
  // The second extent counts bytes, not pixels: five columns need three chroma pairs of two bytes
  // each, so the row is 6 wide.
  EXPECT_EQ(js::video_plane_layout("NV12", 5, 3)->planes,
            (std::vector<js::PlaneExtent>{{5, 3}, {6, 2}}));
  // An unknown name gives no layout at all, whereas an oversized frame gives one with too_large
  // set. Callers need both answers, as scripts see a TypeError for the first and a RangeError for
  // the second.
  EXPECT_FALSE(js::video_plane_layout("i420", 2, 2));
  EXPECT_TRUE(js::video_plane_layout("I420", uint64_t{1} << 40, uint64_t{1} << 40)->too_large);
  // Four bytes for each of 2^62 pixels is 2^64, which wraps to 0 in a uint64_t, so the size has to
  // be tested without relying on the finished product.
  EXPECT_TRUE(js::video_plane_layout("RGBA", uint64_t{1} << 62, 1)->too_large);
  // 8192 x 8192 x 4 is exactly 2^28 bytes, the largest total allowed; one more row in the next
  // check goes over it.
  EXPECT_FALSE(js::video_plane_layout("RGBA", 8192, 8192)->too_large);
  EXPECT_TRUE(js::video_plane_layout("RGBA", 8192, 8193)->too_large);
}

// copyTo throws at once when it refuses, but hands back the plane layouts through a promise, so
// the result of its first call is the last line of the log.
TEST(WebCodecsVideoFrame, ObjectCopiesAndErrors) {
  // A codedHeight of 3.9 is truncated to 3, so 17 bytes are enough, with planes at offsets 0, 9
  // and 13. After codedWidth is set to 4 the layout would take 12 + 4 + 4 = 20 bytes, more than
  // the frame holds, and the copy is refused even with 1000 bytes of room. The same recomputing
  // makes the last frame fail in allocationSize: 2^53 x 2 pixels is far beyond the limit.
  EXPECT_EQ(run(kPrelude + R"(
    const f = new VideoFrame(new Uint8Array(17), {format: 'I420', codedWidth: 3, codedHeight: 3.9, timestamp: 4});
    f.copyTo(new Uint8Array(20)).then(l => log(l.map(p => p.offset + '/' + p.stride).join(' ')));
    log(f.allocationSize(), f.displayWidth, f.displayHeight, f.duration, f.visibleRect.right);
    const short = new Uint8Array(16).fill(7);
    log(err(() => f.copyTo(short)), short[0]);
    f.codedWidth = 4;
    log(err(() => f.copyTo(new Uint8Array(1000))));
    log(err(() => new VideoFrame(new Uint8Array(4), {format: 'rgba', codedWidth: 0})),
        err(() => new VideoFrame(new Uint8Array(4), {format: 'RGBA', codedWidth: 0, codedHeight: 1})),
        err(() => new VideoFrame(7, {format: 'RGBA', codedWidth: 1, codedHeight: 1})),
        err(() => new VideoFrame(new Uint8Array(3), {format: 'RGBA', codedWidth: 1, codedHeight: 1})),
        err(() => new VideoFrame(new Uint8Array(4), {format: 'I420', codedWidth: 2 ** 40, codedHeight: 2 ** 40})));
    const g = new VideoFrame(new Uint8Array(4), {format: 'RGBA', codedWidth: 1, codedHeight: 1});
    g.close();
    log(err(() => g.allocationSize()), g.numberOfFrames, g.numberOfChannels, g.format);
    const big = new VideoFrame(new Uint8Array(16), {format: 'RGBA', codedWidth: 2, codedHeight: 2});
    big.codedWidth = 2 ** 53;
    log(err(() => big.allocationSize()));
  )"),
            "17 3 3 null 3,"
            "TypeError: copyTo: destination is too small 7,"
            "TypeError: copyTo: destination is too small,"
            "TypeError: VideoFrame: unsupported format "
            "TypeError: VideoFrame: codedWidth/codedHeight must be positive "
            "TypeError: VideoFrame: data is not a BufferSource "
            "TypeError: VideoFrame: data is smaller than the coded size "
            "RangeError: VideoFrame: the planes pass 2^28 bytes,"
            "InvalidStateError: allocationSize: VideoFrame is closed 0 0 null,"
            "RangeError: allocationSize: the planes pass 2^28 bytes,"
            "0/3 9/2 13/2");
}

TEST(WebCodecsVideoFrame, CanvasConversion) {
  std::vector<std::vector<uint8_t>> pixels;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm(R"(
      const i420 = new Uint8Array([16, 235, 16, 235, 128, 128, 128, 128]);
      const bgrx = new Uint8Array([10, 20, 30, 99]);
      const moved = new VideoFrame(bgrx, {format: 'BGRX', codedWidth: 1, codedHeight: 1});
      const faked = Object.assign({}, new VideoFrame(bgrx, {format: 'RGBA', codedWidth: 1, codedHeight: 1}));
      const rgba = new VideoFrame(new Uint8Array([1, 2, 3, 4, 5]), {format: 'RGBA', codedWidth: 1, codedHeight: 1});
      [new VideoFrame(i420, {format: 'I420', codedWidth: 2, codedHeight: 2}), moved, faked, {}, rgba]
    )");
    ASSERT_TRUE(r.ok) << r.error;
    for (const js::Value& item : r.value.array_data()->items) {
      auto rgba = js::video_frame_to_rgba(item);
      // A value that cannot be converted is stored as an empty vector, so the results keep the
      // same positions as the script's array.
      pixels.push_back(rgba ? std::vector<uint8_t>(rgba->rgba.begin(), rgba->rgba.end()) : std::vector<uint8_t>{});
    }
  });
  ASSERT_EQ(pixels.size(), 5u);
  // In I420 the luma values 16 and 235 are the ends of the video range and map to 0 and 255.
  // Chroma 128 is neutral, so the pixels are pure black and white, alternating by column.
  EXPECT_EQ(pixels[0], (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
  // Blue and red change places, and the fourth byte, 99, is ignored in favour of full alpha.
  EXPECT_EQ(pixels[1], (std::vector<uint8_t>{30, 20, 10, 255}));
  // Object.assign copies only what scripts can enumerate. The copy has the public properties of a
  // frame but not the engine's slots, and so it does not count as one.
  EXPECT_TRUE(pixels[2].empty());
  EXPECT_TRUE(pixels[3].empty());
  // The fifth byte lies beyond the 1 x 1 frame and is left out.
  EXPECT_EQ(pixels[4], (std::vector<uint8_t>{1, 2, 3, 4}));
}

// The clip's frames as separate ArrayBuffers "f0", "f1", ...
std::vector<std::pair<std::string, std::vector<uint8_t>>> clip_frames() {
  std::vector<uint8_t> file = file_bytes("clip-320x240.ivf");
  auto stream = media::parse_ivf(file);
  EXPECT_TRUE(stream.has_value());
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  // The failure has already been recorded above. With no frames returned, a script that names f0
  // throws, and run() puts that into the log.
  if (!stream) return out;
  // The number in each name is the position in the clip. The decoder test relies on this order: it
  // uses f0 as the key frame and f1 and f2 as deltas.
  for (size_t i = 0; i < stream->frames.size(); ++i)
    out.emplace_back("f" + std::to_string(i),
                     std::vector<uint8_t>(stream->frames[i].begin(), stream->frames[i].end()));
  return out;
}

// Decoding errors go to the error callback and do not close the decoder. The opening delta fails
// for lack of a key frame, yet the state stays 'configured' and the key chunk after it decodes
// normally. All of this is reported after the script body, so 'configured 8' is logged before the
// first frame.
TEST(WebCodecsVideoDecoder, DecodesAClipAndReportsEncodingErrors) {
  // The codedWidth of 1 in the config has no effect on the output: the size comes from the stream,
  // 320 x 240, and as RGBA that is 307200 bytes. A plain {} is passed on as a chunk of type
  // undefined without data. After reset() and a new configure the earlier key frame is forgotten,
  // so the delta f2 fails just as the very first chunk did.
  EXPECT_EQ(run(kPrelude + R"(
    const d = new VideoDecoder({
      output: f => log(f.format, f.codedWidth, f.codedHeight, f.displayWidth, f.allocationSize(), f.timestamp,
                       f.duration),
      error: e => log(e.name + ': ' + e.message)});
    log(err(() => d.configure({codec: 'VP8'})), err(() => d.configure({codec: 'vp8.0'})));
    d.configure({codec: 'vp8', codedWidth: 1});
    d.decode(new EncodedVideoChunk({type: 'delta', timestamp: 1, data: f1}));
    d.decode(new EncodedVideoChunk({type: 'key', timestamp: 0, data: f0}));
    d.decode(new EncodedVideoChunk({type: 'delta', timestamp: 100000, duration: 5, data: f1}));
    d.decode({});
    d.reset();
    d.configure({codec: 'vp8'});
    d.decode(new EncodedVideoChunk({type: 'delta', timestamp: 2, data: f2}));
    log(d.state, Object.keys(d).length);
    VideoDecoder.isConfigSupported({codec: 'vp8', codedWidth: 640}).then(r =>
      log(r.supported, r.config.codedWidth, r.config.codedHeight));
    VideoEncoder.isConfigSupported({codec: 'vp8', width: 640}).then(r =>
      log(r.supported, Object.keys(r.config).join(' ')));
  )",
                clip_frames()),
            "NotSupportedError: configure: no video decoder for VP8 "
            "NotSupportedError: configure: no video decoder for vp8.0,"
            "configured 8,"
            "EncodingError: VideoDecoder: VP8 delta chunk decode failed: unsupported VP8 feature: "
            "interframe before a keyframe,"
            "RGBA 320 240 320 307200 0 null,"
            "RGBA 320 240 320 307200 100000 5,"
            "EncodingError: VideoDecoder: VP8 undefined chunk decode failed: not enough VP8 init data,"
            "EncodingError: VideoDecoder: VP8 delta chunk decode failed: unsupported VP8 feature: "
            "interframe before a keyframe,"
            "true 640 undefined,false codec sampleRate numberOfChannels");
}

TEST(WebCodecsVideoDecoder, AtMostSixteenLiveConfigurationsAndPageStartEmptiesThem) {
  // Configuring all[3] again reuses its place, so the count stays at 16 and it is the seventeenth
  // decoder that is refused and left 'unconfigured'. Closing one decoder frees a place, and the
  // same extra object can then be configured.
  EXPECT_EQ(run(kPrelude + R"(
    const all = [];
    for (let i = 0; i < 16; ++i) {
      const d = new VideoDecoder({output: cb, error: cb});
      d.configure({codec: 'vp8'});
      all.push(d);
    }
    all[3].configure({codec: 'vp8'});
    const extra = new VideoDecoder({output: cb, error: cb});
    log(err(() => extra.configure({codec: 'vp8'})), extra.state);
    all[0].close();
    log(err(() => extra.configure({codec: 'vp8'})), extra.state);
  )"),
            "NotSupportedError: configure: no video decoder for vp8 unconfigured,ok configured");
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // run() resets at its start and not at its end, so this clears what the script above left
    // behind before the count is read.
    js::webcodecs_reset();
    Realm realm;
    realm.eval("new VideoDecoder({output() {}, error() {}}).configure({codec: 'vp8'})");
    EXPECT_EQ(js::vp8_decoder_count(), 1u);
    // The decoder was never closed by the script. The reset alone has to drop it, otherwise
    // decoders of earlier pages would use up the places of the next one.
    js::webcodecs_reset();
    EXPECT_EQ(js::vp8_decoder_count(), 0u);
  });
}

// Construction checks the type and that data is a buffer, but not the image itself: three
// meaningless bytes are accepted, and only decode() rejects. A decode that was started before
// close() still gets its own error, while a call after close() throws at once.
TEST(WebCodecsImageDecoder, StillAndAnimatedImages) {
  // Timestamps add up the durations before them: 0, 100000, then 100000 + 50000 = 150000. Index 3
  // is rejected as there are three frames, while -5 yields the first frame. Type names are trimmed
  // and cut at the semicolon but stay case-sensitive, so 'IMAGE/PNG' is refused, and for its type,
  // before its bad data is looked at. isTypeSupported() without an argument answers false and does
  // not reject.
  EXPECT_EQ(run(kPrelude + R"(
    const d = new ImageDecoder({type: 'image/gif', data: gif});
    const t = d.tracks.selectedTrack;
    log(t.animated, t.frameCount, t.repetitionCount, d.type, d.complete);
    for (const i of [0, 1, 2, 3, -5])
      d.decode({frameIndex: i}).then(r => log(i, r.image.codedWidth, r.image.codedHeight, r.image.timestamp,
                                              r.image.duration),
                                     e => log(i, e.name + ': ' + e.message));
    // A GIF whose first image is 0 x 0 pixels (found by the fuzz target).
    const empty = new ImageDecoder({type: 'image/gif', data: emptyGif});
    empty.decode().catch(e => log('empty: ' + e.message));
    const broken = new ImageDecoder({type: ' image/png; q=1 ', data: new Uint8Array([1, 2, 3])});
    broken.decode().catch(e => log(e.name, e.message.startsWith('decode failed: ')));
    broken.close();
    log(err(() => broken.decode()), broken.complete);
    log(err(() => new ImageDecoder()), err(() => new ImageDecoder({type: 'IMAGE/PNG', data: 3})),
        err(() => new ImageDecoder({type: 'image/png', data: 3})));
    ImageDecoder.isTypeSupported(' image/webp ;x').then(v => log('webp ' + v));
    ImageDecoder.isTypeSupported().then(v => log('none ' + v));
  )",
                {{"gif", file_bytes("three-frames.gif")}, {"emptyGif", file_bytes("empty-first-image.gif")}}),
            "true 3 Infinity image/gif true,"
            "InvalidStateError: decode: ImageDecoder is closed true,"
            "NotSupportedError: ImageDecoder: unsupported type undefined "
            "NotSupportedError: ImageDecoder: unsupported type IMAGE/PNG "
            "TypeError: ImageDecoder: data is not a BufferSource,"
            "0 4 3 0 100000,1 4 3 100000 50000,2 4 3 150000 null,"
            "3 EncodingError: decode: frameIndex 3 out of range (3 frames),-5 4 3 0 100000,"
            "empty: decode failed: the image has no pixels,EncodingError true,webp true,none false");
}

TEST(WebCodecsGlobals, InterfaceObjects) {
  // Only static methods can be enumerated on the interface objects. EncodedAudioChunk has none, so
  // nothing stands between the two bars.
  EXPECT_EQ(run(R"(
    log(Object.keys(VideoDecoder).join(' ') + '|' + Object.keys(EncodedAudioChunk).join(' ') + '|' +
        Object.keys(ImageDecoder).join(' '));
  )"),
            "isConfigSupported||isTypeSupported");
}

}  // namespace webcodecs_test
