#pragma once
// The per-kind steps the offline renderer runs: the set-up that reads a node
// object once when the rendering compiles it, and the processing of one
// frame. Internal to the Web Audio module.
#include <cstdint>
#include <vector>

#include "js/web_audio.h"

namespace js::audio {

// One output of a node: mono slots carry one signal (left == right).
struct OutputSlot {
  double left = 0;
  double right = 0;
  bool mono = true;
};

// The mixed input 0 of a node for one frame.
struct MixedInput {
  double left = 0;
  double right = 0;
  bool stereo = false;
};

// Reads the kind's configuration from the node object.
void set_up_render_node(RenderNode& node, const Value& object, double sample_rate);

// The frame's output of one node into `out` (its first slot; `outputs` slots).
// `phase` is the node's oscillator phase or buffer playhead.
void process_render_node(RenderNode& node, const MixedInput& in, double t, double inverse_rate, double& phase,
                         OutputSlot* out);

}  // namespace js::audio
