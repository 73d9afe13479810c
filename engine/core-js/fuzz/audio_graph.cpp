// libFuzzer target: a graph described by the input bytes (node kinds,
// connections and disconnections, param events, buffers, member settings
// and sizes) built through the Web Audio natives and rendered for at most
// 4096 frames.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "js/builtins.h"
#include "js/cycles.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace {

// A cursor over the fuzz input that yields 0 once the bytes run out, so a step that has begun can
// finish with defaults. Loops must ask `more()` to know when to stop.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  double number() {
    static constexpr double kTable[] = {0, 1, -1, 0.5, 2, 440, 11025, 22050, 44100, 1e-3, 1e9, -1e9, 3.5, 100};
    // One byte makes one number. 250 to 252 are the non-finite values; the others from 200 up are
    // sixteenths, so 208 gives 0.5. Below 200 the byte picks a table entry, negated from 128 up: 5
    // gives 440 and 131 gives -440.
    std::uint8_t b = byte();
    if (b == 250) return std::numeric_limits<double>::quiet_NaN();
    if (b == 251) return INFINITY;
    if (b == 252) return -INFINITY;
    if (b >= 200) return (b - 200) / 16.0;
    return kTable[b % (sizeof kTable / sizeof kTable[0])] * (b & 0x80 ? -1 : 1);
  }
};

// The graph builder picks an entry with a literal modulus of 14, the length of this list, so the
// two must change together. The same holds for the 6 and 5 used with the name lists below.
constexpr js::NativeFn kFactories[] = {
    js::audio_create_oscillator,     js::audio_create_gain,           js::audio_create_constant_source,
    js::audio_create_buffer_source,  js::audio_create_analyser,       js::audio_create_biquad_filter,
    js::audio_create_delay,          js::audio_create_wave_shaper,    js::audio_create_stereo_panner,
    js::audio_create_channel_splitter, js::audio_create_channel_merger, js::audio_create_convolver,
    js::audio_create_dynamics_compressor, js::audio_create_panner};
constexpr const char* kParams[] = {"frequency", "detune", "gain", "offset", "playbackRate", "pan"};
constexpr const char* kTypes[] = {"sine", "square", "sawtooth", "triangle", "custom"};

// Ignores whether the native threw, since bad arguments are expected here, and passes on whatever
// value came back.
js::Value call(js::NativeFn fn, const js::Value& self, std::vector<js::Value> args) {
  return fn(self, args.data(), args.size()).value;
}

}  // namespace

namespace {

void build_and_render(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  uint64_t channels = in.byte() % 4 + 1;
  // The two bytes overlap by four bits, so the largest length is 4095 frames; zero is possible
  // too.
  uint64_t frames = (uint64_t{in.byte()} << 4 | in.byte()) % 4097;
  js::Value ctx = js::make_audio_context(channels, frames, in.number() * 4 + 8000);
  // The destination goes in first, so the list is never empty and the modulus that picks a node is
  // never zero.
  std::vector<js::Value> nodes = {js::get_own_property_value(ctx, "destination")};
  for (int steps = 0; in.more() && steps < 512; ++steps) {
    // This reference points into the vector, so it must not be used after the `push_back` in case
    // 0, which may move the elements.
    const js::Value& node = nodes[in.byte() % nodes.size()];
    switch (in.byte() % 7) {
      case 0:
        // The result is appended even if the factory threw, so later steps may also act on a value
        // that is not a node.
        nodes.push_back(call(kFactories[in.byte() % 14], ctx, {js::Value::number(in.number())}));
        break;
      case 1:
        call(js::audio_node_connect, node,
             {nodes[in.byte() % nodes.size()], js::Value::number(in.number()), js::Value::number(in.number())});
        break;
      case 2: {
        // Form 0 disconnects without arguments, form 1 by number alone, and forms 2 and 3 by
        // target node and number.
        uint8_t form = in.byte() % 4;
        if (form == 0) call(js::audio_node_disconnect, node, {});
        else if (form == 1) call(js::audio_node_disconnect, node, {js::Value::number(in.number())});
        else call(js::audio_node_disconnect, node, {nodes[in.byte() % nodes.size()], js::Value::number(in.number())});
        break;
      }
      case 3: {
        // The name is picked without regard to the node's kind, so the lookup may find no such
        // param.
        js::Value param = js::get_own_property_value(node, kParams[in.byte() % 6]);
        // Scaling by a thousandth brings many times into the rendered span: 440 becomes 0.44 s,
        // while 4095 frames at 8000 Hz last about 0.51 s.
        js::audio_param_schedule(param, in.byte() % 6, in.number(), in.number() * 1e-3, in.number() * 1e-3);
        break;
      }
      case 4: {
        // Zero channels and zero frames are among the sizes tried.
        js::Value buffer = js::make_audio_buffer(in.byte() % 3, in.byte() % 65, in.number() * 4 + 8000);
        js::Value channel = call(js::audio_buffer_get_channel_data, buffer, {js::Value::number(0)});
        if (channel.is_array())
          for (js::Value& s : channel.array_data()->items) s = js::Value::number(in.number() / 8);
        js::set_property_str(node, "buffer", buffer);
        js::set_property_str(node, "loop", js::Value::boolean(in.byte() & 1));
        break;
      }
      case 5:
        js::set_property_str(node, "type", js::Value::from_str(kTypes[in.byte() % 5]));
        call(in.byte() & 1 ? js::audio_source_start : js::audio_source_stop, node,
             {js::Value::number(in.number() * 1e-3)});
        break;
      default: {
        js::Value param = js::get_own_property_value(node, kParams[in.byte() % 6]);
        std::vector<js::Value> values;
        // Curves have 0 to 4 points, so empty and single-point ones reach the native too.
        for (int i = in.byte() % 5; i > 0; --i) values.push_back(js::Value::number(in.number()));
        call(js::audio_param_set_value_curve_at_time, param,
             {js::Value::new_array(std::move(values)), js::Value::number(in.number() * 1e-3),
              js::Value::number(in.number() * 1e-3)});
        break;
      }
    }
  }
  // Whatever the graph holds, starting to render must return a promise and not throw; anything
  // else traps as a finding.
  js::Completion done = js::audio_start_rendering(ctx, nullptr, 0);
  if (done.thrown || !js::is_promise(done.value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Building in a separate function ends its local references to the context and nodes before the
  // collection runs.
  build_and_render(data, size);
  // Connections link nodes both ways: the cycles go with a collection.
  js::collect_cycles(js::Collection::Full);
  return 0;
}
