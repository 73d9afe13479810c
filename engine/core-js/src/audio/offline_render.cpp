// The offline render loop: compile the context's graph once, order it, then
// compute every frame node by node into the output channels. All state is
// made before the first frame; the frame loop reads no script object and
// allocates nothing.
#include <algorithm>
#include <cstring>

#include "audio/render_steps.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

// Frames of output slots a rendering holds at once (slots x block length),
// and the analyser samples it captures in all: beyond the first, blocks get
// shorter; beyond the second, further analysers pass their input on without
// capturing it (their "__timedomain" stays as it was).
constexpr uint64_t kMaxSlotFrames = uint64_t{1} << 22;
constexpr uint64_t kMaxRingSamples = uint64_t{1} << 24;

// The thread's last completed rendering: its Float32Array views.
struct LastRenderingViews {
  std::vector<Value> views;
  uint64_t frames = 0;
  double sample_rate = 0;
  bool present = false;
};
thread_local LastRenderingViews t_last_rendering;
thread_local bool t_keep_last_rendering = false;

// The output slots of every node over one block: slot s holds frames
// [s * block, (s + 1) * block) of each array.
struct SlotBlocks {
  size_t block = audio::kRenderBlock;
  std::vector<double> left, right;
  std::vector<uint8_t> mono;
  SlotBlocks(uint64_t slots, size_t block_size)
      : block(block_size), left(slots * block_size, 0.0), right(slots * block_size, 0.0), mono(slots * block_size, 1) {}
  audio::BlockOutput output(uint64_t slot) {
    return {&left[slot * block], &right[slot * block], &mono[slot * block], block};
  }
};

// Mixes input `which` of a node over a block: the sum of every slot that
// feeds it, stereo where any of them is.
void render_mix_block(const RenderNode& node, uint64_t which, const SlotBlocks& slots,
                      const std::vector<uint64_t>& slot_base, const std::vector<RenderNode>& nodes, size_t n,
                      double* left, double* right, uint8_t* stereo) {
  std::fill(left, left + n, 0.0);
  std::fill(right, right + n, 0.0);
  std::fill(stereo, stereo + n, uint8_t{0});
  for (const RenderInput& r : node.inputs) {
    if (r.input != which || r.output >= nodes[r.source].outputs) continue;
    size_t at = (slot_base[r.source] + r.output) * slots.block;
    const double* l = &slots.left[at];
    const double* rr = &slots.right[at];
    const uint8_t* mono = &slots.mono[at];
    for (size_t k = 0; k < n; ++k) {
      left[k] += l[k];
      right[k] += rr[k];
      stereo[k] |= static_cast<uint8_t>(!mono[k]);
    }
  }
}

// Whether some node reads a source that the order puts at or after it (a
// cycle, closed one frame late).
bool order_has_back_edge(const RenderGraph& graph, const std::vector<uint64_t>& order) {
  std::vector<uint64_t> position(graph.nodes.size(), 0);
  for (size_t p = 0; p < order.size(); ++p) position[order[p]] = p;
  for (uint64_t i : order)
    for (const RenderInput& r : graph.nodes[i].inputs)
      if (position[r.source] >= position[i]) return true;
  return false;
}

// The analyser's ring, oldest sample first, as an Array of Numbers.
Value analyser_unrolled_ring(const std::vector<double>& ring, size_t write) {
  std::vector<Value> items;
  items.reserve(ring.size());
  for (size_t k = 0; k < ring.size(); ++k)
    items.push_back(Value::number(static_cast<double>(static_cast<float>(ring[(write + k) % ring.size()]))));
  return Value::new_array(std::move(items));
}

}  // namespace

RenderedAudio audio_render_context(const Value& context) {
  RenderedAudio out;
  // Channels within 1 ... 32 and channels x frames within the sample bound,
  // whatever a script wrote into the context's members since it was made.
  uint64_t channels = audio_count_of(std::max(get_number_property(context, "numberOfChannels", 1), 1.0));
  channels = std::clamp<uint64_t>(channels, 1, kMaxAudioChannels);
  uint64_t frames = audio_count_of(get_number_property(context, "length", 0));
  frames = std::min(frames, kMaxAudioSamples / channels);
  double rate = get_number_property(context, "sampleRate", 44100);
  out.frames = frames;
  out.sample_rate = rate;

  RenderGraph graph;
  uint64_t destination = audio_compile_node(get_own_property_value(context, "destination"), graph, rate);
  Value analysers = get_own_property_value(context, "__analysers");
  if (analysers.is_array()) {
    std::vector<Value> listed = analysers.array_data()->items;
    for (const Value& a : listed) audio_compile_node(a, graph, rate);
  }
  std::vector<uint8_t> visited(graph.nodes.size(), 0);
  std::vector<uint64_t> order;
  order.reserve(graph.nodes.size());
  audio_order_nodes(destination, graph, visited, order);
  for (uint64_t i = 0; i < graph.nodes.size(); ++i)
    if (graph.nodes[i].kind == RenderKind::Analyser) audio_order_nodes(i, graph, visited, order);

  // Per-rendering state.
  std::vector<uint64_t> slot_base(graph.nodes.size());
  uint64_t slot_count = 0;
  for (uint64_t i = 0; i < graph.nodes.size(); ++i) {
    slot_base[i] = slot_count;
    slot_count += graph.nodes[i].outputs;
  }
  // Blocks of one frame along a cycle; elsewhere blocks as long as the slot
  // memory bound allows (a graph of many splitters renders in shorter ones).
  size_t block = order_has_back_edge(graph, order) ? 1 : audio::kRenderBlock;
  while (block > 1 && slot_count * block > kMaxSlotFrames) block /= 2;
  SlotBlocks slots(slot_count, block);
  // Frame-by-frame renderings run their delays in two halves.
  std::vector<uint64_t> cycle_delays;
  if (block == 1)
    for (uint64_t i : order)
      if (graph.nodes[i].kind == RenderKind::Delay && graph.nodes[i].dsp) cycle_delays.push_back(i);
  std::vector<double> phases(graph.nodes.size(), 0.0);
  struct Ring {
    uint64_t node;
    std::vector<double> samples;
    size_t write = 0;
  };
  std::vector<Ring> rings;
  uint64_t ring_samples = 0;
  for (uint64_t i = 0; i < graph.nodes.size(); ++i) {
    if (graph.nodes[i].kind != RenderKind::Analyser) continue;
    ring_samples += graph.nodes[i].fft_size;
    if (ring_samples > kMaxRingSamples) break;
    rings.push_back({i, std::vector<double>(graph.nodes[i].fft_size, 0.0)});
  }
  out.channels.assign(channels, std::vector<float>(frames, 0.0f));

  const double inverse_rate = 1 / rate;
  double mix_left[audio::kRenderBlock], mix_right[audio::kRenderBlock];
  uint8_t mix_stereo[audio::kRenderBlock];
  double mix1_left[audio::kRenderBlock], mix1_right[audio::kRenderBlock];
  uint8_t mix1_stereo[audio::kRenderBlock];
  const size_t final_at = slot_base[destination] * block;
  for (uint64_t first = 0; first < frames; first += block) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(block, frames - first));
    for (uint64_t i : cycle_delays) audio::delay_read_frame(graph.nodes[i], slots.output(slot_base[i]));
    for (uint64_t i : order) {
      RenderNode& node = graph.nodes[i];
      if (block == 1 && node.kind == RenderKind::Delay && node.dsp) continue;
      render_mix_block(node, 0, slots, slot_base, graph.nodes, n, mix_left, mix_right, mix_stereo);
      audio::BlockInput in0{mix_left, mix_right, mix_stereo};
      audio::BlockInput in1 = in0;
      if (node.kind == RenderKind::Merger) {
        render_mix_block(node, 1, slots, slot_base, graph.nodes, n, mix1_left, mix1_right, mix1_stereo);
        in1 = {mix1_left, mix1_right, mix1_stereo};
      }
      audio::process_render_block(node, in0, in1, first, n, inverse_rate, phases[i], slots.output(slot_base[i]));
    }
    for (uint64_t i : cycle_delays) {
      render_mix_block(graph.nodes[i], 0, slots, slot_base, graph.nodes, n, mix_left, mix_right, mix_stereo);
      audio::delay_write_frame(graph.nodes[i], {mix_left, mix_right, mix_stereo});
    }
    for (Ring& ring : rings) {
      size_t at = slot_base[ring.node] * block;
      for (size_t k = 0; k < n; ++k) {
        double l = slots.left[at + k], r = slots.right[at + k];
        ring.samples[ring.write] = slots.mono[at + k] ? l : (l + r) * 0.5;
        if (++ring.write == ring.samples.size()) ring.write = 0;
      }
    }
    const double* l = &slots.left[final_at];
    const double* r = &slots.right[final_at];
    const uint8_t* mono = &slots.mono[final_at];
    if (channels == 1) {
      float* c0 = out.channels[0].data() + first;
      for (size_t k = 0; k < n; ++k) c0[k] = static_cast<float>(mono[k] ? l[k] : (l[k] + r[k]) * 0.5);
    } else {
      float* c0 = out.channels[0].data() + first;
      float* c1 = out.channels[1].data() + first;
      for (size_t k = 0; k < n; ++k) {
        c0[k] = static_cast<float>(l[k]);
        c1[k] = static_cast<float>(r[k]);
      }
    }
  }
  for (const Ring& ring : rings) {
    const Value& object = graph.objects[ring.node];
    if (object.is_object()) set_property_str(object, "__timedomain", analyser_unrolled_ring(ring.samples, ring.write));
  }
  return out;
}

Completion audio_start_rendering(const Value& self, const Value*, size_t) {
  RenderedAudio rendered = audio_render_context(self);
  std::vector<Value> views;
  views.reserve(rendered.channels.size());
  for (std::vector<float>& channel : rendered.channels) {
    views.push_back(new_float32_array(channel));
    std::vector<float>().swap(channel);
  }
  if (t_keep_last_rendering) t_last_rendering = {views, rendered.frames, rendered.sample_rate, true};
  auto channels = static_cast<double>(views.size());
  auto frames = static_cast<double>(rendered.frames);
  Value buffer = Value::object_from_pairs({
      {"numberOfChannels", Value::number(channels)},
      {"length", Value::number(frames)},
      {"sampleRate", Value::number(rendered.sample_rate)},
      {"duration", Value::number(frames / rendered.sample_rate)},
      {"__views", Value::new_array(std::move(views))},
      {"getChannelData", Value::new_native(rendered_buffer_get_channel_data)},
  });
  return Completion::normal(new_promise(1, std::move(buffer)));
}

Completion rendered_buffer_get_channel_data(const Value& self, const Value* args, size_t argc) {
  const Value& a = arg_at(args, argc, 0);
  uint64_t k = a.is_number() ? audio_count_of(a.as_number()) : 0;
  Value views = get_own_property_value(self, "__views");
  if (views.is_array() && k < views.array_data()->items.size()) return Completion::normal(views.array_data()->items[k]);
  return Completion::normal(new_float32_array({}));
}

LastRendering take_last_audio_rendering() {
  LastRendering out;
  LastRenderingViews last = std::move(t_last_rendering);
  t_last_rendering = {};
  if (!last.present) return out;
  out.present = true;
  out.channels = last.views.size();
  out.frames = last.frames;
  out.sample_rate = last.sample_rate;
  out.interleaved.assign(out.channels * out.frames, 0.0f);
  for (uint64_t c = 0; c < out.channels; ++c) {
    TypedArrayBuffer view = typed_array_view_buffer(last.views[c]);
    if (!view.buffer) continue;
    uint64_t n = std::min<uint64_t>(view.length, out.frames);
    const uint8_t* bytes = view.buffer->data() + view.byte_offset;
    for (uint64_t m = 0; m < n; ++m) {
      float s;
      std::memcpy(&s, bytes + m * 4, 4);
      out.interleaved[m * out.channels + c] = s;
    }
  }
  return out;
}

void forget_last_audio_rendering() { t_last_rendering = {}; }

void keep_last_audio_rendering(bool keep) {
  t_keep_last_rendering = keep;
  if (!keep) forget_last_audio_rendering();
}

}  // namespace js
