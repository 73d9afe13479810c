// Web Audio from scripts and from the engine side: the member orders of
// contexts, nodes, params and buffers; the conversions of the factories and
// constructors; automation evaluation; the offline render of oscillators,
// gains, constant and buffer sources; disconnection; the size bounds; and a
// graph deeper than any native stack would allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/web_audio.h"

namespace web_audio_test {

using Channels = std::vector<std::vector<float>>;

// Runs `source` in a fresh realm and hands its completion value to `inspect`
// on the engine thread; the error text when the script threw.
std::string run_script(const std::string& source, const std::function<void(const js::Value&)>& inspect = {}) {
  // The lambda below writes this local by reference, so the function depends on run_with_stack
  // having finished the work before it returns.
  std::string error;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm(source);
    // A script that throws never reaches `inspect`. Checks placed in the callback are then skipped
    // without a failure, which is why callers also compare the returned text with an empty string.
    if (!r.ok) {
      error = r.error;
      return;
    }
    // The value is inspected here, inside the engine-stack callback, and only plain C++ data such
    // as strings and floats is carried out of it by the helpers below.
    if (inspect) inspect(r.value);
    // This comes after `inspect`, so a callback could still look at the kept rendering, and
    // nothing kept by this script carries over into the next one.
    js::forget_last_audio_rendering();
  });
  return error;
}

// The completion value's text.
std::string script_text(const std::string& source) {
  // An error text takes the place of the value, so one table can mix expected results with
  // expected "Uncaught ..." messages. A case that wants an ordinary value fails with the script's
  // message in view.
  std::string out;
  std::string error = run_script(source, [&](const js::Value& v) { out = v.to_string(); });
  return error.empty() ? out : error;
}

// Keys come out in the order the property table holds them, which is what the order tests compare.
// A non-object yields an empty list, the same answer as an object without properties.
std::vector<std::string> own_keys(const js::Value& v) {
  std::vector<std::string> keys;
  if (!v.is_object()) return keys;
  for (const auto& [key, _] : v.props()->entries) keys.push_back(key);
  return keys;
}

// The samples are copied into a plain vector, so the result does not depend on the view staying
// alive. `byte_offset` counts bytes while `length` counts elements, hence the factor of 4 for a
// float. With a null buffer the copy is skipped and the vector holds `length` zeros.
std::vector<float> float32_items(const js::Value& view) {
  js::TypedArrayBuffer b = js::typed_array_view_buffer(view);
  std::vector<float> out(b.length);
  if (b.buffer && b.length) std::memcpy(out.data(), b.buffer->data() + b.byte_offset, b.length * 4);
  return out;
}

// The channels of the rendered buffer a script's completion promise holds.
Channels rendered(const std::string& source) {
  // ASSERT_* inside the lambda leaves only the lambda. After such a failure, or a script error,
  // `out` comes back empty or partly filled, so a test that must not index past it checks the size
  // first.
  Channels out;
  std::string error = run_script(source, [&](const js::Value& promise) {
    ASSERT_TRUE(js::is_promise(promise));
    EXPECT_EQ(js::promise_state(promise), 1);
    js::Value views = js::get_own_property_value(js::promise_result(promise), "__views");
    ASSERT_TRUE(views.is_array());
    for (const js::Value& view : views.array_data()->items) out.push_back(float32_items(view));
  });
  EXPECT_EQ(error, "") << source;
  return out;
}

// Only the first want.size() samples are compared, so a short list such as {2, 2, 2, 2} checks
// four frames of an eight-frame rendering and ignores the rest. A tolerance of 0 demands exact
// equality. The ASSERT stops this helper, not the test that called it.
void expect_samples(const std::vector<float>& got, const std::vector<double>& want, double tolerance,
                    const std::string& what) {
  ASSERT_GE(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " sample " << i;
}

// The trailing space and the variable name `ctx` matter: graph snippets are appended directly and
// refer to `ctx`. Eight frames at 44100 Hz let a time written as n / 44100 name frame n.
constexpr const char* kOffline1x8 = "var ctx = new OfflineAudioContext(1, 8, 44100); ";

// The vectors are compared element by element, so a member that is added, dropped or moved fails
// the test even when scripts would behave the same.
TEST(WebAudioObjects, MemberOrders) {
  struct Case {
    const char* source;
    std::vector<std::string> keys;
  };
  // Members set by a call land at the end in call order. The buffer source is stopped before it is
  // started, and so lists "__stop" ahead of "__start". The last row leaves its keys empty because
  // the loop checks promises against a list of its own.
  const std::vector<Case> cases = {
      {"new AudioContext()",
       {"__oac", "sampleRate", "length", "numberOfChannels", "currentTime", "state", "destination", "listener",
        "__analysers", "createOscillator", "createGain", "createConstantSource", "createBufferSource",
        "createAnalyser", "createBiquadFilter", "createDelay", "createWaveShaper", "createStereoPanner",
        "createChannelSplitter", "createChannelMerger", "createConvolver", "createDynamicsCompressor",
        "createPanner", "createBuffer", "startRendering", "decodeAudioData"}},
      {"new AudioContext().createOscillator()",
       {"__anode", "__inputs", "channelCount", "connect", "disconnect", "start", "stop", "type", "frequency",
        "detune"}},
      {"var o = new AudioContext().createBufferSource(); o.stop(); o.start(1); o",
       {"__anode", "__inputs", "channelCount", "connect", "disconnect", "start", "stop", "buffer", "playbackRate",
        "loop", "__stop", "__start"}},
      {"new AudioContext().createGain().gain",
       {"value", "defaultValue", "__events", "setValueAtTime", "linearRampToValueAtTime",
        "exponentialRampToValueAtTime", "setTargetAtTime", "setValueCurveAtTime", "cancelScheduledValues"}},
      {"new AudioContext().listener",
       {"positionX", "positionY", "positionZ", "forwardX", "forwardY", "forwardZ", "upX", "upY", "upZ",
        "setPosition", "setOrientation"}},
      {"new AudioContext().destination",
       {"__anode", "__inputs", "channelCount", "connect", "disconnect", "maxChannelCount"}},
      {"new AudioContext().createPanner()",
       {"__anode", "__inputs", "channelCount", "connect", "disconnect", "positionX", "positionY", "positionZ",
        "orientationX", "orientationY", "orientationZ", "panningModel", "distanceModel", "refDistance",
        "maxDistance", "rolloffFactor", "setPosition", "setOrientation", "__listener"}},
      {"new AudioContext().createBuffer(2, 3, 8000)",
       {"numberOfChannels", "length", "sampleRate", "duration", "__pcm", "getChannelData", "copyToChannel"}},
      {"new OfflineAudioContext(1, 4, 44100).startRendering()", {}},
  };
  for (const Case& c : cases) {
    std::string error = run_script(c.source, [&](const js::Value& v) {
      if (js::is_promise(v)) {
        // A rendered buffer has a different shape from one made by createBuffer: it holds
        // "__views" where the other holds "__pcm", and it has no copyToChannel.
        EXPECT_EQ(own_keys(js::promise_result(v)),
                  (std::vector<std::string>{"numberOfChannels", "length", "sampleRate", "duration", "__views",
                                            "getChannelData"}));
      } else {
        EXPECT_EQ(own_keys(v), c.keys) << c.source;
      }
    });
    // Without this check a row whose script throws would pass, since the key comparison sits in
    // the callback that a throw skips.
    EXPECT_EQ(error, "") << c.source;
  }
}

TEST(WebAudioObjects, ScriptVisibleValues) {
  // Several rules are pinned here. Numbers truncate, so 2.7 channels become 2 and 10.9 frames
  // become 10. Numeric strings are not converted: '2' channels gives the default 1 and '48000'
  // gives 44100. Splitter outputs are clamped, 0 and NaN to 1 and 100 to 32, while a missing or
  // string count gives 6. The 32 by 4194304 context is 2^5 * 2^22 = 2^27 samples, exactly the
  // largest total accepted. A buffer of 100 frames at 8000 Hz lasts 0.0125 s.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Contexts and their argument forms.
      {"var c = new AudioContext({sampleRate: 48000}); [c.sampleRate, c.length, c.numberOfChannels, c.currentTime, "
       "c.state].join()",
       "44100,0,2,0,suspended"},
      {"var c = new webkitAudioContext(); [c.sampleRate, c.numberOfChannels].join()", "44100,2"},
      {"var c = new OfflineAudioContext(1, 44100, 22050); [c.numberOfChannels, c.length, c.sampleRate].join()",
       "1,44100,22050"},
      {"var c = new OfflineAudioContext({length: 100}); [c.numberOfChannels, c.length, c.sampleRate].join()",
       "1,100,44100"},
      {"var c = new OfflineAudioContext(0, -5, 8000); [c.numberOfChannels, c.length, c.sampleRate].join()",
       "1,0,8000"},
      {"var c = new OfflineAudioContext(2.7, 10.9); [c.numberOfChannels, c.length, c.sampleRate].join()",
       "2,10,44100"},
      {"var c = new OfflineAudioContext('2', 100, 48000); c.numberOfChannels", "1"},
      {"var c = new OfflineAudioContext(2, 100, '48000'); c.sampleRate", "44100"},
      {"var c = new OfflineAudioContext(32, 4194304, 8000); c.numberOfChannels", "32"},
      {"AudioContext === webkitAudioContext", "false"},
      {"var a = new AudioContext(), b = new AudioContext(); "
       "[a.destination === b.destination, a.listener === b.listener].join()",
       "false,false"},
      // Factories.
      {"var c = new AudioContext(); [c.createChannelSplitter().numberOfOutputs, "
       "c.createChannelSplitter(0).numberOfOutputs, c.createChannelSplitter(NaN).numberOfOutputs, "
       "c.createChannelSplitter(100).numberOfOutputs, c.createChannelSplitter(2.9).numberOfOutputs, "
       "c.createChannelSplitter('4').numberOfOutputs, c.createChannelMerger(3).numberOfInputs].join()",
       "6,1,1,32,2,6,3"},
      {"var c = new AudioContext(), o = c.createOscillator(); [o.type, o.frequency.value, o.detune.value, "
       "c.destination.maxChannelCount, c.destination.channelCount].join()",
       "sine,440,0,2,2"},
      {"var c = new AudioContext(), a = c.createGain(), b = c.createGain(), d = c.createGain(); "
       "[a.connect(b) === b, a.connect(b, 1, 0).connect(d) === d, a.connect(b.gain) === b.gain, "
       "a.connect() === undefined, a.disconnect() === a].join()",
       "true,true,true,true,true"},
      {"var l = new AudioContext().listener; l.setOrientation(0, 0, -1); l.setPosition('1', 2); "
       "[l.upX.value, l.upY.value, l.upZ.value, l.forwardZ.value, l.positionX.value, l.positionY.value].join()",
       "0,1,0,-1,0,2"},
      // Params record and show the latest event at once.
      {"var g = new AudioContext().createGain().gain; g.setValueAtTime(0.5, 10); g.value", "0.5"},
      {"var g = new AudioContext().createGain().gain; g.setValueAtTime('0.5', 1); g.value", "0"},
      {"var g = new AudioContext().createGain().gain; g.setValueAtTime(NaN, 1); String(g.value)", "NaN"},
      {"var g = new AudioContext().createGain().gain; "
       "g.setValueAtTime(0, 0).linearRampToValueAtTime(1, 1).exponentialRampToValueAtTime(0.01, 2) === g",
       "true"},
      {"var g = new AudioContext().createGain().gain; g.setValueAtTime(3, 1); g.cancelScheduledValues(5); g.value",
       "3"},
      {"var g = new AudioContext().createGain().gain; g.setValueCurveAtTime(new Float32Array([0, 0.25, 1]), 0, 1); "
       "g.value",
       "1"},
      {"new AudioContext().createGain().gain.setValueCurveAtTime([1], 0, 1)",
       "Uncaught InvalidStateError: setValueCurveAtTime needs at least two values"},
      {"new AudioContext().createGain().gain.setValueCurveAtTime([1, 2], 0, 0)",
       "Uncaught RangeError: setValueCurveAtTime needs a non-negative start and a positive duration"},
      // AudioBuffers.
      {"var b = new AudioContext().createBuffer(2, 100, 8000); [b.numberOfChannels, b.length, b.sampleRate, "
       "b.duration].join()",
       "2,100,8000,0.0125"},
      {"var b = new AudioContext().createBuffer(); [b.numberOfChannels, b.length, b.sampleRate].join()",
       "1,0,44100"},
      {"new AudioContext().createBuffer(0, 10).numberOfChannels", "1"},
      {"var b = new AudioContext().createBuffer(2, 4, 8000); [b.getChannelData(0) === b.getChannelData(0), "
       "b.getChannelData(1.9) === b.getChannelData(1), b.getChannelData(-1) === b.getChannelData(0), "
       "b.getChannelData('1') === b.getChannelData(0), b.getChannelData() === b.getChannelData(0), "
       "b.getChannelData(2).length].join()",
       "true,true,true,true,true,0"},
      {"var b = new AudioContext().createBuffer(1, 2); b.copyToChannel(new Float32Array([1, 2, 3]), 0); "
       "b.getChannelData(0).join()",
       "1,2"},
      {"var b = new AudioContext().createBuffer(1, 3); b.copyToChannel(new Float32Array([5]), 0, 2); "
       "b.copyToChannel([1, 2, 3], 0); b.getChannelData(0).join()",
       "5,0,0"},
      {"var c = new AudioContext(); typeof c.decodeAudioData(new ArrayBuffer(4)).then", "function"},
  };
  // Each row gets a fresh realm, so a row cannot see variables or nodes left by an earlier one and
  // the order of rows does not matter.
  for (const auto& [source, want] : cases) EXPECT_EQ(script_text(source), want) << source;
}

TEST(WebAudioObjects, SizesPagesChooseAreBounded) {
  // The rows sit just past the limits. 2 * 67108865 is 2^27 + 2 and 4 * 33554433 is 2^27 + 4, so
  // it is the product of channels and frames that counts, not either number alone. 33 channels
  // fail even with a tiny length. 1e300 and Infinity do not fit any integer type, so they have to
  // be refused as doubles before a conversion.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"new OfflineAudioContext(33, 10, 44100)", "Uncaught NotSupportedError: OfflineAudioContext: more than 32 channels"},
      {"new OfflineAudioContext({numberOfChannels: 2, length: 67108865})",
       "Uncaught NotSupportedError: OfflineAudioContext: more than 2^27 samples in all"},
      {"new OfflineAudioContext(1, 1e300, 44100)",
       "Uncaught NotSupportedError: OfflineAudioContext: more than 2^27 samples in all"},
      {"new AudioContext().createBuffer(33, 1)", "Uncaught RangeError: createBuffer: more than 32 channels"},
      {"new AudioContext().createBuffer(4, 33554433)", "Uncaught RangeError: createBuffer: more than 2^27 samples in all"},
      {"new AudioContext().createBuffer(1, Infinity)", "Uncaught RangeError: createBuffer: more than 2^27 samples in all"},
  };
  for (const auto& [source, want] : cases) EXPECT_EQ(script_text(source), want) << source;
  // A channel count a script enlarges after construction is bounded by the render.
  Channels big = rendered("var c = new OfflineAudioContext(1, 4, 44100); c.numberOfChannels = 1e9; c.startRendering()");
  // The oversized count is clamped rather than refused. The assertion also guards the index on the
  // next line.
  ASSERT_EQ(big.size(), js::kMaxAudioChannels);
  EXPECT_EQ(big[0].size(), 4u);
}

// ---- automation ----

js::ParamTrack track(double base, std::vector<js::ParamEvent> events) {
  // Only the base and the events are filled in. Whatever else a ParamTrack holds keeps its initial
  // state, so the result is a track that no evaluation has touched yet.
  js::ParamTrack t;
  t.base = base;
  t.events = std::move(events);
  return t;
}

TEST(AudioParamEvaluation, EventTable) {
  using K = js::ParamEventKind;
  // The arguments are value first, then time, which reads like the script calls. The struct wants
  // time first, so the two are swapped here. The cast lets the record store the kind as a raw
  // byte, as the row with kind 7 does directly.
  auto ev = [](K kind, double value, double time, double tc = 0) {
    return js::ParamEvent{time, value, tc, static_cast<uint8_t>(kind)};
  };
  struct Case {
    const char* what;
    js::ParamTrack track;
    // The pairs of one case are asked in order on the same track, not on a new one for each time.
    std::vector<std::pair<double, double>> at;  // (t, value)
  };
  // The exponential ramp from 1 to 4 over 2 s gives 1 * 4^(1/2) = 2 at t = 1. From 0 no ratio
  // exists, so the end value holds from the start. With SetValue at 2 listed before SetValue at 1,
  // t = 1.5 stops at the first record and gives the base 0, while t = 2.5 passes both and the
  // later record wins. A ramp after a set target runs from the target 2 at t = 1 to 4 at t = 2,
  // hence 3 at 1.5.
  std::vector<Case> cases = {
      {"no events", track(1, {}), {{0, 1}, {5, 1}}},
      {"linear ramp", track(1, {ev(K::SetValue, 0, 0), ev(K::LinearRamp, 1, 1)}), {{0.5, 0.5}, {1, 1}, {3, 1}}},
      {"set value ahead holds the base", track(2, {ev(K::SetValue, 2, 1)}), {{0.5, 2}, {1, 2}}},
      {"two set values", track(3, {ev(K::SetValue, 1, 1), ev(K::SetValue, 3, 2)}), {{0.5, 3}, {1, 1}, {1.5, 1}, {2, 3}}},
      {"exponential ramp from 0 jumps", track(1, {ev(K::SetValue, 0, 0), ev(K::ExponentialRamp, 1, 1)}),
       {{0.25, 1}, {0.75, 1}}},
      {"exponential ramp", track(4, {ev(K::SetValue, 1, 0), ev(K::ExponentialRamp, 4, 2)}), {{1, 2}, {2, 4}}},
      {"set target: exp(-1) after one time constant", track(0, {ev(K::SetValue, 1, 0), ev(K::SetTarget, 0, 1, 0.5)}),
       {{0.5, 1}, {1.5, std::exp(-1.0)}}},
      {"set target with time constant 0", track(0, {ev(K::SetValue, 1, 0), ev(K::SetTarget, 0, 2, 0)}), {{1, 0}}},
      {"records out of time order stop the walk", track(0, {ev(K::SetValue, 1, 2), ev(K::SetValue, 0, 1)}),
       {{1.5, 0}, {2.5, 0}}},
      {"kind 7 sets a value", track(5, {js::ParamEvent{1, 2, 0, 7}, ev(K::LinearRamp, 4, 3)}), {{2, 3}}},
      {"ramp after a set target starts from its target",
       track(1, {ev(K::SetTarget, 2, 1, 0.1), ev(K::LinearRamp, 4, 2)}), {{1.5, 3}}},
  };
  // The reference is non-const because evaluation takes the track as something it may update
  // between queries.
  for (Case& c : cases)
    for (auto [t, want] : c.at) EXPECT_NEAR(js::audio_param_value_at(c.track, t), want, 1e-12) << c.what << " t=" << t;
}

TEST(AudioParamEvaluation, ValueCurvesAndCancellation) {
  // A curve of three points over 2 s from t = 1, then a ramp from its end.
  std::string error = run_script(
      "var g = new AudioContext().createGain().gain; g.setValueAtTime(5, 0); "
      "g.setValueCurveAtTime(new Float32Array([0, 1, 0.5]), 1, 2); g.linearRampToValueAtTime(1.5, 4); g",
      [](const js::Value& param) {
        // The track is built from the param object the script returned, so this also covers how
        // the script calls are recorded and not just the arithmetic.
        js::ParamTrack t = js::audio_param_track(param);
        ASSERT_EQ(t.events.size(), 3u);
        // Three points over 2 s lie 1 s apart, at t = 1, 2 and 3. At 2.5 the value is halfway from
        // 1 to 0.5, so 0.75. The ramp then starts at the curve's end, 0.5 at t = 3, and reaches
        // 1.5 at t = 4, passing 1 at 3.5. After the last event the value holds.
        const std::vector<std::pair<double, double>> at = {
            {0.5, 5}, {1, 0}, {1.5, 0.5}, {2, 1}, {2.5, 0.75}, {3, 0.5}, {3.5, 1}, {4, 1.5}, {9, 1.5}};
        for (auto [time, want] : at) EXPECT_NEAR(js::audio_param_value_at(t, time), want, 1e-12) << time;
      });
  EXPECT_EQ(error, "");
  // The cancel time of 5 lies between the two events, so this shows what happens to records on
  // both sides of it.
  error = run_script("var g = new AudioContext().createGain().gain; g.setValueAtTime(1, 1); "
                     "g.setValueAtTime(2, 10); g.cancelScheduledValues(5); g",
                     [](const js::Value& param) {
                       js::ParamTrack t = js::audio_param_track(param);
                       // The event at t = 1 goes as well, although it lies before the cancel time.
                       // What remains is the value the param last showed, 2, which becomes the
                       // base and is therefore the answer at t = 3.
                       EXPECT_TRUE(t.events.empty());
                       EXPECT_EQ(js::audio_param_value_at(t, 3), 2);
                     });
  EXPECT_EQ(error, "");
}

TEST(AudioParamEvaluation, CursorGivesTheWalkValuesInAnyQueryOrder) {
  using K = js::ParamEventKind;
  // Unordered records of every kind; times asked forwards, backwards and
  // jumping about must agree with a fresh track asked once per time.
  std::vector<js::ParamEvent> events = {
      {0.1, 0.2, 0, 0}, {0.4, 1.0, 0, 1}, {0.3, 0.5, 0, 0}, {0.8, 0.1, 0, 2}, {1.0, 0.7, 0.05, 3}, {0.9, 2, 0, 1}};
  (void)K::SetValue;
  // 241 times from 0 to 1.2 in steps of 0.005 cover the span before the first record, the records
  // themselves and a stretch past the last one.
  std::vector<double> times;
  for (int i = 0; i <= 240; ++i) times.push_back(i / 200.0);
  // This is the reference: a new track per query has no remembered position, so its answer depends
  // on `t` alone.
  auto fresh_value = [&](double t) {
    js::ParamTrack once = track(0.3, events);
    return js::audio_param_value_at(once, t);
  };
  js::ParamTrack forward = track(0.3, events);
  // The comparison is exact, not within a tolerance. The cursor is a shortcut and must lead to the
  // same arithmetic, not merely to a close result.
  for (double t : times) EXPECT_EQ(js::audio_param_value_at(forward, t), fresh_value(t)) << t;
  js::ParamTrack jumping = track(0.3, events);
  for (size_t i = 0; i < times.size(); ++i) {
    // 97 and 241 have no common factor, so this visits all the times once in a scattered order:
    // indices 0, 97, 194, then back to 50. The backward jumps make a remembered position stale.
    double t = times[(i * 97) % times.size()];
    EXPECT_EQ(js::audio_param_value_at(jumping, t), fresh_value(t)) << t;
  }
}

// ---- rendering ----

TEST(OfflineRender, OscillatorWaveformsAtAQuarterOfTheRate) {
  struct Case {
    const char* type;
    std::vector<double> want;
  };
  // 11025 / 44100 advances the phase by a quarter per frame, so the phases are 0, 0.25, 0.5 and
  // 0.75, then repeat. The sawtooth is 2p - 1, giving -1, -0.5, 0, 0.5. The square is 1 below half
  // a period and -1 from there on. "custom" renders as a sine. None of these scripts calls
  // start(), and the oscillator still sounds from frame 0.
  const std::vector<Case> cases = {
      {"sine", {0, 1, 0, -1, 0, 1, 0, -1}},
      {"custom", {0, 1, 0, -1, 0, 1, 0, -1}},
      {"square", {1, 1, -1, -1, 1, 1, -1, -1}},
      {"sawtooth", {-1, -0.5, 0, 0.5, -1, -0.5, 0, 0.5}},
      {"triangle", {-1, 0, 1, 0, -1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    Channels out = rendered(std::string(kOffline1x8) + "var o = ctx.createOscillator(); o.type = '" + c.type +
                            "'; o.frequency.value = 11025; o.connect(ctx.destination); ctx.startRendering()");
    // Stops the test before out[0] is touched if the rendering failed.
    ASSERT_EQ(out.size(), 1u);
    expect_samples(out[0], c.want, 1e-6, c.type);
  }
}

TEST(OfflineRender, LongSineFollowsTheLibrarySine) {
  // A second of 997 Hz at 48 kHz: the accumulated phase and the sine both stay within a float's step.
  Channels out = rendered("var ctx = new OfflineAudioContext(1, 48000, 48000); var o = ctx.createOscillator(); "
                          "o.frequency.value = 997; o.connect(ctx.destination); ctx.startRendering()");
  ASSERT_EQ(out[0].size(), 48000u);
  // One maximum over the whole second replaces 48000 separate checks. The reference computes its
  // phase afresh from the frame number, so drift in a phase summed frame by frame would show up as
  // a growing error.
  double worst = 0;
  for (size_t m = 0; m < out[0].size(); ++m)
    worst = std::max(worst, std::fabs(out[0][m] - std::sin(6.283185307179586 * 997.0 * static_cast<double>(m) / 48000)));
  EXPECT_LT(worst, 2e-6);
}

TEST(OfflineRender, SourcesGainsAndTheirWindows) {
  struct Case {
    const char* what;
    // Spliced between the context declaration and the startRendering() call, so it must be made of
    // complete statements that end in a semicolon.
    std::string graph;
    std::vector<double> want;
  };
  // The window from 2 / 44100 to 5 / 44100 includes frame 2 and excludes frame 5. The gain that
  // feeds itself computes 0.5 plus its own previous output: 0.5, 1, 1.5. At rate 0.5 the read
  // positions are 0, 0.5, 1 and so on. Position 2.5 lies past the last sample and continues the
  // slope, 0.3 + 0.5 * 0.1 = 0.35, and position 3 ends playback. With looping, position 1.5 lies
  // between the last sample 1 and the first sample 0, giving 0.5.
  const std::vector<Case> cases = {
      {"constant through gain", "var s = ctx.createConstantSource(); var g = ctx.createGain(); g.gain.value = 0.5; "
                                "s.connect(g).connect(ctx.destination);",
       {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
      {"gain automation per frame", "var s = ctx.createConstantSource(); var g = ctx.createGain(); "
                                    "g.gain.setValueAtTime(0, 0); g.gain.linearRampToValueAtTime(1, 7 / 44100); "
                                    "s.connect(g).connect(ctx.destination);",
       {0, 1 / 7.0, 2 / 7.0, 3 / 7.0, 4 / 7.0, 5 / 7.0, 6 / 7.0, 1}},
      {"start and stop window", "var s = ctx.createConstantSource(); s.start(2 / 44100); s.stop(5 / 44100); "
                                "s.connect(ctx.destination);",
       {0, 0, 1, 1, 1, 0, 0, 0}},
      {"two connections double", "var s = ctx.createConstantSource(); s.connect(ctx.destination); "
                                 "s.connect(ctx.destination);",
       {2, 2, 2, 2}},
      {"input 1 and output 3 contribute nothing", "var s = ctx.createConstantSource(); s.connect(ctx.destination, 0, 1); "
                                                  "s.connect(ctx.destination, 3);",
       {0, 0, 0, 0}},
      {"a gain feeding itself reads last frame", "var s = ctx.createConstantSource(); s.offset.value = 0.5; "
                                                 "var g = ctx.createGain(); s.connect(g); g.connect(g); "
                                                 "g.connect(ctx.destination);",
       {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}},
      {"buffer plays once", "var b = ctx.createBuffer(1, 3, 44100); b.copyToChannel(new Float32Array([0.1, 0.2, 0.3]), 0); "
                            "var s = ctx.createBufferSource(); s.buffer = b; s.connect(ctx.destination);",
       {0.1, 0.2, 0.3, 0, 0, 0, 0, 0}},
      {"buffer loops at its end", "var b = ctx.createBuffer(1, 3, 44100); b.copyToChannel(new Float32Array([0.1, 0.2, 0.3]), 0); "
                                  "var s = ctx.createBufferSource(); s.buffer = b; s.loop = true; s.connect(ctx.destination);",
       {0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1, 0.2}},
      {"playbackRate 0.5 interpolates", "var b = ctx.createBuffer(1, 3, 44100); var d = b.getChannelData(0); d[0] = 0.1; "
                                        "d[1] = 0.2; d[2] = 0.3; var s = ctx.createBufferSource(); s.buffer = b; "
                                        "s.playbackRate.value = 0.5; s.playbackRate.setValueAtTime(4, 0); "
                                        "s.playbackRate.value = 0.5; s.connect(ctx.destination);",
       {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0, 0}},
      {"looping at rate 0.5 interpolates across the wrap", "var b = ctx.createBuffer(1, 2, 44100); var d = b.getChannelData(0); "
                                                          "d[0] = 0; d[1] = 1; var s = ctx.createBufferSource(); s.buffer = b; "
                                                          "s.loop = true; s.playbackRate.value = 0.5; s.connect(ctx.destination);",
       {0, 0.5, 1, 0.5, 0, 0.5, 1, 0.5}},
      {"a buffer without samples is silent", "var s = ctx.createBufferSource(); s.buffer = { sampleRate: 44100 }; "
                                             "s.connect(ctx.destination);",
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Channels out = rendered(std::string(kOffline1x8) + c.graph + " ctx.startRendering()");
    ASSERT_EQ(out.size(), 1u) << c.what;
    // The tolerance covers values such as 0.1 and 1/7, which a float holds only approximately.
    expect_samples(out[0], c.want, 1e-6, c.what);
  }
}

TEST(OfflineRender, ChannelLayoutsAtTheDestination) {
  // A stereo buffer into 1 channel mixes down; into 3 channels the third stays silent and a mono signal
  // lands in both of the first two.
  const std::string stereo = "var b = ctx.createBuffer(2, 1, 44100); b.getChannelData(0)[0] = 1; "
                             "b.getChannelData(1)[0] = 0.5; var s = ctx.createBufferSource(); s.buffer = b; "
                             "s.connect(ctx.destination); ";
  Channels one = rendered("var ctx = new OfflineAudioContext(1, 1, 44100); " + stereo + "ctx.startRendering()");
  // The mix is the average, (1 + 0.5) / 2 = 0.75, not the sum.
  expect_samples(one[0], {0.75}, 1e-7, "down-mix");
  Channels three = rendered("var ctx = new OfflineAudioContext(3, 1, 44100); " + stereo + "ctx.startRendering()");
  ASSERT_EQ(three.size(), 3u);
  // Exact comparison works here because 1, 0.5 and 0 are exact as floats and the samples should
  // pass through unscaled.
  expect_samples(three[0], {1}, 0, "left");
  expect_samples(three[1], {0.5}, 0, "right");
  expect_samples(three[2], {0}, 0, "third");
  Channels mono = rendered("var ctx = new OfflineAudioContext(2, 1, 44100); var s = ctx.createConstantSource(); "
                           "s.offset.value = 0.25; s.connect(ctx.destination); ctx.startRendering()");
  expect_samples(mono[0], {0.25}, 0, "mono left");
  expect_samples(mono[1], {0.25}, 0, "mono right");
  Channels empty = rendered("new AudioContext().startRendering()");
  // A plain AudioContext has length 0 and two channels, so its rendering still yields two views,
  // both without samples.
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_TRUE(empty[0].empty() && empty[1].empty());
  // getChannelData of a rendered buffer: the same view each time, the channel number truncated.
  std::string error = run_script("new OfflineAudioContext(2, 3, 8000).startRendering()", [](const js::Value& p) {
    js::Value buffer = js::promise_result(p);
    // Calls the native function directly with one argument, which allows values of any type to be
    // passed without going through script text.
    auto channel = [&](js::Value arg) { return js::rendered_buffer_get_channel_data(buffer, &arg, 1).value; };
    // The call without arguments serves as the reference for channel 0, and the fallback cases
    // below are compared with it.
    js::Value none = js::rendered_buffer_get_channel_data(buffer, nullptr, 0).value;
    // Strict equality on objects is identity, so this requires the very same view and not just
    // equal samples.
    EXPECT_TRUE(js::strict_equals(channel(js::Value::number(0)), channel(js::Value::number(0))));
    EXPECT_TRUE(js::strict_equals(channel(js::Value::number(1.9)), channel(js::Value::number(1))));
    // A negative number and a string both fall back to channel 0.
    EXPECT_TRUE(js::strict_equals(channel(js::Value::number(-1)), none));
    EXPECT_TRUE(js::strict_equals(channel(js::Value::from_str("1")), none));
    EXPECT_EQ(float32_items(channel(js::Value::number(0))).size(), 3u);
    // Channel 2 of a two-channel buffer does not fall back: it gives an empty view, separate from
    // that of channel 1.
    EXPECT_TRUE(float32_items(channel(js::Value::number(2))).empty());
    EXPECT_FALSE(js::strict_equals(channel(js::Value::number(2)), channel(js::Value::number(1))));
  });
  EXPECT_EQ(error, "");
}

TEST(OfflineRender, LastRenderingIsKeptOnlyWhenAsked) {
  // The two renderings differ in channel count and sample rate, so the assertions can tell which
  // of them was kept.
  const std::string two = "var a = new OfflineAudioContext(1, 2, 8000); a.startRendering(); "
                          "var b = new OfflineAudioContext(2, 2, 22050); var s = b.createConstantSource(); "
                          "s.offset.value = 0.5; s.connect(b.destination); b.startRendering()";
  // Evaluates directly instead of through run_script, which discards the kept rendering before it
  // returns. Here the record must survive evaluation so that it can be taken.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    (void)js::eval_in_fresh_realm(two);
    // Nothing has asked for renderings to be kept at this point, so both are expected to have gone
    // unrecorded.
    EXPECT_FALSE(js::take_last_audio_rendering().present);
    js::keep_last_audio_rendering(true);
    (void)js::eval_in_fresh_realm(two);
    js::LastRendering last = js::take_last_audio_rendering();
    // Switched off before the first assertion that can leave the lambda, so a failure below does
    // not leave keeping enabled for later tests.
    js::keep_last_audio_rendering(false);
    ASSERT_TRUE(last.present);
    EXPECT_EQ(last.channels, 2u);
    EXPECT_EQ(last.frames, 2u);
    EXPECT_EQ(last.sample_rate, 22050);
    // Two frames of two channels, stored frame by frame. The mono source reaches both channels, so
    // all four values are 0.5.
    EXPECT_EQ(last.interleaved, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    // Taking hands the record over, so a second take finds none.
    EXPECT_FALSE(js::take_last_audio_rendering().present);
  });
}

TEST(OfflineRender, DisconnectRemovesEdges) {
  struct Case {
    const char* what;
    const char* cut;
    // The gain receives `a` twice at 1 and `b` once at 0.25. 2.25 therefore means nothing was cut,
    // 0.25 that both edges from `a` went, 1.25 that one edge from `a` exists, and 0 that the gain
    // no longer reaches the destination.
    std::vector<double> want;
  };
  // One call removes both parallel edges, not just one of them. An output number that no edge
  // uses, or a destination the node is not connected to, matches nothing and is no error. A lone
  // number is read as an output and not as a destination.
  const std::vector<Case> cases = {
      {"disconnect()", "a.disconnect();", {0.25, 0.25}},
      {"disconnect(dest)", "a.disconnect(g);", {0.25, 0.25}},
      {"disconnect(other dest) keeps the edges", "a.disconnect(ctx.destination);", {2.25, 2.25}},
      {"disconnect(dest, 0)", "a.disconnect(g, 0);", {0.25, 0.25}},
      {"disconnect(dest, 1) cuts nothing", "a.disconnect(g, 1);", {2.25, 2.25}},
      {"disconnect(dest, 0, 0)", "a.disconnect(g, 0, 0);", {0.25, 0.25}},
      {"disconnect(0)", "a.disconnect(0);", {0.25, 0.25}},
      {"the whole path cut at the gain", "g.disconnect();", {0, 0}},
      {"reconnect after disconnect", "a.disconnect(); a.connect(g);", {1.25, 1.25}},
  };
  for (const Case& c : cases) {
    // The cut is made after the graph is complete and before rendering, so each row starts from
    // the same three edges into the gain.
    Channels out = rendered(std::string("var ctx = new OfflineAudioContext(1, 2, 44100); var a = ctx.createConstantSource(); "
                                        "var b = ctx.createConstantSource(); b.offset.value = 0.25; var g = ctx.createGain(); "
                                        "a.connect(g); a.connect(g); b.connect(g); g.connect(ctx.destination); ") +
                            c.cut + " ctx.startRendering()");
    expect_samples(out[0], c.want, 1e-7, c.what);
  }
  // A node removed from the graph no longer renders, and its records are gone from both ends.
  std::string error = run_script("var ctx = new AudioContext(); var a = ctx.createGain(); var g = ctx.createGain(); "
                                 "a.connect(g); a.connect(g, 0, 0); a.disconnect(g); g",
                                 [](const js::Value& g) {
                                   // The incoming records live on the receiving node, so the
                                   // removal made through `a` has to be looked up on `g`. Both the
                                   // plain connection and the one with explicit zeros must be
                                   // gone.
                                   js::Value inputs = js::get_own_property_value(g, "__inputs");
                                   ASSERT_TRUE(inputs.is_array());
                                   EXPECT_TRUE(inputs.array_data()->items.empty());
                                 });
  EXPECT_EQ(error, "");
}

TEST(OfflineRender, BufferAtHalfTheContextRateLastsTwiceAsLong) {
  // The buffer advances 22050 / 44100 = 0.5 of a frame per output frame, so its 22050 frames cover
  // 44100. The context is far longer than that, which lets the silence after the end be seen.
  Channels out = rendered("var ctx = new OfflineAudioContext(1, 44100 * 2 + 10, 44100); var b = ctx.createBuffer(1, 22050, 22050); "
                          "var d = b.getChannelData(0); for (var i = 0; i < 22050; i++) d[i] = 1; "
                          "var s = ctx.createBufferSource(); s.buffer = b; s.connect(ctx.destination); ctx.startRendering()");
  ASSERT_EQ(out.size(), 1u);
  // The scan finds the last non-zero frame in the whole output, so stray sound after the end would
  // fail the check as well as an early stop.
  size_t last = 0;
  for (size_t i = 0; i < out[0].size(); ++i)
    if (out[0][i] != 0) last = i;
  // 22050 frames at 22.05 kHz: one second of 44.1 kHz frames.
  EXPECT_EQ(last, 44099u);
  EXPECT_EQ(out[0][44097], 1.0f);
  // Frame 44099 reads position 22049.5, beyond the last sample at 22049. It must still be a full
  // 1, with no fade towards silence.
  EXPECT_EQ(out[0][44099], 1.0f);
}

TEST(OfflineRender, AnalyserTimeDomainAndRenderingsAreFresh) {
  std::string error = run_script(
      "var ctx = new OfflineAudioContext(1, 100, 44100); var a = ctx.createAnalyser(); a.fftSize = 200; "
      "var s = ctx.createConstantSource(); s.offset.value = 0.5; s.connect(a); var idle = ctx.createAnalyser(); "
      "ctx.startRendering(); ctx.startRendering(); [a, idle]",
      [](const js::Value& pair) {
        ASSERT_TRUE(pair.is_array());
        js::Value fed = js::get_own_property_value(pair.array_data()->items[0], "__timedomain");
        js::Value idle = js::get_own_property_value(pair.array_data()->items[1], "__timedomain");
        ASSERT_TRUE(fed.is_array() && idle.is_array());
        const auto& f = fed.array_data()->items;
        // The requested size of 200 becomes 256, the next power of two.
        ASSERT_EQ(f.size(), 256u);
        // The 100 rendered frames fill the end of the window, so 256 - 100 = 156 zeros come first.
        // If the second rendering had continued from the first, index 155 would hold 0.5 from the
        // earlier run.
        EXPECT_EQ(f[155].as_number(), 0);
        EXPECT_EQ(f[156].as_number(), 0.5);
        EXPECT_EQ(f[255].as_number(), 0.5);
        // This analyser has no input and no size set, yet it still gets a full array of the
        // default length.
        ASSERT_EQ(idle.array_data()->items.size(), 2048u);
      });
  EXPECT_EQ(error, "");
}

TEST(OfflineRender, WideGraphsShareSamplesAndShortenBlocks) {
  // 2000 sources playing one buffer of 2^20 frames convert it once (each copy would be 4 MiB).
  Channels shared = rendered("var ctx = new OfflineAudioContext(1, 3, 44100); var b = ctx.createBuffer(1, 1 << 20, 44100); "
                             "var d = b.getChannelData(0); d[0] = 0.5; d[1] = 0.25; "
                             "for (var i = 0; i < 2000; i++) { var s = ctx.createBufferSource(); s.buffer = b; "
                             "s.connect(ctx.destination); } ctx.startRendering()");
  // 2000 * 0.5 = 1000 and 2000 * 0.25 = 500. Both the samples and the running sums are exact in a
  // float, so a tolerance of 0 is enough to catch a single missing source.
  expect_samples(shared[0], {1000, 500, 0}, 0, "shared buffer");
  // 5000 splitters of 32 outputs hold more slots than full blocks allow: shorter blocks, the same samples.
  Channels wide = rendered("var ctx = new OfflineAudioContext(1, 300, 44100); var s = ctx.createConstantSource(); "
                           "s.offset.setValueAtTime(0, 0); s.offset.linearRampToValueAtTime(1, 299 / 44100); "
                           "for (var i = 0; i < 5000; i++) { var p = ctx.createChannelSplitter(32); s.connect(p); "
                           "p.connect(ctx.destination); } ctx.startRendering()");
  ASSERT_EQ(wide[0].size(), 300u);
  // The ramp reaches 1 at frame 299 and 5000 copies are summed, so frame m holds 5000 * m / 299.
  // Because the value changes from frame to frame, a block that restarts, skips or repeats a frame
  // shows up at once. The tolerance is small against a sum that climbs to 5000.
  for (size_t m = 0; m < 300; ++m) EXPECT_NEAR(wide[0][m], 5000.0 * static_cast<double>(m) / 299, 1e-3) << m;
}

TEST(OfflineRender, DeepChainsAndCyclesCompileWithoutRecursion) {
  // 50000 gains in a chain: the walks keep their own stacks.
  Channels out = rendered("var ctx = new OfflineAudioContext(1, 2, 44100); var s = ctx.createConstantSource(); "
                          "var n = s; for (var i = 0; i < 50000; i++) { var g = ctx.createGain(); n.connect(g); n = g; } "
                          "n.connect(ctx.destination); ctx.startRendering()");
  // The gains keep their default of 1, so the constant passes through unchanged, and the first
  // frame already carries it: depth adds no delay.
  expect_samples(out[0], {1, 1}, 0, "deep chain");
  // Two nodes feeding each other, and a plain object posing as a node.
  out = rendered("var ctx = new OfflineAudioContext(1, 3, 44100); var a = ctx.createGain(), b = ctx.createGain(); "
                 "a.connect(b); b.connect(a); var s = ctx.createConstantSource(); s.connect(a); b.connect(ctx.destination); "
                 "var fake = { __anode: 'oscillator' }; ctx.createGain().connect.call(fake, ctx.destination); "
                 "ctx.startRendering()");
  // `a` adds the source's 1 to what `b` gave one frame earlier, and `b` passes it on, so the
  // output counts 1, 2, 3. The plain object is connected to the destination as well, and these
  // exact values show that it adds nothing and does not stop the rendering.
  expect_samples(out[0], {1, 2, 3}, 0, "cycle closed one frame late");
}

}  // namespace web_audio_test
