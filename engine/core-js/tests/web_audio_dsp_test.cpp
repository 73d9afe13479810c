// The filtering nodes in offline renders (delay, convolver, shaper,
// panners, splitter, merger, compressor), the panner's position and
// distance models, and the analyser readers with their spectrum. Graphs
// compared sample by sample with node-web-audio-api and sox live in the
// audio-render command test.
#include <gtest/gtest.h>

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

namespace web_audio_dsp_test {

using Channels = std::vector<std::vector<float>>;

// Copies the view's elements out as floats. The length counts elements and the offset counts
// bytes, so the copy is length * 4 bytes and fits only views of 32-bit floats. An empty view, or
// one without a buffer, gives an empty vector and skips the copy.
std::vector<float> view_floats(const js::Value& view) {
  js::TypedArrayBuffer b = js::typed_array_view_buffer(view);
  std::vector<float> out(b.length);
  if (b.buffer && b.length) std::memcpy(out.data(), b.buffer->data() + b.byte_offset, b.length * 4);
  return out;
}

// The rendered channels of the script's completion promise.
Channels render(const std::string& source) {
  // The vector lives outside the lambda because the ASSERT macros return from the function they
  // stand in, here just the lambda. After a failed assertion render still returns, with no
  // channels, so the callers that check the size first stop there with the name of their case.
  Channels out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm(source);
    ASSERT_TRUE(r.ok) << r.error;
    // The script must end in the startRendering() call, since its completion value is taken as the
    // promise. The rendered buffer keeps one view per channel in "__views". The samples are copied
    // out while r still holds the buffer.
    js::Value views = js::get_own_property_value(js::promise_result(r.value), "__views");
    ASSERT_TRUE(views.is_array()) << source;
    for (const js::Value& v : views.array_data()->items) out.push_back(view_floats(v));
  });
  return out;
}

// Runs a script and gives its completion value as text. A script that throws gives its error text
// instead, so a comparison with the wanted string fails and shows the message.
std::string text_of(const std::string& source) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalResult r = js::eval_in_fresh_realm(source);
    out = r.ok ? r.value.to_string() : r.error;
  });
  return out;
}

// Compares a prefix: want may be shorter than got, as with the four wanted values of the one-point
// shaper against 8 rendered frames. The size check comes first because the loop indexes got by the
// length of want.
void expect_near(const std::vector<float>& got, const std::vector<double>& want, double tolerance, const std::string& what) {
  ASSERT_GE(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " frame " << i;
}

// A mono context of 8 frames fed by the ramp 1, 2, 3, ... (a buffer source).
constexpr const char* kRamp8 =
    "var ctx = new OfflineAudioContext(1, 8, 44100); var b = ctx.createBuffer(1, 8, 44100); "
    "var d = b.getChannelData(0); for (var i = 0; i < 8; i++) d[i] = i + 1; "
    "var src = ctx.createBufferSource(); src.buffer = b; ";

// Each graph is spliced between the ramp source and the start of rendering, so it can use ctx and
// src and has to connect something to the destination itself.
TEST(FilterNodes, MonoGraphs) {
  struct Case {
    const char* what;
    std::string graph;
    std::vector<double> want;
  };
  // In the feedback case the gain sums the source and its own output one frame back, y[t] = x[t] +
  // y[t-1], which gives the running sums 1, 1+2=3, 3+3=6 up to 36. In the capped delay, one second
  // is asked for but the maximum is 2/44100, so the ramp shifts by two frames. The shaper holds
  // inputs above 1 at the last curve point. The splitter case sums both outputs at the
  // destination, so an unchanged ramp shows that output 1 adds nothing.
  const std::vector<Case> cases = {
      {"delay 0 still delays one frame", "var n = ctx.createDelay(); src.connect(n); n.connect(ctx.destination);",
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"delay of three frames", "var n = ctx.createDelay(); n.delayTime.value = 3 / 44100; src.connect(n); "
                                "n.connect(ctx.destination);",
       {0, 0, 0, 1, 2, 3, 4, 5}},
      {"delay beyond maxDelayTime holds at it", "var n = ctx.createDelay(2 / 44100); n.delayTime.value = 1; "
                                                "src.connect(n); n.connect(ctx.destination);",
       {0, 0, 1, 2, 3, 4, 5, 6}},
      {"feedback through a delay adds one frame late", "var n = ctx.createDelay(); var g = ctx.createGain(); "
                                                       "src.connect(g); g.connect(n); n.connect(g); g.connect(ctx.destination);",
       {1, 3, 6, 10, 15, 21, 28, 36}},
      {"convolver [0, 1] without normalize", "var n = ctx.createConvolver(); n.normalize = false; var h = ctx.createBuffer(1, 2, 44100); "
                                             "h.getChannelData(0)[1] = 1; n.buffer = h; src.connect(n); n.connect(ctx.destination);",
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"convolver [2] normalized is [1]", "var n = ctx.createConvolver(); var h = ctx.createBuffer(1, 1, 44100); "
                                          "h.getChannelData(0)[0] = 2; n.buffer = h; src.connect(n); n.connect(ctx.destination);",
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"convolver without a buffer passes", "var n = ctx.createConvolver(); src.connect(n); n.connect(ctx.destination);",
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"shaper [-1, 1] limits", "var n = ctx.createWaveShaper(); n.curve = new Float32Array([-1, 1]); "
                                "src.connect(n); n.connect(ctx.destination);",
       {1, 1, 1, 1, 1, 1, 1, 1}},
      {"shaper of one point", "var n = ctx.createWaveShaper(); n.curve = [0.5]; src.connect(n); n.connect(ctx.destination);",
       {0.5, 0.5, 0.5, 0.5}},
      {"splitter output 1 of a mono input is silent", "var n = ctx.createChannelSplitter(2); src.connect(n); "
                                                      "n.connect(ctx.destination, 1); n.connect(ctx.destination, 0);",
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Channels out = render(std::string(kRamp8) + c.graph + " src.start(); ctx.startRendering()");
    // A fatal check, because out[0] is read next and a failed render returns no channels.
    ASSERT_EQ(out.size(), 1u) << c.what;
    expect_near(out[0], c.want, 1e-5, c.what);
  }
}

// The source is a constant 1, so a channel's sample is directly the gain the graph gives that
// side, and one frame per channel is enough to compare.
TEST(FilterNodes, StereoGraphs) {
  constexpr const char* kHead = "var ctx = new OfflineAudioContext(2, 4, 44100); var s = ctx.createConstantSource(); ";
  struct Case {
    const char* what;
    std::string graph;
    double left, right;
  };
  // Equal-power panning at the centre gives both sides cos(45 degrees) = sqrt(0.5), about 0.7071,
  // so the two powers add up to 1.
  const double h = std::sqrt(0.5);
  // Panning a stereo pair fully right moves the left channel into the right one: the merged pair
  // (1, 0) becomes (0, 1). For the positioned panner the default inverse model gives 1 / (1 + (2 -
  // 1)) = 0.5 at distance 2. That goes wholly to the right for a source at the side, and is split
  // as 0.5 * h, about 0.354, for one straight ahead.
  const std::vector<Case> cases = {
      {"stereo panner centre", "var p = ctx.createStereoPanner(); s.connect(p); p.connect(ctx.destination);", h, h},
      {"stereo panner hard left", "var p = ctx.createStereoPanner(); p.pan.value = -1; s.connect(p); p.connect(ctx.destination);",
       1, 0},
      {"merger of input 0 only", "var m = ctx.createChannelMerger(2); s.connect(m, 0, 0); m.connect(ctx.destination);", 1, 0},
      {"merger then pan right of a stereo pair", "var m = ctx.createChannelMerger(2); s.connect(m, 0, 0); "
                                                 "var p = ctx.createStereoPanner(); p.pan.value = 1; m.connect(p); "
                                                 "p.connect(ctx.destination);",
       0, 1},
      {"panner to the right at distance 2", "var p = ctx.createPanner(); p.positionX.value = 2; s.connect(p); "
                                            "p.connect(ctx.destination);",
       0, 0.5},
      {"panner ahead at distance 2", "var p = ctx.createPanner(); p.positionZ.value = -2; s.connect(p); "
                                     "p.connect(ctx.destination);",
       0.5 * h, 0.5 * h},
  };
  for (const Case& c : cases) {
    Channels out = render(std::string(kHead) + c.graph + " s.start(); ctx.startRendering()");
    ASSERT_EQ(out.size(), 2u) << c.what;
    // Frame 3 is the last of the four rendered frames.
    EXPECT_NEAR(out[0][3], c.left, 1e-6) << c.what;
    EXPECT_NEAR(out[1][3], c.right, 1e-6) << c.what;
  }
}

TEST(FilterNodes, LongImpulseEqualsTheDirectSum) {
  // 1000 taps: the head by the direct sum and seven transformed partitions,
  // against the sum computed here, with a cycle forcing blocks of one frame
  // and without it.
  for (bool cycle : {false, true}) {
    // The signal and the impulse are plain formulas so that the loop below can compute the same
    // samples again; a change to a formula here has to be made there too.
    std::string source =
        "var ctx = new OfflineAudioContext(1, 3000, 44100); var b = ctx.createBuffer(1, 3000, 44100); "
        "var d = b.getChannelData(0); for (var i = 0; i < 3000; i++) d[i] = Math.sin(i * 0.37) * Math.cos(i * 0.011); "
        "var src = ctx.createBufferSource(); src.buffer = b; var h = ctx.createBuffer(1, 1000, 44100); "
        "var e = h.getChannelData(0); for (var i = 0; i < 1000; i++) e[i] = Math.exp(-i / 300) * Math.sin(i * 0.05); "
        "var v = ctx.createConvolver(); v.normalize = false; v.buffer = h; src.connect(v); v.connect(ctx.destination); ";
    // The gain feeds itself, which makes the cycle, and its value of 0 keeps it from adding to the
    // output. Both runs can therefore be held to the same sums.
    if (cycle) source += "var g = ctx.createGain(); g.gain.value = 0; g.connect(g); g.connect(ctx.destination); ";
    Channels out = render(source + "src.start(); ctx.startRendering()");
    ASSERT_EQ(out[0].size(), 3000u);
    // An odd step checks fewer frames, yet lands on changing offsets within blocks whose size is a
    // power of two, so errors at block edges are not stepped over in a regular pattern.
    for (int t = 0; t < 3000; t += 7) {
      double want = 0;
      // The input before frame 0 is silence, so frame t sums the taps 0 to t only: frame 14 takes
      // 15 products, and frames from 999 on take the full 1000.
      for (int k = 0; k < 1000 && k <= t; ++k) {
        // The script stores its samples in a Float32Array, which rounds them to float. The same
        // rounding here keeps that difference out of the comparison; the sum itself is kept in
        // double.
        double x = static_cast<float>(std::sin((t - k) * 0.37) * std::cos((t - k) * 0.011));
        double hk = static_cast<float>(std::exp(-k / 300.0) * std::sin(k * 0.05));
        want += hk * x;
      }
      ASSERT_NEAR(out[0][t], want, 1e-4) << "frame " << t << (cycle ? " (cycle)" : "");
    }
  }
}

TEST(FilterNodes, SparseImpulseAcrossEveryStage) {
  // Taps in the direct head, in each transformed stage and at the block
  // edges between them, over 40000 frames of a chirp.
  const std::vector<std::pair<int, double>> taps = {{0, 0.5},     {127, -0.25}, {128, 0.125}, {2047, 0.3},
                                                    {2048, -0.2}, {9000, 0.1},  {16383, 0.05}, {16384, -0.4},
                                                    {25000, 0.2}, {29999, 0.7}};
  std::string set;
  // std::to_string writes six decimals, so -0.25 becomes "e[127] = -0.250000; ". The weights have
  // at most two decimals and lose nothing on the way; a tap finer than six decimals would.
  for (const auto& [k, v] : taps) set += "e[" + std::to_string(k) + "] = " + std::to_string(v) + "; ";
  Channels out = render("var ctx = new OfflineAudioContext(1, 40000, 44100); var b = ctx.createBuffer(1, 40000, 44100); "
                        "var d = b.getChannelData(0); for (var i = 0; i < 40000; i++) d[i] = Math.sin(i * i * 1e-5); "
                        "var src = ctx.createBufferSource(); src.buffer = b; var h = ctx.createBuffer(1, 30000, 44100); "
                        "var e = h.getChannelData(0); " + set +
                        "var v = ctx.createConvolver(); v.normalize = false; v.buffer = h; src.connect(v); "
                        "v.connect(ctx.destination); src.start(); ctx.startRendering()");
  ASSERT_EQ(out[0].size(), 40000u);
  for (int t = 0; t < 40000; t += 13) {
    double want = 0;
    // The other taps of the impulse are zero, so these ten products are the whole convolution. The
    // square is taken in double, as the script does.
    for (const auto& [k, v] : taps)
      if (k <= t) want += static_cast<float>(v) * static_cast<double>(static_cast<float>(std::sin(double(t - k) * (t - k) * 1e-5)));
    ASSERT_NEAR(out[0][t], want, 1e-4) << "frame " << t;
  }
}

TEST(FilterNodes, CompressorCurveLookAheadAndMakeUp) {
  // A constant 1 (0 dB) against the defaults: the soft knee (30 dB, centred
  // 15 dB above the -24 dB threshold) attenuates by 24^2 x (11/12) / 60 dB,
  // the detector reaches for it by 1 - exp(-1 / (0.003 x 44100)) a frame,
  // the make-up gain is 0.6 x 9 x (11/12) dB, and the gain of each frame
  // applies to the input of three render blocks (384 frames, 6 ms rounded
  // up) earlier, so the output starts silent.
  Channels out = render("var ctx = new OfflineAudioContext(1, 44100, 44100); var s = ctx.createConstantSource(); "
                        "var k = ctx.createDynamicsCompressor(); s.connect(k); k.connect(ctx.destination); s.start(); "
                        "ctx.startRendering()");
  // In numbers: target = 576 * (11/12) / 60 = 8.8 dB of attenuation and makeup = 4.95 dB, so the
  // settled level is 4.95 - 8.8 = -3.85 dB, a gain of about 0.642.
  const double target = 24.0 * 24 * (11.0 / 12) / 60, makeup = 0.6 * 9 * (11.0 / 12);
  // The attack spans 132.3 frames, so c is about 0.0075 of the remaining distance per frame.
  double c = 1 - std::exp(-1 / (0.003 * 44100));
  double e = 0;
  // The envelope advances from frame 0 although the output is silent up to frame 383, because the
  // detector hears the input undelayed. By frame 384 it has made 385 steps and e is about 8.32 dB,
  // so the first audible sample is about 0.678. Starting e at frame 384 would give the wrong
  // curve.
  for (int m = 0; m < 390; ++m) {
    e += (target - e) * c;
    EXPECT_NEAR(out[0][m], m < 384 ? 0 : std::pow(10, (makeup - e) / 20), 1e-6) << m;
  }
  // After a second, over 300 attack times, e has reached the target.
  EXPECT_NEAR(out[0][44099], std::pow(10, (makeup - target) / 20), 1e-6);
  // A hard knee (a negative knee is limited to 0) with a ratio of 50
  // limited to 20 and no attack time: 0 dB against -20 dB is attenuated by
  // 19 dB at once, with 0.6 x 19 dB of make-up gain.
  out = render("var ctx = new OfflineAudioContext(1, 1000, 44100); var s = ctx.createConstantSource(); "
               "var k = ctx.createDynamicsCompressor(); k.threshold.value = -20; "
               "k.knee.value = -3; k.ratio.value = 50; k.attack.value = 0; s.connect(k); k.connect(ctx.destination); "
               "s.start(); ctx.startRendering()");
  // Frame 383 is the last of the look-ahead silence. From 384 on the level is 11.4 - 19 = -7.6 dB,
  // about 0.417, at once and without a ramp.
  EXPECT_NEAR(out[0][383], 0, 1e-9);
  EXPECT_NEAR(out[0][384], std::pow(10, (0.6 * 19 - 19) / 20), 1e-6);
  EXPECT_NEAR(out[0][999], std::pow(10, (0.6 * 19 - 19) / 20), 1e-6);
  // The parameters are k-rate: a threshold set for frame 500 takes effect at
  // the next render quantum, frame 512.
  out = render("var ctx = new OfflineAudioContext(1, 1000, 44100); var s = ctx.createConstantSource(); "
               "var k = ctx.createDynamicsCompressor(); k.knee.value = 0; k.ratio.value = 20; k.attack.value = 0; "
               "k.threshold.setValueAtTime(0, 0); k.threshold.setValueAtTime(-20, 500 / 44100); "
               "s.connect(k); k.connect(ctx.destination); s.start(); ctx.startRendering()");
  // Until the change the threshold is 0 dB, which the input just meets without exceeding, so there
  // is neither attenuation nor make-up gain and the level is 1. 500 / 128 is about 3.9, so the new
  // value waits for the fourth quantum boundary, 4 * 128 = 512.
  EXPECT_NEAR(out[0][511], 1, 1e-6);
  EXPECT_NEAR(out[0][512], std::pow(10, (0.6 * 19 - 19) / 20), 1e-6);
}

// Asks the panner for its pan and gain directly, without rendering. Pan runs from -1 (left) to 1
// (right). The untouched listener sits at the origin and faces -z, which is why a negative z is
// ahead.
TEST(Panner, PositionsAndDistanceModels) {
  struct Case {
    const char* what;
    std::string setup;
    double pan, gain;
  };
  // The gains follow from the distance d with the defaults refDistance 1, maxDistance 10000 and
  // rolloffFactor 1. At d = 10, inverse gives 1 / (1 + 9) = 0.1, linear 1 - 9 / 9999 and
  // exponential 1/10. The 'Linear' case expects 0.1, so it would fail if the odd spelling selected
  // the linear model. A source nearer than refDistance counts as being at it, with gain 1. A
  // source straight above has no sideways direction, so its pan is 0.
  const std::vector<Case> cases = {
      {"right", "p.positionX.value = 1;", 1, 1},
      {"ahead at 2", "p.positionZ.value = -2;", 0, 0.5},
      {"behind right pans right", "p.positionX.value = 1; p.positionZ.value = 1;", 1, 1 / (1 + (std::sqrt(2) - 1))},
      {"behind left", "p.positionX.value = -1; p.positionZ.value = 1;", -1, 1 / (1 + (std::sqrt(2) - 1))},
      {"straight above", "p.positionY.value = 5;", 0, 0.2},
      {"linear at 10", "p.positionX.value = -10; p.distanceModel = 'linear';", -1, 1 - 9 / 9999.0},
      {"exponential at 10", "p.positionX.value = -10; p.distanceModel = 'exponential';", -1, 0.1},
      {"inside refDistance", "p.positionZ.value = -0.5; p.distanceModel = 'exponential';", 0, 1},
      {"listener turned to +x", "p.positionZ.value = 1; ctx.listener.forwardX.value = 1; ctx.listener.forwardZ.value = 0;", 1, 1},
      {"unnormalized forward", "p.positionX.value = 1; ctx.listener.forwardZ.value = -2;", 1, 1},
      {"capitalised model is inverse", "p.positionX.value = -10; p.distanceModel = 'Linear';", -1, 0.1},
      {"rolloff 0", "p.positionX.value = 30; p.rolloffFactor = 0; p.distanceModel = 'exponential';", 1, 1},
      {"linear with maxDistance below ref", "p.positionX.value = 3; p.refDistance = 5; p.maxDistance = 2; "
                                            "p.distanceModel = 'linear';", 1, 1},
  };
  for (const Case& c : cases) {
    base::run_with_stack(base::kEngineThreadStack, [&] {
      // The trailing p makes the panner the script's completion value, so every setup has to end
      // its last statement with a semicolon.
      js::EvalResult r = js::eval_in_fresh_realm("var ctx = new OfflineAudioContext(1, 1, 44100); "
                                                 "var p = ctx.createPanner(); " + c.setup + " p");
      ASSERT_TRUE(r.ok) << r.error;
      js::PannerPosition at = js::panner_spatialize(r.value);
      // Pan and gain are compared as doubles, with no float samples in between, which allows the
      // tight tolerance.
      EXPECT_NEAR(at.pan, c.pan, 1e-12) << c.what;
      EXPECT_NEAR(at.gain, c.gain, 1e-12) << c.what;
    });
  }
}

// A byte is 128 * (1 + x), limited to 0..255: -1 gives 0, silence 128, 0.99 gives 254.72 and reads
// 255, and 1 gives 256 and is cut to 255. Before any rendering the readers write silence over the
// old contents instead of leaving them.
TEST(AnalyserReaders, TimeDomainBytesAndDestinations) {
  EXPECT_EQ(text_of("var ctx = new OfflineAudioContext(1, 1, 44100); var a = ctx.createAnalyser(); "
                    "var f = new Float32Array(2048).fill(7); a.getFloatTimeDomainData(f); var u = new Uint8Array(4); "
                    "a.getByteTimeDomainData(u); [f[0], f[2047], [u[0], u[1], u[2], u[3]].join(' ')].join()"),
            "0,0,128 128 128 128");
  // Samples -1, 0, 0.99, 1 through a buffer, read back as bytes; fftSize 32 writes 32 elements only,
  // and frequencyBinCount follows it.
  EXPECT_EQ(text_of("var ctx = new OfflineAudioContext(1, 32, 44100); var b = ctx.createBuffer(1, 32, 44100); "
                    "b.copyToChannel(new Float32Array([-1, 0, 0.99, 1]), 0); var s = ctx.createBufferSource(); "
                    "s.buffer = b; var a = ctx.createAnalyser(); a.fftSize = 32; s.connect(a); s.start(); "
                    "ctx.startRendering(); var u = new Uint8Array(40).fill(9); a.getByteTimeDomainData(u); "
                    "var f = new Float32Array(2); a.getFloatTimeDomainData(f); "
                    "[u[0], u[1], u[2], u[3], u[4], u[31], u[32], f[1], a.frequencyBinCount].join()"),
            "0,128,255,255,128,128,9,0,16");
  // frequencyBinCount is half of fftSize: 2048 by default gives 1024. A size of 1000 is no power
  // of two and reads back as 512 bins, that is a size of 1024.
  EXPECT_EQ(text_of("var a = new OfflineAudioContext(1, 1, 44100).createAnalyser(); var n = [a.frequencyBinCount]; "
                    "a.fftSize = 32768; n.push(a.frequencyBinCount); a.fftSize = 1000; n.push(a.frequencyBinCount); n.join()"),
            "1024,16384,512");
  // An argument that is no typed array, or a missing one, is ignored without an exception. The
  // three calls return undefined, which join() writes as empty text, and the plain array keeps its
  // 5.
  EXPECT_EQ(text_of("var ctx = new OfflineAudioContext(1, 1, 44100); var a = ctx.createAnalyser(); var arr = [5]; "
                    "[a.getFloatTimeDomainData(arr), a.getByteFrequencyData(3), a.getFloatFrequencyData(), arr[0]].join()"),
            ",,,5");
  // Silence: -Infinity in every bin, byte 0.
  EXPECT_EQ(text_of("var ctx = new OfflineAudioContext(1, 1, 44100); var a = ctx.createAnalyser(); a.fftSize = 32; "
                    "var f = new Float32Array(16); a.getFloatFrequencyData(f); var u = new Uint8Array(16).fill(3); "
                    "a.minDecibels = a.maxDecibels = -50; a.getByteFrequencyData(u); [f[0], f[15], u[0], u[15]].join()"),
            "-Infinity,-Infinity,0,0");
}

TEST(AnalyserReaders, SteadyToneReadsAtItsLevel) {
  // A 1 kHz sine of amplitude 0.5 at 44100 Hz, fftSize 2048: after repeated
  // readings the smoothed peak bin equals the windowed magnitude computed
  // here (the recursive average converges to it), and the first reading is
  // (1 - 0.8) of it.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The readings follow startRendering() in the same script without waiting for its promise, so
    // the test relies on the samples having reached the analyser when that call returns. Bin 46 is
    // the nearest to the tone: 1000 * 2048 / 44100 is about 46.4.
    js::EvalResult r = js::eval_in_fresh_realm(
        "var ctx = new OfflineAudioContext(1, 4096, 44100); var o = ctx.createOscillator(); o.frequency.value = 1000; "
        "var g = ctx.createGain(); g.gain.value = 0.5; var a = ctx.createAnalyser(); o.connect(g); g.connect(a); o.start(); "
        "ctx.startRendering(); var f = new Float32Array(1024); a.getFloatFrequencyData(f); var first = f[46]; "
        "for (var i = 0; i < 60; i++) a.getFloatFrequencyData(f); [first, f[46], f[300]]");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& v = r.value.array_data()->items;
    // The reference: Blackman-windowed DFT bin 46 of the last 2048 samples.
    double re = 0, im = 0;
    for (int i = 0; i < 2048; ++i) {
      // Dividing by 2047 makes the window symmetric, with both its first and last sample at 0.42 -
      // 0.5 + 0.08 = 0.
      double a = i * 6.283185307179586 / 2047;
      double w = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
      // The analyser holds the newest 2048 of the 4096 rendered frames, so the reference starts at
      // frame 2048. Starting at 0 would change the phase of the tone.
      double s = static_cast<float>(0.5 * std::sin(6.283185307179586 * 1000 * (2048 + i) / 44100.0));
      re += s * w * std::cos(6.283185307179586 * 46 * i / 2048);
      im -= s * w * std::sin(6.283185307179586 * 46 * i / 2048);
    }
    // The magnitude is divided by the transform size before it is turned into decibels.
    double level = 20 * std::log10(std::sqrt(re * re + im * im) / 2048);
    // The 61 readings leave 0.8^61, about a millionth, of the starting zero in the average, far
    // below the tolerance.
    EXPECT_NEAR(v[1].as_number(), level, 0.1);
    // Smoothing works on magnitudes, so the first reading's factor of 0.2 shows in decibels as an
    // offset of 20 * log10(0.2), about -14 dB.
    EXPECT_NEAR(v[0].as_number(), level + 20 * std::log10(0.2), 0.1);
    EXPECT_LT(v[2].as_number(), level - 60);  // far from the tone
  });
}

}  // namespace web_audio_dsp_test
