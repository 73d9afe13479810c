#pragma once
// Shared by the canvas and SVG tests: a text painter that records its calls,
// and the n-th element with a tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/document.h"
#include "layout/text_painter.h"

namespace drawing_test {

// Records each call and marks the pixel under the run's start (green 77).
struct RecordingPainter : layout::TextPainter {
  struct Call {
    std::string text, align, family;
    float x, y, size;
    layout::PackedRgba color;
    layout::TextBaseline baseline;
  };
  std::vector<Call> calls;
  void fill_text(std::span<uint8_t> pixels, uint32_t width, uint32_t height, std::string_view text, float x, float y,
                 float size, layout::PackedRgba color, std::string_view align, std::string_view family,
                 layout::TextBaseline baseline) override {
    calls.push_back({std::string(text), std::string(align), std::string(family), x, y, size, color, baseline});
    if (x >= 0 && y >= 0 && x < static_cast<float>(width) && y < static_cast<float>(height))
      pixels[(static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * width) * 4 + 1] = 77;
  }
};

inline dom::NodeId nth_tag(const dom::Document& doc, std::string_view tag, size_t skip = 0) {
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  for (dom::NodeId id : all)
    if (doc.tag(id) == tag && skip-- == 0) return id;
  ADD_FAILURE() << "no " << tag;
  return 0;
}

}  // namespace drawing_test
