#pragma once
// Space widths kept for one layout of a document: line breaking and
// placement ask for the space before nearly every word, in a handful of fonts.
// Outside a layout's scope every call measures.
#include "layout/font_family.h"
#include "layout/text_measure.h"

namespace layout {

// Keeps widths on this thread while it lives; an inner scope shares the
// outer one's widths. Widths are kept per measurer, so a layout that measures
// through two gets each one's own answers.
class WidthMemoScope {
 public:
  WidthMemoScope();
  WidthMemoScope(const WidthMemoScope&) = delete;
  WidthMemoScope& operator=(const WidthMemoScope&) = delete;
  ~WidthMemoScope();

 private:
  bool outer_;
};

// measure.space_width(size, family), kept while a scope lives.
float memo_space_width(const TextMeasure& measure, float size, FontFamily family);

}  // namespace layout
