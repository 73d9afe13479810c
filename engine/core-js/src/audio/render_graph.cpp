// The render graph: node objects compiled into a flat list once per
// rendering, and the order that puts every source before its consumers.
// Both walks keep an explicit stack, so a chain of any length is walked
// without deepening the native stack.
#include "audio/render_steps.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace js {

namespace {

// Objects are told apart by their cell; every other value shares one
// identity (and so one node).
uintptr_t render_identity_of(const Value& v) { return v.is_object() ? reinterpret_cast<uintptr_t>(v.cell()) : 0; }

struct RenderCompileFrame {
  uint64_t index;
  Value inputs;  // the node's "__inputs" Array, or undefined
  size_t next = 0;
};

// Adds a placeholder node for `object` when its identity is new; its index
// and whether it was new.
std::pair<uint64_t, bool> enter_render_node(const Value& object, RenderGraph& graph) {
  uintptr_t id = render_identity_of(object);
  auto found = graph.index_of.find(id);
  if (found != graph.index_of.end()) return {found->second, false};
  uint64_t index = graph.nodes.size();
  graph.index_of.emplace(id, index);
  graph.identities.push_back(id);
  graph.objects.push_back(object);
  graph.nodes.emplace_back();
  return {index, true};
}

Value render_inputs_array(const Value& object) {
  Value inputs = get_own_property_value(object, "__inputs");
  return inputs.is_array() ? inputs : Value();
}

}  // namespace

RenderKind render_kind_of_tag(std::string_view tag) {
  static constexpr std::pair<std::string_view, RenderKind> kTags[] = {
      {"oscillator", RenderKind::Oscillator},   {"gain", RenderKind::Gain},
      {"constant", RenderKind::ConstantSource}, {"buffersource", RenderKind::BufferSource},
      {"analyser", RenderKind::Analyser},       {"biquad", RenderKind::Biquad},
      {"delay", RenderKind::Delay},             {"waveshaper", RenderKind::WaveShaper},
      {"stereopanner", RenderKind::StereoPanner}, {"splitter", RenderKind::Splitter},
      {"merger", RenderKind::Merger},           {"compressor", RenderKind::Compressor},
      {"panner", RenderKind::Panner},           {"convolver", RenderKind::Convolver},
  };
  for (const auto& [name, kind] : kTags)
    if (name == tag) return kind;
  return RenderKind::PassThrough;
}

uint64_t audio_compile_node(const Value& node, RenderGraph& graph, double sample_rate) {
  auto [root, fresh] = enter_render_node(node, graph);
  if (!fresh) return root;
  std::vector<RenderCompileFrame> stack;
  stack.push_back({root, render_inputs_array(node)});
  while (!stack.empty()) {
    RenderCompileFrame& top = stack.back();
    const std::vector<Value>* items = top.inputs.is_array() ? &top.inputs.array_data()->items : nullptr;
    if (items && top.next < items->size()) {
      Value record = (*items)[top.next++];
      Value source = get_own_property_value(record, "__srcnode");
      auto [index, is_new] = enter_render_node(source, graph);
      graph.nodes[top.index].inputs.push_back({index, audio_count_of(get_number_property(record, "__srcout", 0)),
                                              audio_count_of(get_number_property(record, "__dstin", 0))});
      if (is_new) stack.push_back({index, render_inputs_array(source)});  // `top` is not used past here
      continue;
    }
    uint64_t index = top.index;
    stack.pop_back();
    RenderNode& done = graph.nodes[index];
    Value object = graph.objects[index];
    Value tag = get_own_property_value(object, "__anode");
    done.kind = tag.is_str() ? render_kind_of_tag(tag.str()) : RenderKind::PassThrough;
    audio::set_up_render_node(done, object, sample_rate, graph);
  }
  return root;
}

void audio_order_nodes(uint64_t index, const RenderGraph& graph, std::vector<uint8_t>& visited,
                       std::vector<uint64_t>& order) {
  if (index >= graph.nodes.size() || visited[index]) return;
  struct Frame {
    uint64_t index;
    size_t next;
  };
  std::vector<Frame> stack;
  visited[index] = 1;
  stack.push_back({index, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const std::vector<RenderInput>& inputs = graph.nodes[top.index].inputs;
    if (top.next < inputs.size()) {
      uint64_t source = inputs[top.next++].source;
      if (source < graph.nodes.size() && !visited[source]) {
        visited[source] = 1;
        stack.push_back({source, 0});
      }
      continue;
    }
    order.push_back(top.index);
    stack.pop_back();
  }
}

}  // namespace js
