#pragma once
// The per-kind steps the offline renderer runs: the set-up that reads a node
// object once when the rendering compiles it, and the processing of a block
// of frames. Internal to the Web Audio module.
//
// A block is a run of consecutive frames that one node computes before the
// next node in the order runs. Where the graph has a cycle the renderer uses
// blocks of one frame, so the node that closes the cycle reads the previous
// frame's output as the frame-by-frame order defines it; elsewhere every
// node's frame depends only on its sources' same frame, and longer blocks
// give the same samples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "js/web_audio.h"

namespace js::audio {

inline constexpr size_t kRenderBlock = 128;

// The mixed input 0 of a node over a block; `stereo[k]` when any slot that
// fed frame k carried two signals.
struct BlockInput {
  const double* left;
  const double* right;
  const uint8_t* stereo;
};

// One output slot over a block: mono frames carry one signal (left == right).
// A node with several slots (a splitter) finds slot j `stride` entries on.
struct BlockOutput {
  double* left;
  double* right;
  uint8_t* mono;
  size_t stride = 0;
};

// Reads the kind's configuration from the node object.
void set_up_render_node(RenderNode& node, const Value& object, double sample_rate, RenderGraph& graph);

// Frames first_frame ... first_frame + n - 1 of one node into its first
// output slot (a splitter: into all of them). `phase` is the node's
// oscillator phase or buffer playhead; `in1` the mixed input 1 (a merger's
// second input; the same as `in` for every other kind).
void process_render_block(RenderNode& node, const BlockInput& in, const BlockInput& in1, uint64_t first_frame, size_t n,
                          double inverse_rate, double& phase, const BlockOutput& out);

// A delay inside a cycle, frame by frame: its output (the input of D frames
// earlier) is written before any node of the frame runs, and its input is
// stored after all of them, so the loop through it is exactly D frames
// long whatever the order puts first.
void delay_read_frame(RenderNode& node, const BlockOutput& out);
void delay_write_frame(RenderNode& node, const BlockInput& in);

}  // namespace js::audio
