#pragma once
// A straight-line fragment program run over a span of fragments at once
// (glsl_span.cpp): the rasteriser fills each fragment's inputs and
// gl_FragCoord, runs the span, and reads each fragment's gl_FragColor.
#include <memory>
#include <vector>

#include "glsl_internal.h"

namespace js {

class GlslSpan {
 public:
  static constexpr size_t kWidth = 32;  // fragments per span

  // The span runner of a fragment program, or null when the program has
  // statements other than declarations and plain stores, user calls, or more
  // nodes than a span stores. `inv` is the draw's record for the program.
  static std::unique_ptr<GlslSpan> for_program(const GlslLinked& linked, const GlslInvocation& inv);

  // Marks an input slot as given per fragment (the others read the record's).
  void feed_input(int32_t slot);
  GlslValue& input(size_t k, int32_t slot) { return inputs_[static_cast<size_t>(slot) * kWidth + k]; }
  GlslValue& frag_coord(size_t k) { return frag_coord_[k]; }
  // Runs fragments 0 .. n-1 and takes their statements off the draw's
  // budget; false when some fragment's run would fail or the budget would
  // run out, with nothing taken: the caller then runs them one by one.
  bool run(size_t n, const GlslInvocation& inv, uint64_t& draw_steps_left);
  const GlslValue& frag_color(size_t k) const { return frag_color_[k]; }

 private:
  explicit GlslSpan(const GlslLinked& linked);

  // The values of a node for the span: one per fragment, or one for all
  // (stride 0); `at` is null when the node fails.
  struct Source {
    const GlslValue* at = nullptr;
    size_t stride = 0;
    const GlslValue& operator[](size_t k) const { return at[k * stride]; }
  };
  Source eval(uint32_t index, size_t n, const GlslInvocation& inv);
  Source variable(const LVar& v, const GlslInvocation& inv) const;

  const GlslLinked& L;
  std::vector<GlslValue> nodes_;   // per expression node, kWidth values
  std::vector<GlslValue> locals_;  // per local slot of main, kWidth values
  std::vector<GlslValue> inputs_;  // per input slot, kWidth values
  std::vector<uint8_t> fed_;       // per input slot: given per fragment
  std::vector<uint8_t> bound_;     // per local slot: declared or stored so far
  std::vector<uint8_t> types_;     // per local slot: its declared type
  GlslValue frag_coord_[kWidth];
  GlslValue frag_color_[kWidth];
  bool color_written_ = false;
};

}  // namespace js
